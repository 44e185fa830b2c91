// MSC device-ID lists, command formats and the cue-list test.
#include "model/MSCAddress.h"

#include <gtest/gtest.h>

using MSCAddress::IDList;
using MSCAddress::IDListError;
using MSCAddress::IDRange;

// Items are split at commas, trimmed of spaces and tabs, expanded if they are ranges, then sorted
// with duplicates removed: "3, 1, 3" gives 1 and 3. Empty items are skipped, and text with nothing
// but those gives no list at all, which is different from an empty list.
TEST(MSCAddress, ParsesDeviceIDLists) {
    struct Case { const char* text; std::optional<IDList> ids; };
    const Case cases[] = {
        {"3, 1, 3", IDList{1, 3}},
        {"112 - 114", IDList{112, 113, 114}},
        {"1,5,112-114", IDList{1, 5, 112, 113, 114}},
        {"\t 7 \t", IDList{7}},
        {"0, 127", IDList{0, 127}},
        {"5-5", IDList{5}},
        {"007", IDList{7}},
        {"1,,2, ,", IDList{1, 2}},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {",,", std::nullopt},
        {" , \t, ", std::nullopt},
    };
    for (const auto& c : cases) {
        auto r = MSCAddress::parseIDs(c.text);
        // Blank text counts as a successful read, so a caller must look at both ok() and whether
        // ids holds a list.
        EXPECT_TRUE(r.ok()) << c.text;
        EXPECT_EQ(r.ids, c.ids) << c.text;
    }
}

// One bad item refuses the whole text: "1, x, 3" yields no IDs, not 1 and 3. The error names the
// item after trimming, so " 100 - 200 " is reported without its outer spaces but with its inner
// ones.
TEST(MSCAddress, RefusesItemsThatAreNotDeviceIDs) {
    struct Case { const char* text; const char* item; };
    const Case cases[] = {
        {"5-3", "5-3"}, {"128", "128"}, {"-5", "-5"}, {"5-", "5-"}, {"1-2-3", "1-2-3"}, {"+5", "+5"},
        {"1 2", "1 2"}, {"1, x, 3", "x"}, {" 100 - 200 ", "100 - 200"}, {"99999999999999999999", "99999999999999999999"},
        {"\xEF\xBC\x95", "\xEF\xBC\x95"},  // a full-width digit is not an ASCII digit
        {"1\n", "1\n"},                   // line breaks are not trimmed
    };
    for (const auto& c : cases) {
        auto r = MSCAddress::parseIDs(c.text);
        EXPECT_FALSE(r.ok()) << c.text;
        EXPECT_FALSE(r.ids.has_value()) << c.text;
        EXPECT_EQ(r.error, (IDListError{c.item, IDRange{0, 127}})) << c.text;
    }
    EXPECT_EQ((IDListError{"abc", IDRange{}}).message(),
              "\u201C" "abc\u201D is not a device ID \u2014 use numbers 0\u2013127, commas and ranges like 112-114");
}

TEST(MSCAddress, RangesNeverReachBeyondSevenBits) {
    // A caller's range is kept inside 0–127: 200 is refused, not wrapped to 72.
    auto r = MSCAddress::parseIDs("200", IDRange{0, 255});
    ASSERT_FALSE(r.ok());
    // The error carries the range actually applied, 0 to 127, and not the 0 to 255 that was asked
    // for, so the message shows the limits the user must meet.
    EXPECT_EQ(r.error->range, (IDRange{0, 127}));
    EXPECT_EQ(r.error->message(),
              "\u201C" "200\u201D is not a device ID \u2014 use numbers 0\u2013127, commas and ranges like 112-114");
    // A range narrower than seven bits is applied as given, with both ends included: 20 is refused
    // and 16 is accepted.
    auto narrow = MSCAddress::parseIDs("1, 20", IDRange{1, 16});
    ASSERT_FALSE(narrow.ok());
    EXPECT_EQ(narrow.error, (IDListError{"20", IDRange{1, 16}}));
    EXPECT_EQ(MSCAddress::parseIDs("16", IDRange{1, 16}).ids, (IDList{16}));
}

// Values are sorted and made unique before runs are formed, so 5, 4, 5, 3 becomes "3-5". A run
// needs at least three neighbours, which is why 4 and 5 stay separate. Values outside 0 to 127 are
// written singly and never join a run: -2 and -1 stand apart from "0-2".
TEST(MSCAddress, WritesListsAsRunsThatReadBack) {
    struct Case { std::optional<IDList> ids; const char* text; };
    const Case cases[] = {
        {IDList{1, 2, 3, 5, 7, 8}, "1-3, 5, 7, 8"},
        {IDList{112, 113, 114}, "112-114"},
        {IDList{4, 5}, "4, 5"},
        {IDList{5, 4, 5, 3}, "3-5"},
        {IDList{0, 127}, "0, 127"},
        {IDList{}, ""},
        {std::nullopt, ""},
        {IDList{-2, -1, 0, 1, 2, 200}, "-2, -1, 0-2, 200"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MSCAddress::idsText(c.ids), c.text);
        // Only these lists can be read back: the parser refuses values such as -2 or 200, and an
        // empty list writes blank text, which reads as no list.
        bool inRange = c.ids && !c.ids->empty() &&
                       std::all_of(c.ids->begin(), c.ids->end(), [](int v) { return v >= 0 && v <= 127; });
        if (inRange) {
            // The parser returns its IDs sorted and unique, so the input needs the same treatment
            // before the two can be compared.
            IDList sorted = *c.ids;
            std::sort(sorted.begin(), sorted.end());
            sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
            EXPECT_EQ(MSCAddress::parseIDs(c.text).ids, sorted) << c.text;
        }
    }
}

// No list accepts every value and an empty list accepts none; swapping the two would turn "any"
// into "nothing".
TEST(MSCAddress, AcceptsExactlyTheListedValues) {
    struct Case { std::optional<IDList> list; int value; bool accepted; };
    const Case cases[] = {
        {std::nullopt, 127, true}, {std::nullopt, 0, true},
        {IDList{1}, 127, false}, {IDList{1}, 1, true}, {IDList{1, 127}, 127, true},
        {IDList{}, 0, false}, {IDList{}, 127, false},
    };
    for (const auto& c : cases) EXPECT_EQ(MSCAddress::accepts(c.list, c.value), c.accepted);
    // 257 cut down to a byte would be 1 and match, so the comparison has to use the whole number.
    EXPECT_FALSE(MSCAddress::accepts(IDList{1}, 1 + 256));
}

TEST(MSCAddress, CommandFormatTableAndTexts) {
    auto table = MSCAddress::formats();
    ASSERT_EQ(table.size(), 56u);
    EXPECT_EQ(table.front().code, 0x01);
    EXPECT_EQ(table.back().code, 0x7F);
    EXPECT_EQ(table[15].name, "Machinery (General)");
    struct Case { std::int64_t value; const char* text; };
    // The code is shown in upper-case hexadecimal with at least two digits: 257 is 0x101 and gives
    // "101", and -1 puts its sign before the padded digits as "-01". Numbers without a table entry
    // still get a text.
    const Case cases[] = {
        {1, "01 Lighting (General)"}, {7, "07 (undefined)"}, {127, "7F All-types"}, {0, "00 (undefined)"},
        {0x2A, "2A Barges"}, {0x58, "58 Cracked Haze"}, {0x64, "64 Smoke Pots"}, {0x18, "18 Equalizers"},
        {0x80, "80 (undefined)"}, {257, "101 (undefined)"}, {-1, "-01 (undefined)"},
    };
    for (const auto& c : cases) EXPECT_EQ(MSCAddress::formatText(c.value), c.text) << c.value;
}

TEST(MSCCueList, MatchesByExactText) {
    using S = std::optional<std::string>;
    struct Case { S want; S got; bool match; };
    // An absent wanted list matches anything, but a wanted "1" does not match a message without a
    // list. The comparison is not numeric, so "2" and "02" differ.
    const Case cases[] = {
        {std::nullopt, std::nullopt, true}, {std::nullopt, "1", true}, {"1", std::nullopt, false},
        {"1", "1", true}, {"2", "02", false}, {"", "", true},
    };
    for (const auto& c : cases) EXPECT_EQ(MSCCueList::matches(c.want, c.got), c.match);
}
