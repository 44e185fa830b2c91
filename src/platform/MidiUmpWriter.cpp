/*
 * Converts MIDI 1.0 bytes one at a time, collecting a short message in data_ or a SysEx in carry_
 * and appending packet words as each becomes complete. A status byte decides which of the two is
 * open, and data bytes go to that one or are dropped. The finished words are then grouped into
 * timed packets.
 */
#include "platform/MidiUmpWriter.h"

#include "platform/MidiBytes.h"

namespace platform {

namespace {

constexpr std::uint32_t sysexComplete = 0, sysexStart = 1, sysexContinue = 2, sysexEnd = 3;

bool realTime(std::uint8_t b) { return b >= 0xF8; }

} // namespace

void MidiUmpWriter::reset() { *this = MidiUmpWriter(); }

void MidiUmpWriter::feed(std::span<const std::uint8_t> bytes, std::vector<std::uint32_t>& words) {
    for (const std::uint8_t b : bytes) {
        if (realTime(b)) {
            // Real-time bytes may come between the bytes of any message and
            // leave it whole.
            if (MidiBytes::messageLength(b) == 1) words.push_back(0x10000000u | (std::uint32_t{b} << 16));
            continue;
        }
        if (b == 0xF0) {
            // A new SysEx abandons an open one: its start packet tells the
            // receiver to drop what it holds.
            status_ = 0;
            sysexOpen_ = true;
            sysexStarted_ = false;
            // Without this, bytes left from the abandoned message would lead the new one.
            carryLength_ = 0;
            continue;
        }
        if (b == 0xF7) {
            if (sysexOpen_) sysexPacket(sysexStarted_ ? sysexEnd : sysexComplete, words);
            sysexOpen_ = false;
            sysexStarted_ = false;
            continue;
        }
        if (b >= 0x80) {
            // Any other status byte ends an unfinished SysEx without sending it.
            sysexOpen_ = false;
            sysexStarted_ = false;
            carryLength_ = 0;
            const int length = MidiBytes::messageLength(b);
            status_ = length > 0 ? b : 0;
            need_ = length - 1;
            have_ = 0;
            // A message without data bytes, such as F6, is already whole.
            if (status_ != 0 && need_ == 0) message(words);
            continue;
        }
        if (sysexOpen_) {
            sysexByte(b, words);
        } else if (status_ != 0) {
            data_[have_++] = b;
            if (have_ == need_) message(words);
        }
    }
}

// Sends the held six bytes only when a seventh comes. Six data bytes thus give one complete
// packet, while seven give a start packet with six and an end packet with one.
void MidiUmpWriter::sysexByte(std::uint8_t b, std::vector<std::uint32_t>& words) {
    if (carryLength_ == 6) {
        // Only now is it known that these six are not the whole message.
        sysexPacket(sysexStarted_ ? sysexContinue : sysexStart, words);
        sysexStarted_ = true;
    }
    carry_[carryLength_++] = b;
}

// Unused byte places stay 0 and the length field tells how many count: F0 7E 01 F7 gives
// 0x30027E01 and 0x00000000.
void MidiUmpWriter::sysexPacket(std::uint32_t status, std::vector<std::uint32_t>& words) {
    std::uint8_t d[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < carryLength_; ++i) d[i] = carry_[i];
    words.push_back(0x30000000u | (status << 20) | (std::uint32_t(carryLength_) << 16) |
                    (std::uint32_t{d[0]} << 8) | d[1]);
    words.push_back((std::uint32_t{d[2]} << 24) | (std::uint32_t{d[3]} << 16) | (std::uint32_t{d[4]} << 8) | d[5]);
    carryLength_ = 0;
}

// 90 3C 40 becomes 0x20903C40. A message with fewer data bytes has 0 in the unused places.
void MidiUmpWriter::message(std::vector<std::uint32_t>& words) {
    const std::uint32_t type = status_ < 0xF0 ? 0x2 : 0x1;
    const std::uint32_t d1 = have_ > 0 ? data_[0] : 0;
    const std::uint32_t d2 = have_ > 1 ? data_[1] : 0;
    words.push_back((type << 28) | (std::uint32_t{status_} << 16) | (d1 << 8) | d2);
    have_ = 0;
    status_ = 0;  // every message comes with its own status byte here
}

std::size_t MidiUmpWriter::packetWords(std::uint32_t firstWord) {
    static constexpr std::uint8_t table[16] = {1, 1, 1, 2, 2, 4, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4};
    return table[firstWord >> 28];
}

MidiEventList MidiUmpWriter::packets(const std::vector<std::uint32_t>& words, MonoTime timestamp) {
    MidiEventList list;
    std::size_t i = 0;
    while (i < words.size()) {
        MidiPacket packet{timestamp, {}};
        while (i < words.size()) {
            // Clipped to what is left, so a packet cut short at the end does not read past the
            // words.
            const std::size_t n = std::min(packetWords(words[i]), words.size() - i);
            // The universal packet that does not fit opens the next MidiPacket, which carries the
            // same timestamp.
            if (packet.words.size() + n > maxPacketWords) break;
            packet.words.insert(packet.words.end(), words.begin() + std::ptrdiff_t(i),
                                words.begin() + std::ptrdiff_t(i + n));
            i += n;
        }
        list.push_back(std::move(packet));
    }
    return list;
}

} // namespace platform
