// Triggers: summaries, alias names, retargeting and the JSON form.
#include "model/EosCueText.h"
#include "model/JsonCodec.h"
#include "model/Trigger.h"

#include <gtest/gtest.h>

#include <limits>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace trigger_test {

using namespace trigger;
using jsonio::decodeText;
using jsonio::encodeText;
using jsonio::Style;

// The comparison is exact, so separators and number forms count as much as words. A device that is
// present but empty still prints its lead-in for MscExact ("MSC GO 1 from "), while an Eos cue
// with an empty device prints no "from" at all.
TEST(Trigger, Summaries) {
    struct Case { Trigger t; const char* text; };
    // Several rows pin what an unset optional means. A VideohubRoute without an input reads
    // "(any)", and one whose external flag is unset reads "external" just as if it were true;
    // false alone drops the word. A GpioInput without a state reads "closed". DMX levels show a
    // percentage beside the raw value: 128 of 255 is about 50.2 and prints as 50%. The Eos row
    // gives its bounds as 5 and 1.5 and expects the smaller first.
    const Case cases[] = {
        {MscExact{"12", "Desk", "3", 1}, "MSC GO 12 \u00B7 list 3 \u00B7 dev 1 from Desk"},
        {MscExact{"5.5", {}, {}, {}}, "MSC GO 5.5"},
        {MscExact{"1", "", {}, {}}, "MSC GO 1 from "},
        {MscRange{1, 2.5, true, {}, {}, {}}, "MSC in [1\u20262.5] \u00B7 every"},
        {MscRange{5, 5, false, "Desk", "2", 3}, "MSC in [5\u20265] \u00B7 list 2 \u00B7 dev 3 from Desk"},
        {MscRange{0.1, 1e20, {}, {}, {}, {}}, "MSC in [0.1\u20261e+20]"},
        {MscRange{-std::numeric_limits<double>::infinity(), std::nan(""), {}, {}, {}, {}}, "MSC in [-inf\u2026nan]"},
        {MidiNote{60, {}, {}}, "note 60"},
        {MidiNote{60, 2, "Keys"}, "note 60 ch 2 from Keys"},
        {MidiProgram{5, 1, {}}, "PC 5 ch 1"},
        {MidiCC{7, 127, 16, {}}, "CC 7=127 ch 16"},
        {MidiCC{7, {}, {}, "Desk"}, "CC 7 from Desk"},
        {OscAddress{"/go"}, "OSC /go"},
        {VideohubRoute{3, {}, {}, {}}, "VH out 3 (any) \u00B7 external"},
        {VideohubRoute{3, 2, false, "Hub"}, "VH Hub out 3 \u2190 in 2"},
        {VideohubRoute{3, 2, true, {}}, "VH out 3 \u2190 in 2 \u00B7 external"},
        {DmxLevel{"house", 12, 128, 255}, "DMX house ch12 \u2208 50\u2013100% (128\u2026255)"},
        {DmxLevel{"house", 12, 128, {}}, "DMX house ch12 \u2208 50% (128)"},
        {trigger::EosCue{2, 5, 1.5, ""}, "Eos cues 2/1.5\u20135"},
        {trigger::EosCue{{}, {}, 7, "Main"}, "Eos any cue from Main"},
        {GpioInput{3, {}, {}}, "GPIO in 3 closed"},
        {GpioInput{3, false, "Box"}, "GPIO Box in 3 open"},
        {Manual{}, "manual only"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.t.summary(), c.text);
    // These pieces bring their own leading separator and an absent one adds no text, which is how
    // "MSC GO 5.5" ends without a stray dot.
    EXPECT_EQ(Trigger::from(std::nullopt), "");
    EXPECT_EQ(Trigger::list("A"), " \u00B7 list A");
    // A negative device number is printed as it is; the helper does no range check.
    EXPECT_EQ(Trigger::dev(-1), " \u00B7 dev -1");
}

TEST(Trigger, EosCueTexts) {
    using O = std::optional<double>;
    using L = std::optional<std::int64_t>;
    using S = std::optional<std::string>;
    struct Case { L list; O lo; O hi; S device; const char* text; };
    // Without a lower bound the cue counts as any cue, even when an upper bound is given, as in
    // the list 4 row where 9 is dropped. A missing list is spelled out as "any list" once a cue is
    // named. Whole numbers lose their decimals below 1e9: 999999999 stays bare, 1e9 becomes
    // 1000000000.0, and 1e16 turns to exponent form.
    const Case cases[] = {
        {{}, {}, {}, {}, "Eos any cue"},
        {4, {}, 9, {}, "Eos any cue in list 4"},
        {2, 5, 1.5, {}, "Eos cues 2/1.5\u20135"},
        {{}, 1, 3, {}, "Eos cues 1\u20133 \u00B7 any list"},
        {2, 5, {}, "Desk", "Eos cue 2/5 from Desk"},
        {{}, 12.25, {}, "", "Eos cue 12.25 \u00B7 any list"},
        {1, 1e9, {}, {}, "Eos cue 1/1000000000.0"},
        {1, 1e16, {}, {}, "Eos cue 1/1e+16"},
        {1, 999999999, {}, {}, "Eos cue 1/999999999"},
    };
    // The leading colons are needed: the using-directive also makes trigger::EosCue visible here,
    // so the bare name would be ambiguous.
    for (const auto& c : cases) EXPECT_EQ(::EosCue::summary(c.list, c.lo, c.hi, c.device), c.text);
}

// Retargeting swaps the device name and must leave the other fields alone, which comparing whole
// triggers checks. A trigger without a device still gains one: MidiNote{60, 1} has no alias, yet
// becomes a note from "B". For DmxLevel the slot plays the part of the alias, and OscAddress and
// Manual have nothing to swap, so they come back unchanged.
TEST(Trigger, AliasNameAndRetargeted) {
    struct Case { Trigger t; std::optional<std::string> alias; Trigger retargeted; };
    const Case cases[] = {
        {MidiNote{60, 1, {}}, std::nullopt, MidiNote{60, 1, "B"}},
        {MscExact{"1", "A", "2", 3}, "A", MscExact{"1", "B", "2", 3}},
        {MscRange{1, 2, true, "A", {}, {}}, "A", MscRange{1, 2, true, "B", {}, {}}},
        {MidiProgram{1, {}, "A"}, "A", MidiProgram{1, {}, "B"}},
        {MidiCC{1, 2, 3, {}}, std::nullopt, MidiCC{1, 2, 3, "B"}},
        {VideohubRoute{1, 2, false, "A"}, "A", VideohubRoute{1, 2, false, "B"}},
        {DmxLevel{"house", 1, 2, 3}, "house", DmxLevel{"B", 1, 2, 3}},
        {trigger::EosCue{1, 2, {}, {}}, std::nullopt, trigger::EosCue{1, 2, {}, "B"}},
        {GpioInput{1, true, "A"}, "A", GpioInput{1, true, "B"}},
        {OscAddress{"/go"}, std::nullopt, OscAddress{"/go"}},
        {Manual{}, std::nullopt, Manual{}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.t.aliasName(), c.alias) << c.t.summary();
        EXPECT_EQ(c.t.retargeted("B"), c.retargeted) << c.t.summary();
    }
}

// The JSON form is an object whose one recognised key names the kind of trigger. Reading is looser
// than writing: the unknown key "comment" is skipped, null counts as absent, and 1.0 is accepted
// for the whole number deviceID and written back as 1.
TEST(Trigger, ReadsAndWritesItsJsonForm) {
    struct Case { const char* text; Trigger t; const char* written; };
    // The written text has sorted keys, leaves out unset optionals, escapes the slash, and keeps a
    // decimal on floating values, so lo given as 1 comes back as 1.0. An optional false is kept,
    // since it differs from unset.
    const Case cases[] = {
        {R"({"manual": {}})", Manual{}, R"({"manual":{}})"},
        {R"({"midiNote": {"note": 60, "channel": null}})", MidiNote{60, {}, {}}, R"({"midiNote":{"note":60}})"},
        {R"({"oscAddress": {"address": "/go"}, "comment": 1})", OscAddress{"/go"},
         R"({"oscAddress":{"address":"\/go"}})"},
        {R"({"mscRange": {"lo": 1, "hi": 2.5, "every": true}})", MscRange{1, 2.5, true, {}, {}, {}},
         R"({"mscRange":{"every":true,"hi":2.5,"lo":1.0}})"},
        {R"({"mscExact": {"number": "12", "deviceID": 1.0, "list": "3", "device": "Desk"}})",
         MscExact{"12", "Desk", "3", 1}, R"({"mscExact":{"device":"Desk","deviceID":1,"list":"3","number":"12"}})"},
        {R"({"eosCue": {}})", trigger::EosCue{}, R"({"eosCue":{}})"},
        {R"({"dmxLevel": {"slot": "house", "channel": 12, "lo": 128}})", DmxLevel{"house", 12, 128, {}},
         R"({"dmxLevel":{"channel":12,"lo":128,"slot":"house"}})"},
        {R"({"videohubRoute": {"output": 3, "externalOnly": false}})", VideohubRoute{3, {}, false, {}},
         R"({"videohubRoute":{"externalOnly":false,"output":3}})"},
    };
    for (const auto& c : cases) {
        auto r = decodeText<Trigger>(c.text);
        // This must be an ASSERT, because the lines below dereference the value; a failed row
        // therefore ends the test and the later rows do not run.
        ASSERT_TRUE(r.ok()) << c.text << ": " << r.error.description();
        EXPECT_EQ(*r.value, c.t) << c.text;
        EXPECT_EQ(encodeText(*r.value, Style::compact).text, c.written);
    }
}

TEST(Trigger, MalformedTriggersFailWithTheirPath) {
    struct Case { const char* text; const char* path; const char* message; };
    // Only recognised keys are counted. "manual" with "mscExact" makes two and "mscGo" alone makes
    // none, and both give the same message at the root, whose path is empty. Errors further in
    // carry a dotted path to the field. Channel 1.5 is refused as not whole, whereas the 1.0 above
    // passed.
    const Case cases[] = {
        {R"({"manual": {}, "mscGo": {}, "mscExact": {"number": "1"}})", "",
         "Invalid number of keys found, expected one."},
        {R"({"oscAddress": {"address": "/go"}, "manual": {}})", "", "Invalid number of keys found, expected one."},
        {R"({"mscGo": {"cue": "1"}})", "", "Invalid number of keys found, expected one."},
        {R"({"dmxLevel": {"slot": "house", "channel": 12}})", "dmxLevel.lo", "required value is missing"},
        {R"({"midiNote": {"note": "60"}})", "midiNote.note", "expected a whole number, found text"},
        {R"({"midiNote": {}})", "midiNote.note", "required value is missing"},
        {R"({"midiNote": {"note": 60, "channel": 1.5}})", "midiNote.channel", "1.5 is not a whole number"},
        {R"({"mscRange": {"lo": "1", "hi": 2}})", "mscRange.lo", "expected a number, found text"},
        {R"({"gpioInput": {"input": 1, "closed": "yes"}})", "gpioInput.closed", "expected true or false, found text"},
        {R"({"manual": []})", "manual", "expected an object, found a list"},
        {R"("manual")", "", "expected an object, found text"},
    };
    for (const auto& c : cases) {
        auto r = decodeText<Trigger>(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error.path, c.path) << c.text;
        EXPECT_EQ(r.error.message, c.message) << c.text;
    }
}

}  // namespace trigger_test
