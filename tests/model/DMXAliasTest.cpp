// DMX aliases: JSON form and the defaults of the lenient reader.
#include "model/DMXAlias.h"
#include "model/JsonCodec.h"

#include <gtest/gtest.h>

using jsonio::decodeText;
using jsonio::encodeText;
using jsonio::Style;

// Checks how a DMX alias is read leniently and written back. Absent or null keys take their
// defaults, while a value of the wrong type fails the whole read. The first test compares both the
// decoded object and the text written from it; the second checks that the error names the
// offending key.
TEST(DMXAlias, MissingKeysReadAsUniverseOneOnSACNWithoutPriority) {
    struct Case { const char* text; DMXAlias want; const char* written; };
    // Universe 0 is a real value and is not replaced by the default 1. Any text is accepted as
    // net, as "kinet" shows. Priority is written only when set, and the unknown "pin" is dropped.
    const Case cases[] = {
        {"{}", DMXAlias{}, R"({"name":"","net":"sacn","universe":1})"},
        {R"({"name": "FOH", "priority": null, "pin": "eth0"})", DMXAlias{"FOH", "sacn", 1, std::nullopt},
         R"({"name":"FOH","net":"sacn","universe":1})"},
        {R"({"name": "Stage", "net": "artnet", "universe": 0, "priority": 150})", DMXAlias{"Stage", "artnet", 0, 150},
         R"({"name":"Stage","net":"artnet","priority":150,"universe":0})"},
        {R"({"name": "Old", "net": "kinet", "universe": 63999})", DMXAlias{"Old", "kinet", 63999, std::nullopt},
         R"({"name":"Old","net":"kinet","universe":63999})"},
    };
    for (const auto& c : cases) {
        auto r = decodeText<DMXAlias>(c.text);
        ASSERT_TRUE(r.ok()) << c.text << " " << r.error.description();
        EXPECT_EQ(*r.value, c.want) << c.text;
        EXPECT_EQ(encodeText(*r.value, Style::compact).text, c.written);
    }
}

TEST(DMXAlias, WrongTypesFailTheRead) {
    struct Case { const char* text; const char* path; };
    // In the second row the null net passes as its default, so the error must name universe, whose
    // "1" is text.
    const Case cases[] = {
        {R"({"name": 1})", "name"},
        {R"({"net": null, "universe": "1"})", "universe"},
        {R"({"universe": 1.5})", "universe"},
        {R"({"net": true})", "net"},
        {R"({"priority": "high"})", "priority"},
    };
    for (const auto& c : cases) {
        auto r = decodeText<DMXAlias>(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error.path, c.path) << c.text;
    }
}
