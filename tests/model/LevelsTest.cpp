// DMX level texts, the relay pulse default and the relay circuit words.
#include "model/DMXLevel.h"
#include "model/GPIOCircuit.h"
#include "model/GPIOPulse.h"

#include <gtest/gtest.h>

TEST(DMXLevel, PercentAndTexts) {
    struct Case { std::int64_t level; int percent; const char* text; };
    // The percentage is the level over 255, rounded to nearest: 1 is 0.39 and gives 0, 2 is 0.78
    // and gives 1. It is clamped to 0 to 100, while the number in parentheses stays as given, so
    // 300 reads "100% (300)".
    const Case cases[] = {
        {0, 0, "0% (0)"}, {1, 0, "0% (1)"}, {2, 1, "1% (2)"}, {127, 50, "50% (127)"}, {128, 50, "50% (128)"},
        {191, 75, "75% (191)"}, {254, 100, "100% (254)"}, {255, 100, "100% (255)"},
        {-5, 0, "0% (-5)"}, {300, 100, "100% (300)"}, {1000, 100, "100% (1000)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DMXLevel::percent(c.level), c.percent) << c.level;
        EXPECT_EQ(DMXLevel::text(c.level), c.text) << c.level;
    }
    struct RangeCase { std::int64_t lo, hi; const char* text; };
    // Ends are shown in the order given, not sorted, and equal ends collapse to a single level's
    // text.
    const RangeCase ranges[] = {
        {128, 255, "50\u2013100% (128\u2026255)"},
        {200, 100, "78\u201339% (200\u2026100)"},
        {0, 0, "0% (0)"},
        {-1, 256, "0\u2013100% (-1\u2026256)"},
    };
    for (const auto& c : ranges) EXPECT_EQ(DMXLevel::range(c.lo, c.hi), c.text);
}

TEST(GPIOCircuit, ClosedAndWord) {
    struct Case { bool relayOn, nc, closed; const char* word; };
    // The circuit is closed when relayOn and nc differ: a normally closed contact opens when its
    // relay is on.
    const Case cases[] = {
        {true, false, true, "CLOSED"}, {false, false, false, "OPEN"},
        {true, true, false, "OPEN"}, {false, true, true, "CLOSED"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GPIOCircuit::closed(c.relayOn, c.nc), c.closed);
        // Compares the characters, not the pointers.
        EXPECT_STREQ(GPIOCircuit::word(c.relayOn, c.nc), c.word);
    }
    EXPECT_EQ(GPIOPulse::defaultMs, 500);
}
