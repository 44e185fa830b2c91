/*
 * Feeds raw MIDI 1.0 bytes to MidiUmpWriter and checks the 32-bit Universal MIDI Packet words that
 * come out. A table fixes the exact words for one feed at a time, through write(). SysEx cut
 * across two feeds is put back together by SysexReader instead, so that test checks framing and
 * payload, not fixed words. The last test starts from ready-made words and checks how packets()
 * groups them for sending.
 */
#include "platform/MidiUmpWriter.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using platform::MidiUmpWriter;
using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::uint32_t>;

namespace {

// Makes a new writer for each call, so an unfinished message or SysEx in one case cannot leak into
// the next.
Words write(const Bytes& bytes) {
    MidiUmpWriter w;
    Words words;
    w.feed(bytes, words);
    return words;
}

// What a receiver makes of SysEx7 packets, checked strictly: every message
// must be one complete packet, or a start, continues and an end.
struct SysexReader {
    // Holds finished payloads only, without F0 and F7; a message that has started but not ended
    // stays in open.
    std::vector<Bytes> messages;
    Bytes open;
    bool active = false;
    // Only ever cleared, through &=, so one framing error anywhere in the words stays visible to
    // the caller after the read.
    bool wellFormed = true;

    // An ASSERT in here returns from read() alone: the failure is recorded, but the calling test
    // goes on with whatever was gathered so far.
    void read(const Words& words) {
        for (std::size_t i = 0; i < words.size();) {
            const std::uint32_t w = words[i];
            // The top four bits give the packet type, and 3 is the two-word type that carries
            // SysEx7. Other packets are stepped over by their own length, so the scan lands on a
            // first word again and never takes data for a header.
            if ((w >> 28) != 3) {
                i += MidiUmpWriter::packetWords(w);
                continue;
            }
            ASSERT_LT(i + 1, words.size());
            // For 0x30160102 followed by 0x03040506, status is 1 (start) and n is 6; the data are
            // 01 02 from the first word and 03 to 06 from the second.
            const std::uint32_t status = (w >> 20) & 0xF, n = (w >> 16) & 0xF;
            // Must come before the copy below, since the four-bit count could say 15 and all has
            // room for six.
            ASSERT_LE(n, 6u);
            const std::uint8_t all[6] = {std::uint8_t(w >> 8), std::uint8_t(w), std::uint8_t(words[i + 1] >> 24),
                                         std::uint8_t(words[i + 1] >> 16), std::uint8_t(words[i + 1] >> 8),
                                         std::uint8_t(words[i + 1])};
            const Bytes data(all, all + n);
            switch (status) {
            case 0: wellFormed &= !active; messages.push_back(data); active = false; break;
            case 1: wellFormed &= !active; open = data; active = true; break;
            // A continue must be full, as must a start (checked after the switch): only a complete
            // packet or an end may carry fewer than six bytes.
            case 2: wellFormed &= active && n == 6; open.insert(open.end(), data.begin(), data.end()); break;
            case 3: wellFormed &= active; open.insert(open.end(), data.begin(), data.end());
                    messages.push_back(open); active = false; break;
            default: wellFormed = false;
            }
            if (status == 1) wellFormed &= n == 6;
            i += 2;
        }
    }
};

} // namespace

TEST(MidiUmpWriter, TurnsMessagesIntoUniversalPackets) {
    struct Case { const char* what; Bytes in; Words out; };
    // Channel messages become one word starting with 2, system messages one starting with 1, with
    // absent data bytes as zero: C0 05 gives 20C00500. SysEx loses F0 and F7 and goes out six
    // bytes to a packet, so seven bytes give a start (3016) with 01 to 06 and an end (3031) with
    // 07 and zero padding.
    const std::vector<Case> cases = {
        {"note on ch 10", {0x99, 0x3C, 0x64}, {0x20993C64}},
        {"note on velocity 0 stays a note on", {0x90, 0x3C, 0x00}, {0x20903C00}},
        {"note off", {0x80, 0x3C, 0x40}, {0x20803C40}},
        {"poly pressure", {0xA5, 0x10, 0x7F}, {0x20A5107F}},
        {"controller", {0xBF, 0x07, 0x65}, {0x20BF0765}},
        {"program change", {0xC0, 0x05}, {0x20C00500}},
        {"channel pressure", {0xD3, 0x22}, {0x20D32200}},
        {"pitch bend", {0xE0, 0x00, 0x40}, {0x20E00040}},
        {"two messages", {0x90, 0x01, 0x02, 0xB0, 0x03, 0x04}, {0x20900102, 0x20B00304}},
        {"quarter frame", {0xF1, 0x35}, {0x10F13500}},
        {"song position", {0xF2, 0x01, 0x02}, {0x10F20102}},
        {"song select", {0xF3, 0x09}, {0x10F30900}},
        {"tune request", {0xF6}, {0x10F60000}},
        {"clock", {0xF8}, {0x10F80000}},
        {"active sensing", {0xFE}, {0x10FE0000}},
        {"reset", {0xFF}, {0x10FF0000}},
        {"empty sysex", {0xF0, 0xF7}, {0x30000000, 0x00000000}},
        {"MSC GO in one packet", {0xF0, 0x7F, 0x01, 0x02, 0x01, 0x01, 0x31, 0xF7}, {0x30067F01, 0x02010131}},
        {"seven bytes: start and end",
         {0xF0, 1, 2, 3, 4, 5, 6, 7, 0xF7},
         {0x30160102, 0x03040506, 0x30310700, 0x00000000}},
        {"twelve bytes: start and a full end",
         {0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xF7},
         {0x30160102, 0x03040506, 0x30360708, 0x090A0B0C}},
        {"thirteen bytes: start, continue, end",
         {0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0xF7},
         {0x30160102, 0x03040506, 0x30260708, 0x090A0B0C, 0x30310D00, 0x00000000}},
        {"clock inside sysex leaves it whole",
         {0xF0, 0x7E, 0xF8, 0x01, 0xF7},
         {0x10F80000, 0x30027E01, 0x00000000}},
        {"status byte cuts an unfinished sysex, which is dropped",
         {0xF0, 1, 2, 0x90, 0x3C, 0x64},
         {0x20903C64}},
        {"a second F0 abandons the first",
         {0xF0, 1, 2, 0xF0, 9, 0xF7},
         {0x30010900, 0x00000000}},
        {"stray F7 and data bytes are dropped", {0xF7, 0x01, 0x02}, {}},
        {"no running status", {0x90, 0x3C, 0x64, 0x3E, 0x64}, {0x20903C64}},
        {"undefined status bytes are dropped", {0xF4, 0xF5, 0x01, 0xF9, 0xFD}, {}},
        {"cut-short message gives nothing", {0x90, 0x3C}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(write(c.in), c.out) << c.what;
}

// Forty bytes need a start, five continues and an end with four, so the lengths cover each kind of
// packet and each fill of the last one. Cuts at 0 and at message.size() make one of the two feeds
// empty.
TEST(MidiUmpWriter, SysexCutAnywhereOverTwoFeedsArrivesWhole) {
    for (std::size_t length = 0; length <= 40; ++length) {
        Bytes message = {0xF0};
        for (std::size_t i = 0; i < length; ++i) message.push_back(std::uint8_t(i % 0x80));
        message.push_back(0xF7);
        const Bytes payload(message.begin() + 1, message.end() - 1);
        for (std::size_t cut = 0; cut <= message.size(); ++cut) {
            // One writer takes both feeds, as the bytes before the cut must be remembered until
            // the rest arrives; words gathers the output of both.
            MidiUmpWriter w;
            Words words;
            w.feed(Bytes(message.begin(), message.begin() + std::ptrdiff_t(cut)), words);
            w.feed(Bytes(message.begin() + std::ptrdiff_t(cut), message.end()), words);
            SysexReader r;
            r.read(words);
            ASSERT_TRUE(r.wellFormed) << "length " << length << " cut " << cut;
            ASSERT_EQ(r.messages.size(), 1u) << "length " << length << " cut " << cut;
            EXPECT_EQ(r.messages[0], payload) << "length " << length << " cut " << cut;
            // Nothing is held back once F7 is in: the whole message has gone out.
            EXPECT_FALSE(r.active);
        }
    }
}

TEST(MidiUmpWriter, PacketsHoldAtMost64WordsAndNeverCutAUniversalPacket) {
    Words words = {0x20903C64};  // one 32-bit message, then forty 64-bit SysEx packets
    // All forty are continue packets with no start or end: grouping goes by packet length, not by
    // whether the SysEx makes sense.
    for (int i = 0; i < 40; ++i) {
        words.push_back(0x30260102);
        words.push_back(0x03040506);
    }
    const auto t = platform::monoNow();
    const auto packets = MidiUmpWriter::packets(words, t);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].words.size(), 63u);  // 1 + 31 × 2: a 32nd SysEx packet would pass 64
    // Of 81 words 63 went first, which leaves nine SysEx packets of two words.
    EXPECT_EQ(packets[1].words.size(), 18u);
    // The second group opens with a header word, not with the data half of a packet split at the
    // limit.
    EXPECT_EQ(packets[1].words.front(), 0x30260102u);
    EXPECT_EQ(packets[0].timestamp, t);
    EXPECT_TRUE(MidiUmpWriter::packets({}, t).empty());
}
