// A device's own words as a row shows them: escaped, repaired, cut.
#include "net/DeviceText.h"

#include <gtest/gtest.h>

TEST(DeviceText, ControlBytesAreEscapedBadBytesReplacedAndLongTextCut) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string shown;
    };
    const std::vector<Case> cases{
        {"200 ok", 120, "200 ok"},
        {std::string("a\0b\r\n\t\x7f", 7), 120, "a\\x00b\\r\\n\\t\\x7F"},
        {"bad \xff\xfe end", 120, "bad \xEF\xBF\xBD\xEF\xBF\xBD end"},
        {"abcdef", 6, "abcdef"},
        {"abcdefg", 6, "abcdef\u2026"},
        {"\u00e9\u00e9\u00e9\u00e9", 3, "\u00e9\u00e9\u00e9\u2026"},   // characters, not bytes
        {"e\u0301e\u0301e\u0301", 2, "e\u0301e\u0301\u2026"},          // a letter and its accent stay together
        {"\x01\x02\x03", 5, "\\x01\\\u2026"},                           // escapes count as the characters they show
        {std::string(300000, 'A'), 120, std::string(120, 'A') + "\u2026"},
        {std::string(1000, '\xe2') , 4, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\u2026"},
    };
    for (const auto& c : cases) EXPECT_EQ(DeviceText::shown(c.text, c.limit), c.shown) << c.text.substr(0, 40);
}
