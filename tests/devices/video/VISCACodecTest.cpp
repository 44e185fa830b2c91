// The frames sent to a PTZ camera and the reading of what it sends back.
#include "devices/video/VISCA.h"

#include <gtest/gtest.h>

namespace {

using VISCA::Bytes;
using ViscaKind = VISCA::Reply::Kind;

} // namespace

// Both preset builders return an optional, so a number that may not be sent gives nullopt instead
// of a frame. In the accepted rows the fifth byte is 0x02 for a recall and 0x01 for a set, and the
// sixth is the number itself: 12 goes out as 0x0C, 127 as 0x7F. The 268 row guards the order of
// check and narrowing: 268 cut to one byte is 12, so a range check made after the cast would let
// it through as a valid preset.
TEST(VISCACodec, FramesAreByteForByte) {
    struct Case {
        const char* what;
        std::optional<Bytes> got;
        std::optional<Bytes> want;
    } cases[] = {
        {"recall 12", VISCA::recallPreset(12), Bytes{0x81, 0x01, 0x04, 0x3F, 0x02, 0x0C, 0xFF}},
        {"recall 0", VISCA::recallPreset(0), Bytes{0x81, 0x01, 0x04, 0x3F, 0x02, 0x00, 0xFF}},
        {"set 127", VISCA::setPreset(127), Bytes{0x81, 0x01, 0x04, 0x3F, 0x01, 0x7F, 0xFF}},
        {"set 89", VISCA::setPreset(89), Bytes{0x81, 0x01, 0x04, 0x3F, 0x01, 0x59, 0xFF}},
        {"recall 95", VISCA::recallPreset(95), std::nullopt},
        {"recall 90", VISCA::recallPreset(90), std::nullopt},
        {"set 200", VISCA::setPreset(200), std::nullopt},
        {"set -5", VISCA::setPreset(-5), std::nullopt},
        {"set 256+12", VISCA::setPreset(268), std::nullopt},
        {"home", Bytes(VISCA::home.begin(), VISCA::home.end()), Bytes{0x81, 0x01, 0x06, 0x04, 0xFF}},
        {"power inquiry", Bytes(VISCA::powerInquiry.begin(), VISCA::powerInquiry.end()),
         Bytes{0x81, 0x09, 0x04, 0x00, 0xFF}},
    };
    // The frames were already built when the table was initialised; the loop only compares them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing whole optionals catches both mistakes: a frame made for a refused number and a
        // refusal of a valid one.
        EXPECT_EQ(c.got, c.want);
    }
    EXPECT_EQ(VISCA::defaultPort, 5678);
}

// The cutter takes each run of bytes up to and including 0xFF as one frame and does not judge its
// content, so a lone 0xFF or foreign bytes still come out as frames. Rejecting them is left to the
// parser. Whatever follows the last 0xFF has to stay in the buffer for the next read.
TEST(VISCACodec, CutterKeepsPartialFrameAndTakesLoneTerminator) {
    struct Case {
        const char* what;
        Bytes buffer;
        std::vector<Bytes> frames;
        Bytes left;
    } cases[] = {
        {"two frames and a partial", {0x90, 0x41, 0xFF, 0x90, 0x51, 0xFF, 0x90, 0x50},
         {{0x90, 0x41, 0xFF}, {0x90, 0x51, 0xFF}}, {0x90, 0x50}},
        {"empty", {}, {}, {}},
        {"no terminator", {0x90, 0x50, 0x02}, {}, {0x90, 0x50, 0x02}},
        {"lone FF", {0xFF}, {{0xFF}}, {}},
        {"FF first, then a frame", {0xFF, 0xFF, 0x90, 0x41, 0xFF}, {{0xFF}, {0xFF}, {0x90, 0x41, 0xFF}}, {}},
        {"foreign bytes kept as a frame", {0x00, 0x12, 0xFF, 0x34}, {{0x00, 0x12, 0xFF}}, {0x34}},
    };
    // The reference is not const because cutting changes the buffer in place, and the check of
    // what is left holds only after the call to frames().
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VISCA::frames(c.buffer), c.frames);
        EXPECT_EQ(c.buffer, c.left);
    }
}

TEST(VISCACodec, PartialFrameCompletesOnNextRead) {
    Bytes buffer{0x90, 0x50};
    // An unfinished frame must give nothing and also stay in the buffer. If these two bytes were
    // dropped here, the next read would begin in the middle of a reply.
    EXPECT_TRUE(VISCA::frames(buffer).empty());
    // This read brings the end of one frame and the start of another: 90 50 joined with 02 FF
    // makes the first, and the last 90 stays behind.
    buffer.insert(buffer.end(), {0x02, 0xFF, 0x90});
    EXPECT_EQ(VISCA::frames(buffer), (std::vector<Bytes>{{0x90, 0x50, 0x02, 0xFF}}));
    EXPECT_EQ(buffer, Bytes{0x90});
}

// One valid reply at a time, each with one field altered.
TEST(VISCACodec, ParserReadsEachFieldOfAReply) {
    using R = VISCA::Reply;
    // The high nibble of the second byte picks the kind and the low nibble the socket, so 0x4F is
    // an ack from socket 15. For 0x5x the length decides: three bytes are a completion, four an
    // answer, whose socket is reported as 0 even for 0x53. For 0x6x the third byte tells the
    // errors apart. A frame that is addressed and ended properly but fits none of these becomes
    // unknown and keeps all its bytes; a wrong first byte, a missing 0xFF or fewer than three
    // bytes gives nullopt.
    struct Case {
        const char* what;
        Bytes frame;
        std::optional<R> reply;
    } cases[] = {
        {"ack socket 1", {0x90, 0x41, 0xFF}, R{ViscaKind::ack, 1, {}}},
        {"ack socket 15", {0x90, 0x4F, 0xFF}, R{ViscaKind::ack, 15, {}}},
        {"ack too long", {0x90, 0x41, 0x00, 0xFF}, R{ViscaKind::unknown, 0, {0x90, 0x41, 0x00, 0xFF}}},
        {"completion socket 2", {0x90, 0x52, 0xFF}, R{ViscaKind::completion, 2, {}}},
        {"answer on", {0x90, 0x50, 0x02, 0xFF}, R{ViscaKind::answer, 0, {0x02}}},
        {"answer on socket 3", {0x90, 0x53, 0x02, 0xFF}, R{ViscaKind::answer, 0, {0x02}}},
        {"syntax error", {0x90, 0x60, 0x02, 0xFF}, R{ViscaKind::syntaxError, 0, {}}},
        {"buffer full", {0x90, 0x60, 0x03, 0xFF}, R{ViscaKind::bufferFull, 0, {}}},
        {"canceled socket 2", {0x90, 0x62, 0x04, 0xFF}, R{ViscaKind::canceled, 2, {}}},
        {"no socket 3", {0x90, 0x63, 0x05, 0xFF}, R{ViscaKind::noSocket, 3, {}}},
        {"not executable 1", {0x90, 0x61, 0x41, 0xFF}, R{ViscaKind::notExecutable, 1, {}}},
        {"unknown error code", {0x90, 0x60, 0x07, 0xFF}, R{ViscaKind::unknown, 0, {0x90, 0x60, 0x07, 0xFF}}},
        {"error too long", {0x90, 0x60, 0x02, 0x00, 0xFF}, R{ViscaKind::unknown, 0, {0x90, 0x60, 0x02, 0x00, 0xFF}}},
        {"error too short", {0x90, 0x60, 0xFF}, R{ViscaKind::unknown, 0, {0x90, 0x60, 0xFF}}},
        {"other reply type", {0x90, 0x71, 0xFF}, R{ViscaKind::unknown, 0, {0x90, 0x71, 0xFF}}},
        {"other camera", {0xA0, 0x41, 0xFF}, std::nullopt},
        {"broadcast address", {0x88, 0x41, 0xFF}, std::nullopt},
        {"no terminator", {0x90, 0x41, 0xFE}, std::nullopt},
        {"two bytes", {0x90, 0xFF}, std::nullopt},
        {"lone FF", {0xFF}, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VISCA::parse(c.frame), c.reply);
    }
}

TEST(VISCACodec, RefusalsHaveTheirSentence) {
    using R = VISCA::Reply;
    // Only the five refusals have a sentence. An unknown reply has none, just like an ack, a
    // completion or an answer, so a caller can't take a missing sentence as a sign of success.
    struct Case {
        ViscaKind kind;
        std::optional<std::string> said;
    } cases[] = {
        {ViscaKind::canceled, "the camera cancelled the previous command"},
        {ViscaKind::noSocket, "the camera had no socket for that command"},
        {ViscaKind::notExecutable, "the camera could not do that just now — it may still be moving"},
        {ViscaKind::syntaxError, "the camera did not understand that command"},
        {ViscaKind::bufferFull, "the camera is already running two commands — it refused this one"},
        {ViscaKind::ack, std::nullopt},
        {ViscaKind::completion, std::nullopt},
        {ViscaKind::answer, std::nullopt},
        {ViscaKind::unknown, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // The extra parentheses are needed because the preprocessor does not group by braces and
        // would split the macro's arguments at the commas inside them.
        EXPECT_EQ((R{c.kind, 1, {}}.fault()), c.said);
    }
}

TEST(VISCACodec, AnswersReadAsPowerOrPosition) {
    EXPECT_EQ(VISCA::power({0x02}), true);
    EXPECT_EQ(VISCA::power({0x03}), false);
    // Power takes exactly one byte, so 02 02 is refused although each byte alone would read as on.
    // The same inputs are all too short for a position, so neither reader may accept them.
    for (const Bytes& notPower : {Bytes{}, Bytes{0x04}, Bytes{0x02, 0x02}, Bytes{0x00}}) {
        EXPECT_EQ(VISCA::power(notPower), std::nullopt);
        EXPECT_EQ(VISCA::position(notPower), std::nullopt);
    }
    // A position is exactly eight bytes, four to each coordinate, one nibble per byte with the
    // highest first, read as a signed 16-bit number. F7 AF 5F 3F gives 0x7FFF, which is 32767, and
    // 18 20 30 40 gives 0x8000, which is -32768.
    struct Case {
        Bytes data;
        std::optional<VISCA::Position> at;
    } cases[] = {
        {{0x0F, 0x0F, 0x0F, 0x0F, 0x00, 0x00, 0x01, 0x00}, VISCA::Position{-1, 16}},
        // Only the low nibble of each byte counts.
        {{0xF7, 0xAF, 0x5F, 0x3F, 0x18, 0x20, 0x30, 0x40}, VISCA::Position{32767, -32768}},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, VISCA::Position{0, 0}},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, std::nullopt},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.size());
        EXPECT_EQ(VISCA::position(c.data), c.at);
    }
}
