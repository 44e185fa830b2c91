// The Videohub's blocks without a connection: the stream cut into the same
// blocks however it is split, carriage returns dropped, the cap, and the
// readers of the entries on the router's bytes at their edges.
#include "devices/video/VideohubBlocks.h"

#include <gtest/gtest.h>

namespace {

using VideohubBlocks::Block;
using VideohubBlocks::Cutter;

// Puts titles and entries in one list so that blocks from several feeds can be joined and
// compared. The brackets keep a title from passing for an entry.
std::vector<std::string> flat(const std::vector<Block>& blocks) {
    std::vector<std::string> out;
    for (const auto& b : blocks) {
        out.push_back("[" + b.title + "]");
        for (const auto& e : b.entries) out.push_back(e);
    }
    return out;
}

// The edges are deliberate: a label that is only a trailing space, a second empty line that must
// not make an empty block, a title without entries, and an end in the middle of a block.
const std::string kDump =
    "PROTOCOL PREAMBLE:\nVersion: 2.8\n\n"
    "VIDEOHUB DEVICE:\nModel name: Hub\n\n"
    "INPUT LABELS:\n0 Cam 1\n1 \n\n"
    "VIDEO OUTPUT ROUTING:\n0 2\n\n\n"
    "ACK\n\n"
    "OUTPUT LABELS:\n0 Pro";  // incomplete

} // namespace

TEST(VideohubBlocks, TheSameBlocksHoweverTheStreamIsSplitAndWithCarriageReturns) {
    Cutter whole;
    const auto expected = flat(whole.feed(kDump));
    ASSERT_EQ(expected, (std::vector<std::string>{"[PROTOCOL PREAMBLE:]", "Version: 2.8", "[VIDEOHUB DEVICE:]",
                                                  "Model name: Hub", "[INPUT LABELS:]", "0 Cam 1", "1 ",
                                                  "[VIDEO OUTPUT ROUTING:]", "0 2", "[ACK]"}));
    // The unfinished block gives no output but is still held, all 20 bytes of it.
    EXPECT_EQ(whole.pending(), std::string("OUTPUT LABELS:\n0 Pro").size());

    std::string crlf;
    for (char c : kDump) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& stream : {kDump, crlf}) {
        // The cut runs from 0 to the full size, so each side is empty once, and in the second
        // stream it also falls between a carriage return and its newline.
        for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
            Cutter split;
            auto got = flat(split.feed(stream.substr(0, cut)));
            const auto rest = flat(split.feed(stream.substr(cut)));
            got.insert(got.end(), rest.begin(), rest.end());
            ASSERT_EQ(got, expected) << "cut at " << cut;
        }
        Cutter bytewise;
        std::vector<std::string> got;
        for (char c : stream) {
            const auto b = flat(bytewise.feed(std::string(1, c)));
            got.insert(got.end(), b.begin(), b.end());
        }
        EXPECT_EQ(got, expected);
    }
}

TEST(VideohubBlocks, IllFormedTextIsRepairedAndTheCapHolds) {
    Cutter c;
    // 0xC3 opens a two-byte UTF-8 sequence, but a newline follows it. The stray byte becomes one
    // U+FFFD, and the newline must survive or the block would not end.
    const auto b = c.feed("INPUT LABELS:\n0 Cam\xC3\n\n");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].entries.at(0), "0 Cam\xEF\xBF\xBD");

    // The cap, then one byte more, without an empty line.
    Cutter full;
    const std::string chunk(65536, 'A');
    // 16 × 65536 is 1048576 bytes, exactly the cap, which is still allowed.
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(full.feed(chunk).empty());
    EXPECT_FALSE(full.overflowed());
    EXPECT_EQ(full.pending(), Cutter::cap);
    // One byte over the cap loses the whole buffer, even though this same feed brings the empty
    // line that would have ended the block.
    EXPECT_TRUE(full.feed("B\n\n").empty());
    EXPECT_TRUE(full.overflowed());
    EXPECT_EQ(full.pending(), 0u);
    EXPECT_TRUE(full.feed("ACK\n\n").empty());  // nothing more until reset
    full.reset();
    EXPECT_EQ(full.feed("ACK\n\n").size(), 1u);
}

TEST(VideohubBlocks, EntryReaders) {
    using namespace VideohubBlocks;
    // The whole text must be the number: one optional sign, ASCII digits only, no spaces, and
    // nothing beyond 64 bits.
    struct Int { std::string text; std::optional<std::int64_t> value; };
    for (const auto& c : std::vector<Int>{{"0", 0}, {"42", 42}, {"-3", -3}, {"+7", 7}, {"", std::nullopt},
                                          {"4x", std::nullopt}, {" 4", std::nullopt}, {"+-1", std::nullopt},
                                          {"++1", std::nullopt}, {"9223372036854775807", INT64_MAX},
                                          {"9223372036854775808", std::nullopt},
                                          {"-9223372036854775809", std::nullopt}, {"١", std::nullopt}})
        EXPECT_EQ(integer(c.text), c.value) << c.text;

    EXPECT_EQ(words("  3   L "), (std::vector<std::string>{"3", "L"}));
    // Both sides are trimmed, while spaces inside them stay. An empty key or value is refused, as
    // the next checks show.
    EXPECT_EQ(keyValue(" Model name :\tSmart Videohub 40x40 "),
              (std::pair<std::string, std::string>{"Model name", "Smart Videohub 40x40"}));
    EXPECT_EQ(keyValue("Version:"), std::nullopt);
    EXPECT_EQ(keyValue(": 2.8"), std::nullopt);
    EXPECT_EQ(keyValue("Version 2.8"), std::nullopt);
    EXPECT_EQ(label("3 Camera  left"), (std::pair<std::int64_t, std::string>{3, "Camera  left"}));
    // The space after the number is what counts: with it the label is empty, without it the line
    // is no label at all.
    EXPECT_EQ(label("3 "), (std::pair<std::int64_t, std::string>{3, ""}));
    EXPECT_EQ(label("3"), std::nullopt);
    EXPECT_EQ(label("x Cam"), std::nullopt);
    EXPECT_EQ(route("0 2"), (std::pair<std::int64_t, std::int64_t>{0, 2}));
    EXPECT_EQ(route("0 2 1"), std::nullopt);
    EXPECT_EQ(route("0 99999999999999999999"), std::nullopt);
    // The empty line at the end belongs to the block, since that is what closes one.
    EXPECT_EQ(routingBlock({{0, 2}, {5, 0}}), "VIDEO OUTPUT ROUTING:\n0 2\n5 0\n\n");
}
