// OSC destinations: JSON form, defaults and the port's range.
#include "model/JsonCodec.h"
#include "model/OSCDestination.h"

#include <gtest/gtest.h>

using jsonio::decodeText;
using jsonio::encodeText;
using jsonio::Style;

// Pins the JSON form of an OSC destination: missing keys read as defaults, while host, name and
// port are written even when empty or zero and interface only when set. A value of the wrong type
// or range fails the read, with the key as the error's path.
TEST(OSCDestination, EmptyObjectReadsAsDefaultsAndWritesThreeKeys) {
    auto r = decodeText<OSCDestination>("{}");
    ASSERT_TRUE(r.ok()) << r.error.description();
    EXPECT_EQ(*r.value, OSCDestination{});
    EXPECT_EQ(encodeText(*r.value, Style::compact).text, R"({"host":"","name":"","port":0})");
}

TEST(OSCDestination, RoundTripsItsInterfaceUnchanged) {
    const char* text = R"({"host":"10.0.0.5","interface":"en0","name":"QLab","port":53000})";
    auto r = decodeText<OSCDestination>(text);
    ASSERT_TRUE(r.ok()) << r.error.description();
    EXPECT_EQ(*r.value, (OSCDestination{"QLab", "10.0.0.5", 53000, "en0"}));
    // Comparing with the input works because that text is already in the writer's form, with
    // sorted keys and no spaces.
    EXPECT_EQ(encodeText(*r.value, Style::compact).text, text);
    EXPECT_NE(*r.value, (OSCDestination{"QLab", "10.0.0.5", 53000, std::nullopt}));
}

TEST(OSCDestination, PortMustFitSixteenBitsAndTypesMustMatch) {
    struct Case { const char* text; bool ok; const char* path; };
    // 65535 is the largest value of sixteen bits. 65536 and -1 must be refused, not wrapped round
    // to 0 and 65535, and the text "8000" is not converted.
    const Case cases[] = {
        {R"({"port": 65535})", true, ""},
        {R"({"port": 0})", true, ""},
        {R"({"port": 65536})", false, "port"},
        {R"({"port": -1})", false, "port"},
        {R"({"port": 8000.5})", false, "port"},
        {R"({"port": "8000"})", false, "port"},
        {R"({"host": 10})", false, "host"},
        {R"({"interface": false})", false, "interface"},
    };
    for (const auto& c : cases) {
        auto r = decodeText<OSCDestination>(c.text);
        EXPECT_EQ(r.ok(), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(r.error.path, c.path) << c.text;
        }
    }
}
