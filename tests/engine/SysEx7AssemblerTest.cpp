// Universal MIDI packet lengths and SysEx reassembly across packets.
#include "engine/SysEx7Assembler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

using Words = std::vector<std::uint32_t>;
using Payload = SysEx7Assembler::Payload;

// Status values that sx puts in bits 20 to 23 of a packet's first word. They stay unscoped with a
// fixed 32-bit type so that they mix freely with raw numbers such as the 4 and 15 passed to sx
// below.
enum : std::uint32_t { complete = 0, start = 1, cont = 2, end = 3 };

// One 7-bit SysEx packet (type 3) on group 5, its byte count taken from the
// data unless given.
Words sx(std::uint32_t status, std::vector<std::uint8_t> data, int count = -1) {
    // The count has to be read before the resize below, which pads the data to six bytes and would
    // make every packet claim six. An explicit count may disagree with the data, which is how the
    // malformed count of 7 is built.
    const std::uint32_t n = count < 0 ? static_cast<std::uint32_t>(data.size()) : static_cast<std::uint32_t>(count);
    data.resize(6, 0);
    // For example, sx(start, {1}) gives 0x35110100 and a zero second word: type 3, group field 5,
    // status 1, count 1, then the byte 01 and padding. The count is not masked, so one above 15
    // would spill into the status bits.
    const std::uint32_t w1 = (3u << 28) | (5u << 24) | (status << 20) | (n << 16) | (std::uint32_t{data[0]} << 8) | data[1];
    const std::uint32_t w2 = (std::uint32_t{data[2]} << 24) | (std::uint32_t{data[3]} << 16) |
                             (std::uint32_t{data[4]} << 8) | data[5];
    return {w1, w2};
}

// Joins packets into one word list, so that a single feed call has to find each packet's boundary
// itself; separate calls would hide a wrong step width.
Words cat(std::initializer_list<Words> parts) {
    Words out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<std::uint8_t> run(std::uint8_t from, std::size_t n) {
    std::vector<std::uint8_t> out(n);
    // Wraps after 0x7F, so run(0x7E, 4) is 7E, 7F, 00, 01. Each byte already fits in seven bits,
    // and the assembler's masking leaves it unchanged.
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>((from + i) & 0x7F);
    return out;
}

// Feeds each packet as its own call and collects every delivered message.
std::vector<Payload> feedAll(SysEx7Assembler& a, const std::vector<Words>& calls) {
    std::vector<Payload> out;
    for (const auto& words : calls)
        for (auto& p : a.feed(words)) out.push_back(std::move(p));
    return out;
}

} // namespace

TEST(UmpWordCount, FollowsTheMessageTypeTable) {
    const int expected[16] = {1, 1, 1, 2, 2, 4, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4};
    for (std::uint32_t t = 0; t < 16; ++t) {
        EXPECT_EQ(umpWordCount(t), expected[t]) << t;
        // 0xABCD0 has zero low bits, so OR-ing in t sets just the type and leaves higher bits that
        // must not matter.
        EXPECT_EQ(umpWordCount(t | 0xABCD0), expected[t]) << "only the low four bits count";
    }
    // The top four bits of a packet's first word are its type: here 4, a two-word packet.
    EXPECT_EQ(umpWordCount(0x4123'4567u >> 28), 2);
}

TEST(SysEx7Assembler, JoinsAMessageSplitOverCalls) {
    SysEx7Assembler a;
    EXPECT_TRUE(a.feed(sx(start, {0x7F, 0x01, 0x02})).empty());
    EXPECT_TRUE(a.active());
    EXPECT_TRUE(a.feed(sx(cont, {0x01, 0x01, 0x31, 0x2E, 0x35, 0x00})).empty());
    // The trailing zero is data, because the packet's count is 2; the zeros sx adds after it are
    // not. The message is 3 + 6 + 2 = 11 bytes.
    auto got = a.feed(sx(end, {0x32, 0x00}));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Payload{0x7F, 0x01, 0x02, 0x01, 0x01, 0x31, 0x2E, 0x35, 0x00, 0x32, 0x00}));
    EXPECT_FALSE(a.active());
    EXPECT_TRUE(a.buffer().empty());
}

TEST(SysEx7Assembler, HandlesEachPacketSequenceAsDescribed) {
    struct Case {
        const char* what;
        std::vector<Words> calls;
        // An empty list means nothing was delivered, while {{}} means one message with no bytes.
        std::vector<Payload> delivered;
    };
    const Case cases[] = {
        {"complete packet alone", {sx(complete, {1, 2, 3, 4, 5, 6})}, {{1, 2, 3, 4, 5, 6}}},
        {"empty complete packet", {sx(complete, {})}, {{}}},
        {"continue and end without a start", {sx(cont, {1}), sx(end, {2})}, {}},
        {"second start discards the first", {sx(start, {1}), sx(start, {2}), sx(end, {3})}, {{2, 3}}},
        {"complete abandons an open message, its end then delivers nothing",
         {sx(start, {1}), sx(complete, {9}), sx(end, {3})}, {{9}}},
        {"statuses 4 to 15 are ignored and keep the open message",
         {sx(start, {1}), sx(4, {7}), sx(15, {8}), sx(end, {2})}, {{1, 2}}},
        {"data bytes keep their low seven bits", {sx(complete, {0xFF, 0x80, 0xF0, 0xF7})}, {{0x7F, 0x00, 0x70, 0x77}}},
        {"byte count 7 resets an open message", {sx(start, {1}), sx(cont, {1, 2, 3, 4, 5, 6}, 7), sx(end, {2})}, {}},
        {"several messages in one packet list",
         {cat({sx(complete, {1}), sx(start, {2}), sx(end, {3}), sx(complete, {4})})}, {{1}, {2, 3}, {4}}},
        // A type-4 packet (two words) and a type-5 packet (four words) whose
        // later words would read as whole SysEx packets are stepped over whole.
        {"other message types are stepped over whole",
         {cat({Words{0x4090'3C00u, 0x3001'0900u}, sx(start, {1}),
               Words{0x5000'0000u, 0x3001'0800u, 0x3001'0800u, 0x3001'0800u}, Words{0x2090'3C7Fu}, sx(end, {2})})},
         {{1, 2}}},
        {"type-2 word after a malformed packet is stepped over by one word",
         {cat({sx(start, {1}), sx(cont, {}, 7), Words{0x2090'3C7Fu}, sx(complete, {5})})}, {{5}}},
    };
    for (const auto& c : cases) {
        // A new assembler for each case, since some cases end with their message dropped or
        // ignored and must not affect the next.
        SysEx7Assembler a;
        EXPECT_EQ(feedAll(a, c.calls), c.delivered) << c.what;
    }
}

TEST(SysEx7Assembler, PacketCutShortTakesOnlyTheBytesOfItsFirstWord) {
    SysEx7Assembler a;
    const Words both = sx(complete, {1, 2, 3, 4, 5, 6});
    // The count still says 6, but the four bytes of the second word never arrive.
    auto got = a.feed(Words{both[0]});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Payload{1, 2}));
}

TEST(SysEx7Assembler, SizeLimitIsCheckedOnContinuePacketsOnly) {
    // Start (4) + 170 continues of 6 = 1024 bytes: still open. The end
    // packet is not measured, so 1030 bytes are delivered.
    SysEx7Assembler a;
    a.feed(sx(start, run(0, 4)));
    for (int i = 0; i < 170; ++i) ASSERT_TRUE(a.feed(sx(cont, run(static_cast<std::uint8_t>(i), 6))).empty());
    // Exactly 1024 bytes is still allowed.
    EXPECT_EQ(a.buffer().size(), 1024u);
    EXPECT_TRUE(a.active());
    auto got = a.feed(sx(end, run(0, 6)));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].size(), 1030u);

    // One byte more in a continue packet drops the message silently; its
    // remaining packets are ignored and the next message is whole again.
    SysEx7Assembler b;
    b.feed(sx(start, run(0, 5)));
    for (int i = 0; i < 169; ++i) b.feed(sx(cont, run(0, 6)));
    EXPECT_EQ(b.buffer().size(), 1019u);
    // 1019 + 6 = 1025, the first size over the limit.
    EXPECT_TRUE(b.feed(sx(cont, run(0, 6))).empty());
    EXPECT_FALSE(b.active());
    EXPECT_TRUE(b.buffer().empty());
    // With no message open, a continue packet must not start one, or the end packet below would
    // deliver a fragment.
    EXPECT_TRUE(b.feed(sx(cont, run(0, 6))).empty());
    EXPECT_TRUE(b.feed(sx(end, run(0, 2))).empty());
    EXPECT_EQ(feedAll(b, {sx(start, {1}), sx(end, {2})}), (std::vector<Payload>{{1, 2}}));
}
