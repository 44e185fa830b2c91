// MIDI bindings: JSON form and the defaults of the lenient reader.
#include "model/JsonCodec.h"
#include "model/MIDIBinding.h"

#include <gtest/gtest.h>

using jsonio::decodeText;
using jsonio::encodeText;
using jsonio::Style;

TEST(MIDIBinding, EmptyObjectIsUnwiredWithBothSwitchesOff) {
    // The second text holds a null port and a key the reader does not know; both must end up the
    // same as an empty object.
    for (const char* text : {"{}", R"({"inPort": null, "channel": 3})"}) {
        auto r = decodeText<MIDIBinding>(text);
        ASSERT_TRUE(r.ok()) << text << " " << r.error.description();
        EXPECT_EQ(*r.value, MIDIBinding{}) << text;
        EXPECT_EQ(r.value->effInPort(), std::nullopt);
        EXPECT_EQ(encodeText(*r.value, Style::compact).text, R"({"rx":false,"tx":false})");
    }
}

TEST(MIDIBinding, RoundTripsAndTreatsAnEmptyInPortAsUnwired) {
    const char* text = R"({"inPort":"IAC Bus 1","outPort":"Desk Out","rx":true,"tx":true})";
    auto r = decodeText<MIDIBinding>(text);
    ASSERT_TRUE(r.ok()) << r.error.description();
    EXPECT_EQ(*r.value, (MIDIBinding{"IAC Bus 1", "Desk Out", true, true}));
    EXPECT_EQ(r.value->effInPort(), "IAC Bus 1");
    EXPECT_EQ(encodeText(*r.value, Style::compact).text, text);

    // The empty name stays in the stored field and is written back as it was. Only effInPort()
    // turns it into "no port", so callers should ask that method rather than test the field.
    auto empty = decodeText<MIDIBinding>(R"({"inPort":"","rx":true})");
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty.value->effInPort(), std::nullopt);
    EXPECT_EQ(encodeText(*empty.value, Style::compact).text, R"({"inPort":"","rx":true,"tx":false})");
}

// Both switches accept only JSON booleans, so neither "yes" nor 1 is converted. The last text has
// the wrong type at the top level.
TEST(MIDIBinding, WrongTypesFailTheRead) {
    for (const char* text : {R"({"rx": "yes"})", R"({"tx": 1})", R"({"inPort": 5})", R"({"outPort": []})", "[]"}) {
        EXPECT_FALSE(decodeText<MIDIBinding>(text).ok()) << text;
    }
}
