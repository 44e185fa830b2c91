// Wire text with bad UTF-8 is shown with U+FFFD, one per ill-formed part.
#include "net/Utf8Repair.h"

#include <gtest/gtest.h>

TEST(Utf8Repair, ReplacesEachMaximalIllFormedPart) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"plain /cue/go", "plain /cue/go"},
        {"h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x8E\xAD", "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x8E\xAD"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"\xFF", fffd},
        {"a\xC3", "a" + fffd},                       // cut short at the end
        {"\xE2\x82" "A", fffd + "A"},                // one replacement for a cut sequence
        {"\xC0\xAF", fffd + fffd},                   // overlong lead byte
        {"\xE0\x80\xAF", fffd + fffd + fffd},        // overlong three-byte form
        {"\xED\xA0\x80", fffd + fffd + fffd},        // surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
        {"\x80\x80", fffd + fffd},                   // stray continuation bytes
        {"\xF0\x9F\x8E", fffd},
        {"ok\xF0\x9F\x8E" "ok", "ok" + fffd + "ok"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8::repaired(c.in), c.out) << c.in;
}
