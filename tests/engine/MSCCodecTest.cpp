// MIDI Show Control: GO and TIMED_GO read from payloads, and every message
// the program sends built byte for byte (F0 7F ... F7).
#include "engine/MSCCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Bytes = MSCCodec::Bytes;

namespace {

// Checks the codec in both directions against tables of bytes: payloads are parsed into cue and
// list, and messages are built from names and numbers. A payload runs 7F, device, 02, format,
// command, data; a message adds F0 before it and F7 after it. A builder's result holds bytes or a
// reason for refusing. Reading is more lenient than building: a list with a letter is parsed, but
// refused for sending.
std::optional<std::string> none() { return std::nullopt; }

} // namespace

TEST(MSCCodec, ParsesGoAndTimedGo) {
    struct Case {
        const char* what;
        Bytes payload;
        std::optional<MSCGo> expected;
    };
    // GO fields start at index 5 and a 00 ends the cue, so 31 2E 35 00 32 00 is cue 1.5, list 2.
    // TIMED_GO has five time bytes first, so its fields start at index 10 and nine bytes are too
    // few. A cue with anything but digits and dots voids the payload. C3 opens a two-byte UTF-8
    // sequence that 41 cannot finish, so C3 becomes U+FFFD and the A stays.
    const Case cases[] = {
        {"cue and list", {0x7F, 0x01, 0x02, 0x01, 0x01, 0x31, 0x2E, 0x35, 0x00, 0x32, 0x00},
         MSCGo{1, 1, "1.5", "2", 0x01}},
        {"five bytes: empty cue, no list", {0x7F, 0x01, 0x02, 0x01, 0x01}, MSCGo{1, 1, "", std::nullopt, 0x01}},
        {"empty list field is no list, path ignored", {0x7F, 0x01, 0x02, 0x01, 0x01, 0x35, 0x00, 0x00, 0x39},
         MSCGo{1, 1, "5", std::nullopt, 0x01}},
        {"path after the list is ignored", {0x7F, 0x70, 0x02, 0x7F, 0x01, 0x35, 0x00, 0x33, 0x00, 0x39, 0x00},
         MSCGo{0x70, 0x7F, "5", "3", 0x01}},
        {"cue without its 00", {0x7F, 0x7F, 0x02, 0x10, 0x01, 0x31, 0x30}, MSCGo{0x7F, 0x10, "10", std::nullopt, 0x01}},
        {"list may hold any bytes", {0x7F, 0x01, 0x02, 0x01, 0x01, 0x35, 0x00, 0x41}, MSCGo{1, 1, "5", "A", 0x01}},
        {"bad UTF-8 in the list is replaced", {0x7F, 0x01, 0x02, 0x01, 0x01, 0x35, 0x00, 0xC3, 0x41},
         MSCGo{1, 1, "5", "\xEF\xBF\xBD" "A", 0x01}},
        {"cue with a letter", {0x7F, 0x01, 0x02, 0x01, 0x01, 0x31, 0x41}, std::nullopt},
        {"cue with a blank", {0x7F, 0x01, 0x02, 0x01, 0x01, 0x31, 0x20, 0x00}, std::nullopt},
        {"TIMED_GO of ten bytes: empty cue", {0x7F, 0x01, 0x02, 0x01, 0x04, 1, 2, 3, 4, 5}, MSCGo{1, 1, "", std::nullopt, 0x04}},
        {"TIMED_GO skips its time bytes", {0x7F, 0x02, 0x02, 0x01, 0x04, 0x41, 0x41, 0x41, 0x41, 0x41, 0x37, 0x00, 0x31},
         MSCGo{2, 1, "7", "1", 0x04}},
        {"TIMED_GO of nine bytes", {0x7F, 0x01, 0x02, 0x01, 0x04, 1, 2, 3, 4}, std::nullopt},
        {"byte 2 is not the MSC sub-ID", {0x7F, 0x01, 0x01, 0x01, 0x01, 0x35}, std::nullopt},
        {"not universal real-time", {0x7E, 0x01, 0x02, 0x01, 0x01, 0x35}, std::nullopt},
        {"STOP", {0x7F, 0x01, 0x02, 0x01, 0x02, 0x35}, std::nullopt},
        {"four bytes", {0x7F, 0x01, 0x02, 0x01}, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(MSCCodec::parseMSCGo(c.payload), c.expected) << c.what;
}

TEST(MSCCodec, NamesCommandsOneToEleven) {
    // Code n has its name at index n - 1; 0 and 0x0C lie just outside the range and must give no
    // name.
    const char* names[] = {"GO", "STOP", "RESUME", "TIMED_GO", "LOAD", "SET",
                           "FIRE", "ALL_OFF", "RESTORE", "RESET", "GO_OFF"};
    for (int code = 1; code <= 11; ++code) EXPECT_EQ(MSCCodec::commandName(code), names[code - 1]);
    EXPECT_EQ(MSCCodec::commandName(0), std::nullopt);
    EXPECT_EQ(MSCCodec::commandName(0x0C), std::nullopt);
}

TEST(MSCCodec, BuildsGoPayloadsFromDigitsAndDots) {
    struct Case {
        int dev, fmt;
        const char* cue;
        std::optional<std::string> list;
        Bytes payload;
    };
    // The cue gets its closing 00 even when it is empty or no list follows; a missing list adds no
    // second 00. Devices and formats 0 and 127 are the ends of the accepted range.
    const Case cases[] = {
        {1, 1, "5", none(), {0x7F, 0x01, 0x02, 0x01, 0x01, 0x35, 0x00}},
        {1, 1, "5", "2", {0x7F, 0x01, 0x02, 0x01, 0x01, 0x35, 0x00, 0x32, 0x00}},
        {127, 127, "12.5", "3.1", {0x7F, 0x7F, 0x02, 0x7F, 0x01, 0x31, 0x32, 0x2E, 0x35, 0x00, 0x33, 0x2E, 0x31, 0x00}},
        {0, 0, "1.2.3", none(), {0x7F, 0x00, 0x02, 0x00, 0x01, 0x31, 0x2E, 0x32, 0x2E, 0x33, 0x00}},
        {1, 2, "", none(), {0x7F, 0x01, 0x02, 0x02, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        auto b = MSCCodec::mscGoPayload(c.dev, c.fmt, c.cue, c.list);
        ASSERT_TRUE(b.ok()) << c.cue << ": " << b.reason;
        EXPECT_EQ(b.bytes, c.payload) << c.cue;
        // What we send reads back as what we were asked to send.
        auto back = MSCCodec::parseMSCGo(b.bytes);
        // Guards the dereferences below. The lists are compared as optionals, so a missing list
        // must come back missing, not as empty text.
        ASSERT_TRUE(back) << c.cue;
        EXPECT_EQ(back->cueNumber, c.cue);
        EXPECT_EQ(back->cueList, c.list);
    }
    auto framed = MSCCodec::goMessage(1, 1, "5", "2");
    ASSERT_TRUE(framed.ok());
    EXPECT_EQ(framed.bytes, (Bytes{0xF0, 0x7F, 0x01, 0x02, 0x01, 0x01, 0x35, 0x00, 0x32, 0x00, 0xF7}));
}

TEST(MSCCodec, RefusesAGoItCannotSendAsAsked) {
    struct Case {
        int dev, fmt;
        std::string cue;
        std::optional<std::string> list;
        const char* reason;
    };
    // Blanks are refused, not trimmed, and the Arabic-Indic three shows that a digit must be
    // ASCII. The 121-digit cue makes F0, five head bytes, 121 digits, 00 and F7: 129 bytes, one
    // too many. 100 digits with a list of 20 also make 129, because the list needs a 00 of its
    // own.
    const Case cases[] = {
        {1, 1, "A", none(), "not sent — MSC cue 'A' must be digits and dots"},
        {1, 1, "Q 12.5a", none(), "not sent — MSC cue 'Q 12.5a' must be digits and dots"},
        {1, 1, " 5", none(), "not sent — MSC cue ' 5' must be digits and dots"},
        {1, 1, "٣", none(), "not sent — MSC cue '٣' must be digits and dots"},
        {1, 1, "5", "A", "not sent — MSC cue list 'A' must be digits and dots"},
        {1, 1, "5", "2 ", "not sent — MSC cue list '2 ' must be digits and dots"},
        {128, 1, "5", none(), "not sent — MSC device ID 128 is outside 0–127"},
        {-1, 1, "5", none(), "not sent — MSC device ID -1 is outside 0–127"},
        {1, 200, "5", none(), "not sent — MSC command format 200 is outside 0–127"},
        {1, 1, std::string(121, '9'), none(),
         "not sent — MSC cue and list are too long for one MSC message (128 bytes at most)"},
        {1, 1, std::string(100, '9'), std::string(20, '1'),
         "not sent — MSC cue and list are too long for one MSC message (128 bytes at most)"},
    };
    for (const auto& c : cases) {
        auto b = MSCCodec::mscGoPayload(c.dev, c.fmt, c.cue, c.list);
        // The whole text is compared, so rewording a reason in the codec means changing it here
        // too.
        EXPECT_EQ(b.reason, c.reason) << c.cue;
        EXPECT_TRUE(b.bytes.empty()) << c.cue;
        EXPECT_FALSE(MSCCodec::goMessage(c.dev, c.fmt, c.cue, c.list).ok()) << c.cue;
    }
    EXPECT_EQ(MSCCodec::mscASCIIField("Q 12.5a"), std::nullopt);
    EXPECT_EQ(MSCCodec::mscASCIIField("12.5"), (Bytes{0x31, 0x32, 0x2E, 0x35}));
}

TEST(MSCCodec, LongestGoFitsOneMessageExactly) {
    // F0, five head bytes, 120 digits, 00 and F7 are exactly 128. The digits fill indexes 6 to
    // 125, hence the three positions checked below.
    auto cueOnly = MSCCodec::goMessage(1, 1, std::string(120, '7'), std::nullopt);
    ASSERT_TRUE(cueOnly.ok()) << cueOnly.reason;
    EXPECT_EQ(cueOnly.bytes.size(), 128u);
    EXPECT_EQ(cueOnly.bytes[125], 0x37);
    EXPECT_EQ(cueOnly.bytes[126], 0x00);
    EXPECT_EQ(cueOnly.bytes[127], 0xF7);

    auto withList = MSCCodec::mscGoPayload(1, 1, std::string(100, '1'), std::string(19, '2'));
    ASSERT_TRUE(withList.ok()) << withList.reason;
    // 5 + 100 + 1 + 19 + 1 = 126. The limit of 128 also counts F0 and F7, so one more digit would
    // be refused.
    EXPECT_EQ(withList.bytes.size(), 126u);
    EXPECT_EQ(withList.bytes.back(), 0x00);
}

TEST(MSCCodec, BuildsCommandsAndFireByteForByte) {
    struct Case {
        const char* name;
        std::uint8_t code;
    };
    const Case commands[] = {{"STOP", 0x02}, {"RESUME", 0x03}, {"ALL_OFF", 0x08},
                             {"RESTORE", 0x09}, {"RESET", 0x0A}, {"GO_OFF", 0x0B}};
    for (const auto& c : commands) {
        auto b = MSCCodec::commandMessage(c.name, 1, 1);
        ASSERT_TRUE(b.ok()) << c.name;
        EXPECT_EQ(b.bytes, (Bytes{0xF0, 0x7F, 0x01, 0x02, 0x01, c.code, 0xF7})) << c.name;
    }
    // Device and format differ here, so swapped arguments would show; with 1 and 1 above they
    // would not.
    EXPECT_EQ(MSCCodec::commandMessage("STOP", 0x70, 0x10).bytes, (Bytes{0xF0, 0x7F, 0x70, 0x02, 0x10, 0x02, 0xF7}));
    // GO, FIRE and TIMED_GO are known names but need data that this builder takes no argument for,
    // so they are refused too. Matching is exact in case and blanks.
    for (const char* other : {"stop", "GO", "FIRE", "TIMED_GO", "STOP ", ""}) {
        auto b = MSCCodec::commandMessage(other, 1, 1);
        EXPECT_EQ(b.reason, "unknown MSC command") << other;
        EXPECT_TRUE(b.bytes.empty()) << other;
    }
    EXPECT_EQ(MSCCodec::commandMessage("STOP", 128, 1).reason, "not sent — MSC device ID 128 is outside 0–127");

    // The macro is the first argument but the last data byte, with no 00 after it. Macro 0 is
    // valid and still writes its byte.
    EXPECT_EQ(MSCCodec::fireMessage(5, 127, 127).bytes, (Bytes{0xF0, 0x7F, 0x7F, 0x02, 0x7F, 0x07, 0x05, 0xF7}));
    EXPECT_EQ(MSCCodec::fireMessage(0, 1, 1).bytes, (Bytes{0xF0, 0x7F, 0x01, 0x02, 0x01, 0x07, 0x00, 0xF7}));
    // Macro 200 would go out as 72 if cut to seven bits: refused instead.
    auto big = MSCCodec::fireMessage(200, 1, 1);
    EXPECT_EQ(big.reason, "not sent — MSC macro 200 is outside 0–127");
    EXPECT_TRUE(big.bytes.empty());
    EXPECT_EQ(MSCCodec::fireMessage(1, 1, 128).reason, "not sent — MSC command format 128 is outside 0–127");
}
