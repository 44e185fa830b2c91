// How a row quotes an OSC address, and the key its rows fold under: a long
// address is quoted in part with its whole length, cut between characters,
// and long addresses that begin alike keep keys of their own.
#include "engine/OSCAddressText.h"

#include <gtest/gtest.h>

#include <string>

namespace {
std::string padded(std::string text, std::size_t size, char with = 'x') {
    text.resize(size, with);
    return text;
}
}  // namespace

TEST(OSCAddressText, ALongAddressIsQuotedInPartWithItsLength) {
    const std::string edge = padded("/a/", OSCAddressText::quotedBytes);
    // "é" (two bytes) straddling the cut: the quote stops before it.
    const std::string accented = padded("/", OSCAddressText::quotedBytes - 1) + "\u00E9" + padded("", 300);
    struct Case {
        std::string address;
        std::string quoted;
    };
    const Case cases[] = {
        {"/fader/1", "/fader/1"},
        {edge, edge},
        {padded("/huge/", 65499), padded("/huge/", OSCAddressText::quotedBytes) + "\u2026 (65,499 bytes)"},
        {edge + "y", edge + "\u2026 (201 bytes)"},
        {accented, padded("/", OSCAddressText::quotedBytes - 1) + "\u2026 (" +
                       OSCAddressText::grouped(accented.size()) + " bytes)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OSCAddressText::quoted(c.address), c.quoted) << c.address.size();
        EXPECT_LE(OSCAddressText::quoted(c.address).size(), OSCAddressText::quotedBytes + 30);
    }
}

TEST(OSCAddressText, LongAddressesThatBeginAlikeKeepKeysOfTheirOwn) {
    const std::string a = padded("/huge/", 65499, 'a');
    std::string b = a;
    b.back() = 'b';  // the same length, the same first bytes
    EXPECT_EQ(OSCAddressText::throttleKey("/fader/1"), "osc//fader/1");
    EXPECT_EQ(OSCAddressText::throttleKey(a), OSCAddressText::throttleKey(std::string(a)));
    EXPECT_NE(OSCAddressText::throttleKey(a), OSCAddressText::throttleKey(b));
    EXPECT_TRUE(OSCAddressText::throttleKey(a).starts_with("osc/" + OSCAddressText::quoted(a)));
    EXPECT_LE(OSCAddressText::throttleKey(a).size(), OSCAddressText::quotedBytes + 64);
}

TEST(OSCAddressText, CountsAreGroupedByThousands) {
    struct Case {
        std::size_t count;
        const char* text;
    };
    const Case cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {65499, "65,499"}, {1234567, "1,234,567"}};
    for (const auto& c : cases) EXPECT_EQ(OSCAddressText::grouped(c.count), c.text);
}
