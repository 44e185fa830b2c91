// The sACN source-name field: cleaning, the fallback, and the cut at a
// whole user-perceived character within 63 bytes.
#include "model/SACNSourceName.h"

#include <gtest/gtest.h>

namespace {

// The text part of the field and a check that the rest is all zero.
std::string fieldText(const std::array<std::uint8_t, SACNSourceName::capacity>& f) {
    // The scan stops at the first zero byte, or at f.size() if there is none. In that second case
    // the padding loop below has nothing to check, and the EXPECT_LT reports the missing
    // terminator.
    std::size_t n = 0;
    while (n < f.size() && f[n] != 0) ++n;
    for (std::size_t i = n; i < f.size(); ++i) EXPECT_EQ(f[i], 0) << "byte " << i;
    EXPECT_LT(n, f.size()) << "the field must end in a zero byte";
    return std::string(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(n));
}

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

} // namespace

TEST(SACNSourceName, CleansAndFallsBackToTheProductName) {
    // Trimming covers Unicode spaces such as U+00A0, U+3000 and U+2028 as well as ASCII ones, but
    // just at the ends: "a \n b" keeps its inner newline. A name with nothing left after trimming
    // gets the same fallback as an unset one.
    struct Case { std::optional<std::string> name; const char* clean; };
    const Case cases[] = {
        {std::nullopt, "Parlane"},
        {"", "Parlane"},
        {" \t\r\n ", "Parlane"},
        {"\u00A0\u3000\u2028", "Parlane"},
        {"  FOH rack\r\n", "FOH rack"},
        {"\u00A0Booth A\u2003", "Booth A"},
        {"a \n b", "a \n b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SACNSourceName::clean(c.name), c.clean);
        // bytes() gets the raw name, so it has to do the cleaning and the fallback itself.
        EXPECT_EQ(fieldText(SACNSourceName::bytes(c.name)), c.clean);
    }
}

TEST(SACNSourceName, KeepsWholeCharactersWithinSixtyThreeBytes) {
    // Three 4-byte emoji and two 3-byte joiners: 12 + 6 = 18 bytes.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // one character, 18 bytes
    const std::string flag = "\U0001F1E9\U0001F1EA";                          // one character, 8 bytes
    const std::string stacked = "e\u0301\u0323";                              // one character, 5 bytes
    struct Case { const char* what; std::string name; std::string field; };
    // A character goes in whole or not at all, and the first one that does not fit ends the text.
    // With 40 letters the flag brings it to 48, and the family would make 66, so both the family
    // and the "d" behind it are dropped. With 45 letters the family lands exactly on 63; with 46
    // it would need 64, and "de" is left out although it would fit by itself.
    const Case cases[] = {
        {"ten bytes", "0123456789", "0123456789"},
        {"63 ASCII", repeat('a', 63), repeat('a', 63)},
        {"64 ASCII", repeat('a', 64), repeat('a', 63)},
        {"200 ASCII", repeat('b', 200), repeat('b', 63)},
        {"62 ASCII and a two-byte letter", repeat('a', 62) + "\u00E9", repeat('a', 62)},
        {"61 ASCII and a two-byte letter", repeat('a', 61) + "\u00E9", repeat('a', 61) + "\u00E9"},
        {"combining marks kept whole", repeat('a', 58) + stacked, repeat('a', 58) + stacked},
        {"combining marks dropped whole", repeat('a', 59) + stacked + "z", repeat('a', 59)},
        {"emoji that would pass 63", repeat('c', 40) + flag + family + "d", repeat('c', 40) + flag},
        {"family fills 63 exactly", repeat('c', 45) + family + "d", repeat('c', 45) + family},
        {"stops at the first misfit", repeat('c', 46) + family + "de", repeat('c', 46)},
        {"mixed", "Régie " + flag + " " + family + " " + stacked, "Régie " + flag + " " + family + " " + stacked},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fieldText(SACNSourceName::bytes(c.name)), c.field) << c.what;
    }
}
