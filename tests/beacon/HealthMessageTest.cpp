// The health message byte for byte, and what it does with texts and numbers
// a show or the operating system could hand it.
#include "beacon/BeaconWire.h"
#include "beacon/HealthMessage.h"

#include <gtest/gtest.h>

#include <limits>

using beacontest::decodeHealth;
using beacontest::repeated;

// Compares raw bytes without decodeHealth(), so a mistake shared by writer and reader would still
// show. The expected pieces carry explicit lengths because a plain literal would end at its first
// zero byte; each is a multiple of four, and together they make 100 bytes.
TEST(HealthMessage, GoldenBytesOfOneMessage) {
    HealthMessage::Values v;
    v.enabled = true;
    v.lastIn = "OSC /go";
    v.lastOut = "-";
    v.doc = "Show.parlane";
    v.host = "booth";
    // 258 is 0x0102 and goes out as 0, 0, 1, 2; like the four different bytes of lastInAt, it
    // exposes a wrong byte order.
    v.count = 258;
    v.lastInAt = 0x01020304;
    v.lastOutAt = 0;
    v.decks = "-";
    const std::string want = std::string("/parlane/health\0", 16) + std::string(",sisssssiiis\0\0\0\0", 16) +
                             std::string("0.3\0", 4) + std::string("\0\0\0\1", 4) + std::string("ENABLED\0", 8) +
                             std::string("OSC /go\0", 8) + std::string("-\0\0\0", 4) +
                             std::string("Show.parlane\0\0\0\0", 16) + std::string("booth\0\0\0", 8) +
                             std::string("\0\0\1\2", 4) + std::string("\1\2\3\4", 4) + std::string("\0\0\0\0", 4) +
                             std::string("-\0\0\0", 4);
    const auto bytes = HealthMessage::build(v);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), want);
}

// The fault is optional, so an empty text differs from none: only std::nullopt lets the gate
// choose the word. The `on` number follows the gate either way, so a faulted beacon still tells
// whether it is enabled.
TEST(HealthMessage, StatusSaysTheFaultWheneverOneIsSetElseTheGate) {
    struct Case {
        bool enabled;
        std::optional<std::string> fault;
        std::string want;
        int on;
    };
    const std::vector<Case> cases = {
        {true, std::nullopt, "ENABLED", 1},
        {false, std::nullopt, "DISABLED", 0},
        {true, "", "FAULT: ", 1},  // an empty fault is still a fault
        {false, "DMX input lost", "FAULT: DMX input lost", 0},
    };
    for (const auto& c : cases) {
        HealthMessage::Values v;
        v.enabled = c.enabled;
        v.fault = c.fault;
        const auto h = decodeHealth(HealthMessage::build(v));
        ASSERT_TRUE(h) << c.want;
        EXPECT_EQ(h->status, c.want);
        EXPECT_EQ(h->on, c.on) << c.want;
    }
}

TEST(HealthMessage, CountsAndTimesKeptIn64BitsAreClampedOnlyInTheMessage) {
    struct Case {
        std::int64_t value;
        std::int32_t want;
    };
    const std::vector<Case> cases = {
        {0, 0},
        {3000000000, 2147483647},
        {2147483647, 2147483647},
        {2147483648, 2147483647},  // 2038-01-19 03:14:08, one second past the 32-bit end
        {4102444800, 2147483647},  // 2100
        {-3000000000, -2147483647 - 1},
        {-5, -5},
    };
    for (const auto& c : cases) {
        HealthMessage::Values v;
        // One value feeds all three numbers, so each has to clamp by itself: 3000000000 must end
        // at 2147483647, not wrap to a negative.
        v.count = v.lastInAt = v.lastOutAt = c.value;
        const auto h = decodeHealth(HealthMessage::build(v));
        ASSERT_TRUE(h) << c.value;
        EXPECT_EQ(h->count, c.want) << c.value;
        EXPECT_EQ(h->lastInAt, c.want) << c.value;
        EXPECT_EQ(h->lastOutAt, c.want) << c.value;
    }
}

// A reader ends a text at its first zero byte, so one left inside a text would make the rest pass
// for padding or the next field. The builder must drop such bytes and keep what surrounds them.
// The lengths given to std::string count the embedded zero, and the 7 read after the texts shows
// that the fields still line up.
TEST(HealthMessage, AZeroByteInAShowTextNoLongerShiftsTheFieldsAfterIt) {
    HealthMessage::Values v;
    v.enabled = true;
    v.fault = std::string("over\0heat", 9);
    v.lastIn = std::string("OSC /a\0b", 8);
    v.lastOut = std::string("\0", 1);
    v.doc = std::string("My\0Show.parlane", 15);
    v.host = std::string("bo\0oth", 6);
    v.count = 7;
    v.decks = std::string("[{\"at\":1,\0\"host\":\"x\"}]", 22);
    const auto h = decodeHealth(HealthMessage::build(v));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->status, "FAULT: overheat");
    EXPECT_EQ(h->lastIn, "OSC /ab");
    EXPECT_EQ(h->lastOut, "");
    EXPECT_EQ(h->doc, "MyShow.parlane");
    EXPECT_EQ(h->host, "booth");
    EXPECT_EQ(h->count, 7);
    EXPECT_EQ(h->decks, "[{\"at\":1,\"host\":\"x\"}]");
}

TEST(HealthMessage, LongTextsAreCutAtTheBoundOnACharacterButTheDeckListNever) {
    const std::string euro = "\u20AC";       // three bytes
    const std::string emoji = "\U0001F3AC";  // four bytes
    struct Case {
        std::string text;
        std::string want;
    };
    // The bound is 1024 bytes, not characters: 1021 plus a three-byte character is exactly 1024
    // and stays whole, while 1022 plus a four-byte one would reach 1026, so that character goes
    // entirely.
    const std::vector<Case> cases = {
        {repeated("a", 1024), repeated("a", 1024)},
        {repeated("a", 1025), repeated("a", 1024)},
        // 1023 bytes, then a character of three that would end at 1026.
        {repeated("a", 1023) + euro, repeated("a", 1023)},
        {repeated("a", 1021) + euro + "b", repeated("a", 1021) + euro},
        {repeated("a", 1022) + emoji, repeated("a", 1022)},
        {repeated("a", 1020) + emoji + "z", repeated("a", 1020) + emoji},
        // Zero bytes go first, so they do not spend the bound.
        {repeated(std::string("a\0", 2), 1024), repeated("a", 1024)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HealthMessage::bounded(c.text), c.want) << c.text.size();
        HealthMessage::Values v;
        v.lastIn = v.lastOut = v.doc = c.text;
        v.fault = c.text;
        const auto h = decodeHealth(HealthMessage::build(v));
        ASSERT_TRUE(h);
        EXPECT_EQ(h->lastIn, c.want);
        EXPECT_EQ(h->lastOut, c.want);
        EXPECT_EQ(h->doc, c.want);
        // The bound applies to the fault before the prefix is added, so the longest status is 7 +
        // 1024 = 1031 bytes.
        EXPECT_EQ(h->status, "FAULT: " + c.want);
    }
    HealthMessage::Values v;
    // 400 entries of 21 bytes plus 4 make 8404, far past the bound, yet the list must come back
    // whole: a cut would leave broken JSON.
    v.decks = "[" + repeated("{\"host\":\"127.0.0.9\"},", 400) + "{}]";
    const auto h = decodeHealth(HealthMessage::build(v));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->decks, v.decks);
}
