// Actions: summaries, the MSC and alias queries, and the JSON form.
#include "model/Action.h"
#include "model/DeckRecordText.h"
#include "model/JsonCodec.h"

#include <gtest/gtest.h>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace action_test {

using namespace action;
using jsonio::decodeText;
using jsonio::encodeText;
using jsonio::Style;

// The summary is the display form and differs from the editable text of ActionDSL, for instance in
// its arrow and units. As there, a device that is set but empty still prints the arrow, while an
// unset one prints nothing.
TEST(Action, Summaries) {
    struct Case { Action a; const char* text; };
    // Most rows fill the fields by position, so reordering the members of an action can silently
    // change what a row means. In the HyperDeck rows the prefix counts only when the clip-name
    // flag is true: "Show A" with false is not shown. The prefix "***" cleans to nothing, which
    // leaves "<date>_<time>" without a leading underscore.
    const Case cases[] = {
        {OscSend{"A", "/go", {}}, "osc A /go"},
        {OscSend{"A", "/go", {OSCArg(std::int32_t{1}), OSCArg(0.5f), OSCArg(std::string("x y")), OSCArg(std::string("12"))}},
         "osc A /go 1 0.5 \"x y\" \"12\""},
        {MscGo{"12.5", {}}, "msc GO 12.5"},
        {MscGo{"12", ""}, "msc GO 12 \u2192 "},
        {MscGoList{"3", "2", "Desk"}, "msc GO 3 list 2 \u2192 Desk"},
        {MscCommand{"ALL_OFF", {}}, "msc ALL_OFF"},
        {MscFire{7, "Desk"}, "msc FIRE 7 \u2192 Desk"},
        {MidiNoteOut{60, 100, 1, {}}, "note 60 vel 100 ch 1"},
        {MidiNoteOn{60, 100, 1, "K"}, "note-on 60 vel 100 ch 1 \u2192 K"},
        {MidiNoteOff{60, 16, {}}, "note-off 60 ch 16"},
        {MidiCCOut{7, 127, 1, "Desk"}, "cc 7 = 127 ch 1 \u2192 Desk"},
        {MidiPCOut{128, 2, {}}, "pc 128 ch 2"},
        {MidiATOut{60, 5, 3, {}}, "at 60 = 5 ch 3"},
        {DmxSet{"house", 12, 128}, "DMX house ch12 = 50% (128)"},
        {DmxSet{"house", 1, 300}, "DMX house ch1 = 100% (300)"},
        {VideohubRoute{3, 2, {}}, "vh out 3 \u2190 in 2"},
        {VideohubRoute{3, 2, "Hub"}, "vh out 3 \u2190 in 2 \u2192 Hub"},
        {HyperDeck{"Deck", "goto", 4, {}, {}, {}}, "hyperdeck goto 4 \u2192 Deck"},
        {HyperDeck{"Deck", "record", {}, {}, true, {}}, "hyperdeck record \u00B7 clip <date>_<time> \u2192 Deck"},
        {HyperDeck{"Deck", "record", {}, true, true, "***"},
         "hyperdeck record \u00B7 timecode = time of day \u00B7 clip <date>_<time> \u2192 Deck"},
        {HyperDeck{"Deck", "stop", {}, true, false, "Show A"}, "hyperdeck stop \u00B7 timecode = time of day \u2192 Deck"},
        {HyperDeck{"Deck", "record", {}, false, true, "Show A"}, "hyperdeck record \u00B7 clip Show_A_<date>_<time> \u2192 Deck"},
        {Ptz{"Cam", "recall", 3}, "ptz recall 3 \u2192 Cam"},
        {Ptz{"Cam", "home", {}}, "ptz home \u2192 Cam"},
        {Wait{250}, "wait 250 ms"},
        {LogMessage{"say \"hi\""}, "log \u201Csay \"hi\"\u201D"},
        {GalaxyControl{"Gal", "/processing/input/1/mute", "true"}, "gal Gal /processing/input/1/mute = true"},
        {GalaxyRecall{"Gal", 4, {}}, "gal Gal recall 4"},
        {GalaxyRecall{"Gal", 4, 9}, "gal Gal recall 4 excl 9"},
        {GpioRelay{"Box", 2, "pulse", {}}, "gpio relay 2 pulse 500 ms \u2192 Box"},
        {GpioRelay{"Box", 2, "pulse", 800}, "gpio relay 2 pulse 800 ms \u2192 Box"},
        {GpioRelay{"Box", 2, "on", 800}, "gpio relay 2 on \u2192 Box"},
        {GpioRelay{"Box", 2, "Pulse", {}}, "gpio relay 2 Pulse \u2192 Box"},
        {Helo{"H", "stop recording"}, "helo stop recording \u2192 H"},
        {Wait{-5}, "wait -5 ms"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.a.summary(), c.text);
}

// Accented and full-width letters are folded to ASCII, and characters with no such form are
// dropped. A run of blanks, tabs, slashes and underscores becomes one underscore. Dots and hyphens
// are kept inside the text, as in "Creme.brulee-1", but separators are trimmed from the ends, so
// "__--..x" leaves "x".
TEST(Action, HyperDeckClipPrefixIsCleaned) {
    struct Case { std::string raw; std::string clean; };
    // These two lengths probe the limit of 40 characters. Sixty letters are cut to 40. With 39
    // letters before " -abc", the cut would leave an underscore as the fortieth character, so the
    // end has to be trimmed after cutting as well, and 39 letters remain.
    const std::string sixty(60, 'a'), thirtyNine(39, 'b');
    const Case cases[] = {
        {"  Caf\u00E9  Noir / Set 2 ", "Cafe_Noir_Set_2"},
        {"__--..x", "x"},
        {"\u65E5\u672C", ""},
        {"***", ""},
        {"\uFF33\uFF48\uFF4F\uFF57\u3000\uFF21", "Show_A"},
        {"a\t_ b", "a_b"},
        {"Cr\u00E8me.br\u00FBl\u00E9e-1", "Creme.brulee-1"},
        {sixty, sixty.substr(0, 40)},
        {thirtyNine + " -abc", thirtyNine},
    };
    for (const auto& c : cases) EXPECT_EQ(DeckRecord::sanitizePrefix(c.raw), c.clean) << c.raw;
    // A prefix alone adds nothing when both flags are off. With both on, the timecode part comes
    // before the clip part, and each part brings its own leading separator, so the text can be
    // appended straight after a command.
    EXPECT_EQ(DeckRecord::optionsText(false, false, "x"), "");
    EXPECT_EQ(DeckRecord::optionsText(true, true, "Show A"),
              " \u00B7 timecode = time of day \u00B7 clip Show_A_<date>_<time>");
}

// Retargeting also fills in a device that was unset: MscGo "1" without a device becomes MscGo "1"
// on "B". Wait and LogMessage have no such field and come back unchanged.
TEST(Action, QueriesForMSCAndAliases) {
    // The alias is optional so that a row can tell "no name" from "an empty name". The MscGo with
    // an empty device expects "", not nullopt.
    struct Case { Action a; bool msc; std::optional<std::string> alias; Action retargeted; };
    const Case cases[] = {
        {OscSend{"A", "/go", {}}, false, "A", OscSend{"B", "/go", {}}},
        {MscGo{"1", {}}, true, std::nullopt, MscGo{"1", "B"}},
        {MscGoList{"1", "2", "A"}, true, "A", MscGoList{"1", "2", "B"}},
        {MscCommand{"STOP", {}}, true, std::nullopt, MscCommand{"STOP", "B"}},
        {MscFire{3, {}}, true, std::nullopt, MscFire{3, "B"}},
        {MscGo{"12", ""}, true, "", MscGo{"12", "B"}},
        {MidiNoteOut{1, 2, 3, {}}, false, std::nullopt, MidiNoteOut{1, 2, 3, "B"}},
        {MidiNoteOn{1, 2, 3, "A"}, false, "A", MidiNoteOn{1, 2, 3, "B"}},
        {MidiNoteOff{1, 3, {}}, false, std::nullopt, MidiNoteOff{1, 3, "B"}},
        {MidiCCOut{1, 2, 3, {}}, false, std::nullopt, MidiCCOut{1, 2, 3, "B"}},
        {MidiPCOut{1, 3, {}}, false, std::nullopt, MidiPCOut{1, 3, "B"}},
        {MidiATOut{1, 2, 3, {}}, false, std::nullopt, MidiATOut{1, 2, 3, "B"}},
        {DmxSet{"A", 1, 2}, false, "A", DmxSet{"B", 1, 2}},
        {VideohubRoute{1, 2, {}}, false, std::nullopt, VideohubRoute{1, 2, "B"}},
        {HyperDeck{"A", "play", {}, {}, {}, {}}, false, "A", HyperDeck{"B", "play", {}, {}, {}, {}}},
        {Ptz{"A", "home", {}}, false, "A", Ptz{"B", "home", {}}},
        {Wait{5}, false, std::nullopt, Wait{5}},
        {LogMessage{"x"}, false, std::nullopt, LogMessage{"x"}},
        {GalaxyControl{"A", "/p", "v"}, false, "A", GalaxyControl{"B", "/p", "v"}},
        {GalaxyRecall{"A", 1, {}}, false, "A", GalaxyRecall{"B", 1, {}}},
        {GpioRelay{"A", 1, "on", {}}, false, "A", GpioRelay{"B", 1, "on", {}}},
        {Helo{"A", "stream"}, false, "A", Helo{"B", "stream"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.isMSC(), c.msc) << c.a.summary();
        EXPECT_EQ(c.a.aliasName(), c.alias) << c.a.summary();
        // Comparing whole actions also shows that the other fields, such as notes, channels and
        // commands, came through the change of name intact.
        EXPECT_EQ(c.a.retargeted("B"), c.retargeted) << c.a.summary();
    }
    // An unset device and an empty one are different values. If they compared equal, the rows
    // above could not tell whether a query or a copy had mixed them up.
    EXPECT_NE(Action(MscGo{"1", {}}), Action(MscGo{"1", ""}));
}

// Each text is decoded, compared with the expected action and written out again. The output
// follows its own form: keys in alphabetical order, slashes written as "\/", no spaces in compact
// style, and unset optional fields left out.
TEST(Action, ReadsAndWritesItsJsonForm) {
    // The written form is kept apart from the input because the two need not match: an input with
    // "device": null gives the same action, and the same output, as one without the key.
    struct Case { const char* text; Action a; const char* written; };
    // Decoding does not tidy values: a DMX value of 300 and the prefix "a/b" are kept as given,
    // since limiting and cleaning belong to the display. The float 0.1 must be written as 0.1, not
    // with the extra digits it would show when widened to a double.
    const Case cases[] = {
        {R"({"wait": {"ms": 250}})", Wait{250}, R"({"wait":{"ms":250}})"},
        {R"({"mscGo": {"cue": "12.5"}})", MscGo{"12.5", {}}, R"({"mscGo":{"cue":"12.5"}})"},
        {R"({"mscGo": {"cue": "12.5", "device": null}})", MscGo{"12.5", {}}, R"({"mscGo":{"cue":"12.5"}})"},
        {R"({"oscSend": {"dest": "A", "address": "/go", "args": []}})", OscSend{"A", "/go", {}},
         R"({"oscSend":{"address":"\/go","args":[],"dest":"A"}})"},
        {R"({"oscSend": {"dest": "A", "address": "/go", "args": [{"float": {"_0": 0.1}}, {"string": {"_0": "s"}}]}})",
         OscSend{"A", "/go", {OSCArg(0.1f), OSCArg(std::string("s"))}},
         R"({"oscSend":{"address":"\/go","args":[{"float":{"_0":0.1}},{"string":{"_0":"s"}}],"dest":"A"}})"},
        {R"({"midiCCOut": {"cc": 7, "value": 127, "channel": 1, "device": "Desk"}})", MidiCCOut{7, 127, 1, "Desk"},
         R"({"midiCCOut":{"cc":7,"channel":1,"device":"Desk","value":127}})"},
        {R"({"hyperDeck": {"device": "D", "cmd": "record", "nameClip": true, "namePrefix": "a/b"}})",
         HyperDeck{"D", "record", {}, {}, true, "a/b"},
         R"({"hyperDeck":{"cmd":"record","device":"D","nameClip":true,"namePrefix":"a\/b"}})"},
        {R"({"dmxSet": {"slot": "s", "channel": 1, "value": 300}})", DmxSet{"s", 1, 300},
         R"({"dmxSet":{"channel":1,"slot":"s","value":300}})"},
    };
    for (const auto& c : cases) {
        auto r = decodeText<Action>(c.text);
        // The test has to stop on a failed decode, because the next lines dereference the value.
        ASSERT_TRUE(r.ok()) << c.text << ": " << r.error.description();
        EXPECT_EQ(*r.value, c.a) << c.text;
        // The decoded value is encoded, not the expected one from the table, so this covers the
        // complete trip from text to text.
        EXPECT_EQ(encodeText(*r.value, Style::compact).text, c.written);
    }
}

// The path joins keys with dots and gives array positions in brackets, counted from zero. In the
// oscSend row with two integers the first is valid, so the error has to name args[1]. A fault in
// the outermost object has an empty path.
TEST(Action, MalformedActionsFailWithTheirPath) {
    struct Case { const char* text; const char* path; const char* message; };
    // Numbers are not bent to fit: 1.5 is not rounded, 1e19 lies beyond the 64-bit limit of about
    // 9.22e18, and the text "500" is not converted, even for a field that may be absent. An action
    // needs exactly one recognised key, so the unknown "manual" gives the same message as two
    // valid keys.
    const Case cases[] = {
        {R"({"midiNoteOn": {"note": 60, "channel": 1}})", "midiNoteOn.velocity", "required value is missing"},
        {R"({"midiNoteOn": {"note": 60, "velocity": 1.5, "channel": 1}})", "midiNoteOn.velocity",
         "1.5 is not a whole number"},
        {R"({"oscSend": {"dest": "A", "address": "/go"}})", "oscSend.args", "required value is missing"},
        {R"({"oscSend": {"dest": "A", "address": "/go", "args": [{"int": {"_0": 1}}, {"int": {"_0": 1.5}}]}})",
         "oscSend.args[1].int._0", "1.5 is not a whole number"},
        {R"({"wait": {"ms": 1e19}})", "wait.ms", "1e+19 is out of range (-9223372036854775808 to 9223372036854775807)"},
        {R"({"wait": {"ms": 250}, "logMessage": {"text": "x"}})", "", "Invalid number of keys found, expected one."},
        {R"({"manual": {}})", "", "Invalid number of keys found, expected one."},
        {R"({"gpioRelay": {"device": "B", "relay": 1, "cmd": "pulse", "ms": "500"}})", "gpioRelay.ms",
         "expected a whole number, found text"},
    };
    for (const auto& c : cases) {
        auto r = decodeText<Action>(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        // Path and message are checked separately, so a failure shows whether the place or the
        // reason is wrong.
        EXPECT_EQ(r.error.path, c.path) << c.text;
        EXPECT_EQ(r.error.message, c.message) << c.text;
    }
}

}  // namespace action_test
