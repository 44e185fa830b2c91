#pragma once
// Turns a stream of MIDI 1.0 bytes from one source into universal MIDI
// packets of the MIDI 1.0 protocol, group 0: channel voice messages become
// 32-bit type-2 packets, system common and real-time messages 32-bit type-1
// packets, and SysEx 64-bit SysEx7 packets of at most six data bytes each
// (status complete, start, continue, end), which is how the receiving side
// reassembles them. A SysEx message may arrive cut over several feeds; the
// writer keeps the open message between them. Bytes that belong to no whole
// message are dropped, as a MIDI input port would.
#include "platform/Midi.h"

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

class MidiUmpWriter {
public:
    void feed(std::span<const std::uint8_t> bytes, std::vector<std::uint32_t>& words);
    void reset();

    // The number of words of the universal packet that starts with this word.
    static std::size_t packetWords(std::uint32_t firstWord);
    // The words cut into packets of at most maxPacketWords words, never
    // inside one universal packet.
    static MidiEventList packets(const std::vector<std::uint32_t>& words, MonoTime timestamp);

private:
    void sysexByte(std::uint8_t b, std::vector<std::uint32_t>& words);
    void sysexPacket(std::uint32_t status, std::vector<std::uint32_t>& words);
    void message(std::vector<std::uint32_t>& words);

    std::uint8_t status_ = 0;  // the message being collected, 0 when none
    std::uint8_t data_[2] = {0, 0};
    int have_ = 0;
    int need_ = 0;

    bool sysexOpen_ = false;
    bool sysexStarted_ = false;  // a start packet went out for the open message
    std::uint8_t carry_[6] = {0, 0, 0, 0, 0, 0};
    int carryLength_ = 0;
};

} // namespace platform
