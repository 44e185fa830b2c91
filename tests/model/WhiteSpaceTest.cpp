// Trimming typed names: Unicode blanks and breaks at the ends go, and bytes
// that are not well-formed UTF-8 stay as they are, even when they spell a
// blank in a form a decoder must refuse.
#include "model/WhiteSpace.h"

#include <gtest/gtest.h>

#include <string>

TEST(WhiteSpace, TrimsBlanksAndBreaksButKeepsMalformedBytes) {
    struct Case {
        std::string in, trimmed, trimmedBlanks;
    };
    const Case cases[] = {
        {" \tdesk\xC2\xA0", "desk", "desk"},  // tab, space, no-break space
        {"\xE3\x80\x80"
         "desk\xE2\x80\x89",
         "desk", "desk"},                      // ideographic, thin space
        {"\ndesk\r\n", "desk", "\ndesk\r\n"},  // breaks are not blanks
        {"\xE2\x80\xA8"
         "desk",
         "desk",
         "\xE2\x80\xA8"
         "desk"},  // line separator
        {"\xC0\xA0"
         "desk",
         "\xC0\xA0"
         "desk",
         "\xC0\xA0"
         "desk"},                                                      // over-long space
        {"desk\xE0\x82\xA0", "desk\xE0\x82\xA0", "desk\xE0\x82\xA0"},  // over-long no-break space
        {"\xC1\x89"
         "desk",
         "\xC1\x89"
         "desk",
         "\xC1\x89"
         "desk"},                              // over-long tab
        {"desk\xC2", "desk\xC2", "desk\xC2"},  // cut short
        {"\xED\xA0\x80"
         "desk",
         "\xED\xA0\x80"
         "desk",
         "\xED\xA0\x80"
         "desk"},  // surrogate
        {" \t ", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(WhiteSpace::trimmed(c.in)), c.trimmed) << c.in;
        EXPECT_EQ(std::string(WhiteSpace::trimmedBlanks(c.in)), c.trimmedBlanks) << c.in;
    }
}
