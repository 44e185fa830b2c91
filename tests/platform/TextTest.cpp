/*
 * Checks the platform::text helpers on strings where bytes, code points and visible characters
 * differ in number. Counting and cutting go by grapheme cluster, comparison by canonical
 * equivalence, so composed and decomposed spellings match, and lowercasing and character classes
 * are tried beyond ASCII.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

namespace text = platform::text;

TEST(Text, GraphemeClusters) {
    struct Case { std::string s; size_t count; std::string first2; };
    const Case cases[] = {
        {"", 0, ""},
        {"abc", 3, "ab"},
        {"e\u0301x", 2, "e\u0301x"},                       // combining acute
        {"\U0001F44D\U0001F3FD!", 2, "\U0001F44D\U0001F3FD!"},  // thumbs up + skin tone
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467ab", 3, "\U0001F468\u200D\U0001F469\u200D\U0001F467a"},  // ZWJ family
        {"\u1100\u1161\u11A8\uD55C", 2, "\u1100\u1161\u11A8\uD55C"},  // Hangul jamo + syllable
        {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 2, "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7"},  // flags
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::graphemeCount(c.s), c.count) << c.s;
        EXPECT_EQ(text::firstGraphemes(c.s, 2), c.first2) << c.s;
    }
}

TEST(Text, PrefixWithinBytesCutsOnlyAtClusterBoundaries) {
    const std::string thumbs = "\U0001F44D\U0001F3FD";  // 8 bytes, one cluster
    // The whole string is 10 bytes. At 9 the bare thumb would still fit without its skin tone, but
    // the cluster is dropped whole.
    EXPECT_EQ(text::prefixWithinBytes("ab" + thumbs, 9), "ab");
    EXPECT_EQ(text::prefixWithinBytes("ab" + thumbs, 10), "ab" + thumbs);
    // Each accented e takes three bytes, so a limit of 4 has room for the second e but not its
    // accent.
    EXPECT_EQ(text::prefixWithinBytes("e\u0301e\u0301", 4), "e\u0301");
}

TEST(Text, CanonicalEquivalence) {
    EXPECT_TRUE(text::canonicallyEqual("caf\u00e9", "cafe\u0301"));
    EXPECT_TRUE(text::canonicallyEqual("\uD55C", "\u1112\u1161\u11AB"));
    EXPECT_FALSE(text::canonicallyEqual("cafe", "caf\u00e9"));
    EXPECT_FALSE(text::canonicallyEqual("Main", "main"));
    // Equal strings must share one key, so that keys can stand in for the pairwise comparison.
    EXPECT_EQ(text::canonicalKey("caf\u00e9"), text::canonicalKey("cafe\u0301"));
}

TEST(Text, LowercaseAndClasses) {
    EXPECT_EQ(text::lowercase("ÉCLAIR Stage"), "éclair stage");
    // The last sigma becomes σ too, not the word-final ς.
    EXPECT_EQ(text::lowercase("ΣΑΣ"), "σασ");
    struct Case { char32_t c; bool numeric; bool letterOrDigit; };
    const Case cases[] = {
        {U'7', true, true},   {U'\u0663', true, true},  // Arabic-Indic three
        {U'\u00BD', true, true},                          // vulgar half
        {U'a', false, true},  {U'\u00E9', false, true},
        {U'-', false, false}, {U' ', false, false}, {U'\U0001F44D', false, false},
    };
    for (const auto& c : cases) {
        // The cast prints the code point as a number, since a char32_t has no usable stream output
        // of its own.
        EXPECT_EQ(text::isNumeric(c.c), c.numeric) << std::hex << static_cast<uint32_t>(c.c);
        EXPECT_EQ(text::isLetterOrDigit(c.c), c.letterOrDigit) << std::hex << static_cast<uint32_t>(c.c);
    }
    EXPECT_EQ(text::codePoints("a\u00e9"), std::u32string(U"a\u00e9"));
}
