// Every refusal a row gives, exact and in the order its checks run: each
// case breaks more than one rule where it can, so the first rule must win.
#include "EditorFixtures.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>

using editortest::RowInput;

namespace {

struct MessageCase {
    // Filled by position: kind, pop-ups A to D, f1, f2, f3, dF. "@n" chooses an item by index, and
    // "@-1" leaves the pop-up without a choice.
    RowInput in;
    std::string message;
    // True runs the case in a show without any names, which is how the "none defined" messages are
    // reached.
    bool emptyShow = false;
};

// Built once and kept, because the list is walked again under the German locale.
const std::vector<MessageCase>& messageCases() {
    // The pairs show the order of the checks. GALAXY recall with 256 and 512 complains about the
    // missing GALAXY first, then about the snapshot, and about the mask only once the snapshot is
    // valid. Some inputs show how strictly a field is read: " 60" is no note because that field is
    // not trimmed, a blank CC value is refused although a blank velocity is not, "1e400" is too
    // large for a dB value, a digit from another script does not count as a digit, and 600001 ms
    // is one past ten minutes.
    static const std::vector<MessageCase> cases = {
        // the "＋ New…" guard comes before everything, for shown pop-ups only
        {{"Note on", "＋ New…", "", "", "", "x"}, "no alias selected — use ＋ New… to create one, or add it in Settings → Aliases"},
        {{"DMX set", "＋ New…", "", "", "", "", "0", "999"}, "no alias selected — use ＋ New… to create one, or add it in Settings → Aliases"},
        {{"(none)"}, "unknown action kind"},
        {{"OSC send", "", "", "", "", "go"}, "OSC: no destination — add one in Settings, or ＋ New… here", true},
        {{"OSC send", "Lights", "", "", "", " /go"}, "OSC: address must start with /"},
        {{"MSC GO", "", "", "", "", "12a"}, "MSC GO: cue must be digits/dots"},
        {{"MSC GO", "", "", "", "", "  "}, "MSC GO: cue must be digits/dots"},
        {{"MSC GO", "", "", "", "", "12", "A"}, "MSC GO: cue list must be digits/dots"},
        {{"MSC GO", "", "", "", "", "12", " 1 2 "}, "MSC GO: cue list must be digits/dots"},
        {{"MSC GO", "", "", "", "", "12", "١"}, "MSC GO: cue list must be digits/dots"},
        {{"MSC fire macro", "", "", "", "", "128"}, "MSC fire: macro 0–127"},
        {{"Note (on+off)", "", "", "", "", " 60"}, "Note (on+off): note 0–127"},
        {{"Note on", "", "", "", "", "128"}, "Note on: note 0–127"},
        {{"Note off", "", "", "", "", "-1"}, "Note off: note 0–127"},
        {{"CC", "", "", "", "", "7", ""}, "CC: number and value 0–127"},
        {{"CC", "", "", "", "", "128", "0"}, "CC: number and value 0–127"},
        {{"Program change", "Desk", "", "", "", "0"}, "PC: program 1–128 (this device counts from 1)"},
        {{"Program change", "(broadcast)", "", "", "", "128"}, "PC: program 0–127"},
        {{"Aftertouch", "", "", "", "", "200", "5"}, "Aftertouch: note and value 0–127"},
        {{"Aftertouch", "", "", "", "", "5", "-1"}, "Aftertouch: note and value 0–127"},
        {{"Videohub route"}, "Videohub route: no videohub defined (Settings → Aliases)", true},
        {{"Videohub route", "Hub", "@-1", "@2"}, "Videohub route: choose an output and an input"},
        {{"GALAXY mute", "", "", "", "", "99", "maybe"}, "GALAXY mute: no GALAXY defined (Settings)", true},
        {{"GALAXY mute", "Gal", "in", "", "", "9", "maybe"}, "GALAXY mute: input channel 1–8"},
        {{"GALAXY gain", "Gal", "out", "", "", "17", "x"}, "GALAXY gain: output channel 1–16"},
        {{"GALAXY mute", "Gal", "out", "", "", "16", "on "}, "GALAXY mute: on or off"},
        {{"GALAXY gain", "Gal", "out", "", "", "1", "nan"}, "GALAXY gain: dB value"},
        {{"GALAXY gain", "Gal", "out", "", "", "1", "0x1p3"}, "GALAXY gain: dB value"},
        {{"GALAXY gain", "Gal", "out", "", "", "1", "1e400"}, "GALAXY gain: dB value"},
        {{"GALAXY gain", "Gal", "out", "", "", "1", ""}, "GALAXY gain: dB value"},
        {{"GALAXY recall", "", "", "", "", "256", "512"}, "GALAXY recall: no GALAXY defined", true},
        {{"GALAXY recall", "Gal", "", "", "", "256", "512"}, "GALAXY recall: snapshot 0–255"},
        {{"GALAXY recall", "Gal", "", "", "", "3", "512"}, "GALAXY recall: exclusion mask 0–511 (9 = keep mutes)"},
        {{"GALAXY set path", "", "", "", "", "x"}, "GALAXY set: no GALAXY defined", true},
        {{"GALAXY set path", "Gal", "", "", "", "x/y"}, "GALAXY set: path starts with /"},
        {{"DMX set", "", "", "", "", "", "0", "300"}, "DMX set: no DMX alias defined (Settings → Aliases)", true},
        {{"DMX set", "house", "", "", "", "", " 5", "300"}, "DMX set: channel 1–512"},
        {{"DMX set", "house", "", "", "", "", "513", "1"}, "DMX set: channel 1–512"},
        {{"DMX set", "house", "", "", "", "", "5", "256"}, "DMX set: value 0–255"},
        {{"HyperDeck", "", "goto", "", "", "0"}, "HyperDeck: none defined (Settings → Aliases)", true},
        {{"HyperDeck", "Deck", "goto", "", "", "0"}, "HyperDeck goto: a number ≥ 1 is required"},
        {{"HyperDeck", "Deck", "slot", "", "", ""}, "HyperDeck slot: a number ≥ 1 is required"},
        {{"GPIO relay", "", "", "pulse", "", "0"}, "GPIO relay: no GPIO box defined (Settings → GPIO)", true},
        {{"GPIO relay", "Box", "@-1", "pulse", "", "0"}, "GPIO relay: choose a relay"},
        {{"GPIO relay", "Box", "@0", "pulse", "", "0"}, "GPIO relay pulse: 1 ms to 10 minutes"},
        {{"GPIO relay", "Box", "@0", "pulse", "", "600001 ms"}, "GPIO relay pulse: 1 ms to 10 minutes"},
        {{"PTZ camera", "", "store", "", "", "95"}, "PTZ camera: none defined (Settings → Aliases)", true},
        {{"PTZ camera", "Cam", "store", "", "", ""}, "PTZ store: a preset number is required"},
        {{"PTZ camera", "Cam", "recall", "", "", "95"},
         "PTZ recall: preset 95 is not a preset — it opens the camera's on-screen menu"},
        {{"PTZ camera", "Cam", "store", "", "", "91"},
         "PTZ store: presets 90–99 are reserved by the camera and are not yours to use"},
        {{"PTZ camera", "Cam", "recall", "", "", " 128 "},
         "PTZ recall: preset 128 is outside 0–127, which is all this camera has"},
        {{"HELO"}, "HELO: none defined (Settings → Aliases)", true},
        {{"Log message", "", "", "", "", " \t "}, "Log message: nothing to write"},
        {{"Wait", "", "", "", "", "0"}, "Wait: 1–10000 ms"},
        {{"Wait", "", "", "", "", "10001"}, "Wait: 1–10000 ms"},
        {{"Wait", "", "", "", "", " 5"}, "Wait: 1–10000 ms"},
    };
    return cases;
}

// Shared by the plain test and the locale test, so both check the same list. The expectations are
// not fatal, and one wrong message does not hide the others.
void expectEveryMessage() {
    for (const auto& c : messageCases()) {
        SCOPED_TRACE(c.in.kind + " / " + c.in.f1 + " / " + c.in.f2);
        // A new context for each case, so no case can see names or state left by another.
        const auto ctx = c.emptyShow ? editortest::emptyContext() : editortest::showContext();
        const auto row = editortest::rowWith(ctx, c.in);
        EXPECT_EQ(editortest::messageOf(row->build()), c.message);
    }
}

// Rows that build, read raw or trimmed as each field's rule says.
struct BuildCase {
    // Filled by position as in MessageCase, with the texts exactly as the operator would type
    // them.
    RowInput in;
    // The complete action, so a default the row fills in, such as channel 1 or velocity 100, is
    // checked along with what was typed.
    Action built;
};

// Each case is made by a function of its own: as one initialiser of two
// dozen actions, an optimised build with debug information took GCC more than
// 20 GB to compile this file.
using MakeBuildCase = BuildCase (*)();

// Lambdas without captures convert to plain function pointers, which lets the table be constexpr
// while the actions are made at run time. On the readings: OSC arguments become an integer if they
// fit, else a float, else text, so 3000000000 is a float, "0x10" is 16.0 and "1e39", too large for
// a float, stays text. Velocity is forgiving: "200" gives 127, "-3" gives 0 and "abc" gives 100.
// Fields a command does not use are ignored, so "oops" does no harm to a relay toggle or a PTZ
// home.
constexpr MakeBuildCase buildCases[] = {
    [] { return BuildCase{{"OSC send", "Lights", "", "", "", "/go ", "1 2.5 \"3\" abc 3000000000 \"\""},
                          action::OscSend{"Lights", "/go ",
                                          {OSCArg{1}, OSCArg{2.5f}, OSCArg{std::string("3")}, OSCArg{std::string("abc")},
                                           OSCArg{3000000000.0f}, OSCArg{std::string()}}}}; },
    [] { return BuildCase{{"OSC send", "Lights", "", "", "", "/x", "nan inf 1e39 -7 0x10"},
                          action::OscSend{"Lights", "/x",
                                          {OSCArg{std::string("nan")}, OSCArg{std::string("inf")},
                                           OSCArg{std::string("1e39")}, OSCArg{-7}, OSCArg{16.0f}}}}; },
    [] { return BuildCase{{"MSC GO", "", "", "", "", " 12 ", " \t"}, action::MscGo{"12", std::nullopt}}; },
    [] { return BuildCase{{"MSC GO", "Keys", "", "", "", "1..2", "3"}, action::MscGoList{"1..2", "3", "Keys"}}; },
    [] { return BuildCase{{"MSC GO", "", "", "", "", "12", " 2.5 "}, action::MscGoList{"12", "2.5", std::nullopt}}; },
    [] { return BuildCase{{"MSC command"}, action::MscCommand{"ALL_OFF", std::nullopt}}; },
    [] { return BuildCase{{"Note (on+off)", "Desk", "@0", "", "", "+60", "abc"}, action::MidiNoteOut{60, 100, 5, "Desk"}}; },
    [] { return BuildCase{{"Note on", "", "@3", "", "", "60", "200"}, action::MidiNoteOn{60, 127, 3, std::nullopt}}; },
    [] { return BuildCase{{"Note on", "", "", "", "", "60", "-3"}, action::MidiNoteOn{60, 0, 1, std::nullopt}}; },
    [] { return BuildCase{{"CC", "", "", "", "", "127", "127"}, action::MidiCCOut{127, 127, 1, std::nullopt}}; },
    [] { return BuildCase{{"Program change", "Desk", "", "", "", "128"}, action::MidiPCOut{128, 5, "Desk"}}; },
    [] { return BuildCase{{"Videohub route", "Hub", "@0", "@2"}, action::VideohubRoute{1, 3, "Hub"}}; },
    [] { return BuildCase{{"GALAXY mute", "Gal", "out", "", "", "16", "ON"}, action::GalaxyControl{"Gal", "/processing/output/16/mute", "true"}}; },
    [] { return BuildCase{{"GALAXY gain", "Gal", "in", "", "", "3", "-6.5"}, action::GalaxyControl{"Gal", "/processing/input/3/gain", "-6.5"}}; },
    [] { return BuildCase{{"GALAXY recall", "Gal", "", "", "", "4", " "}, action::GalaxyRecall{"Gal", 4, 9}}; },
    [] { return BuildCase{{"GALAXY set path", "Gal", "", "", "", "/a b", ""}, action::GalaxyControl{"Gal", "/a b", ""}}; },
    [] { return BuildCase{{"DMX set", "house", "", "", "", "", "512", " 7 "}, action::DmxSet{"house", 512, 7}}; },
    [] { return BuildCase{{"HyperDeck", "Deck", "record", "timecode as is", "name clip with the time", "!!"},
                          action::HyperDeck{"Deck", "record", std::nullopt, std::nullopt, true, std::nullopt}}; },
    [] { return BuildCase{{"HyperDeck", "Deck", "play", "", "", ""}, action::HyperDeck{"Deck", "play", std::nullopt, std::nullopt, std::nullopt, std::nullopt}}; },
    [] { return BuildCase{{"GPIO relay", "Box", "3 · Fan (NC)", "pulse", "", "250ms"}, action::GpioRelay{"Box", 3, "pulse", 250}}; },
    [] { return BuildCase{{"GPIO relay", "Box", "@0", "toggle", "", "oops"}, action::GpioRelay{"Box", 1, "toggle", std::nullopt}}; },
    [] { return BuildCase{{"PTZ camera", "Cam", "home", "", "", "oops"}, action::Ptz{"Cam", "home", std::nullopt}}; },
    [] { return BuildCase{{"PTZ camera", "Cam", "store", "", "", " 89 "}, action::Ptz{"Cam", "store", 89}}; },
    [] { return BuildCase{{"HELO", "Helo", "@-1"}, action::Helo{"Helo", "record"}}; },
    [] { return BuildCase{{"Log message", "", "", "", "", "  hello  there "}, action::LogMessage{"hello  there"}}; },
};

void expectEveryBuild() {
    for (const auto make : buildCases) {
        // One case is made at a time and dropped before the next.
        const BuildCase c = make();
        SCOPED_TRACE(c.in.kind + " / " + c.in.f1 + " / " + c.in.f2);
        const auto row = editortest::rowWith(editortest::showContext(), c.in);
        const auto built = row->build();
        // In a helper a fatal assertion leaves only the helper: the remaining builds are skipped,
        // but the calling test goes on. The locale test depends on that to restore the locale.
        ASSERT_TRUE(std::holds_alternative<Action>(built)) << editortest::messageOf(built);
        // The summary is added because the comparison alone may not make clear which action was
        // built.
        EXPECT_EQ(std::get<Action>(built), c.built) << std::get<Action>(built).summary();
    }
}

}  // namespace

TEST(ActionRowMessages, EveryRefusalIsExactAndTheFirstRuleBroken) { expectEveryMessage(); }

TEST(ActionRowMessages, FieldsAreReadRawOrTrimmedAsTheirRuleSays) { expectEveryBuild(); }

// German writes a decimal comma, so a parser that follows the locale would stop at the point in
// "2.5" or "-6.5", and a number formatter could put a comma into a message. Running both lists
// again shows that neither happens.
TEST(ActionRowMessages, AGermanLocaleChangesNoReadingAndNoMessage) {
    // setlocale returns null if the system lacks the locale. The test then fails here, because
    // running on in the old locale would prove nothing.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the test needs the de_DE.UTF-8 locale";
    // The C++ global locale is switched as well, since streams created afterwards take it over.
    // The call returns the former one, which is kept for restoring.
    const auto before = std::locale::global(std::locale("de_DE.UTF-8"));
    expectEveryMessage();
    expectEveryBuild();
    // The locale belongs to the whole process, so both settings have to go back or later tests
    // would run in German.
    std::locale::global(before);
    std::setlocale(LC_ALL, "C");
}

// buildTimed() puts the delay in front of the step as a Wait. The step's own error comes first:
// note 600 with delay 0 breaks both rules and reports the note. The delay is not trimmed, so "250
// " is refused and a single space is not the same as blank, while "+10000" is accepted. A Wait row
// hides the field and therefore ignores "oops" in it.
TEST(ActionRowMessages, TheDelayComesAfterTheStepAndIsReadAsTyped) {
    using Steps = std::vector<Action>;
    // What the row makes of note 60 with everything else blank: velocity 100, channel 1, no
    // device.
    const Action note = action::MidiNoteOn{60, 100, 1, std::nullopt};
    struct Case {
        RowInput in;
        // The same two outcomes buildTimed() returns, so list and error are compared in one
        // expectation.
        std::variant<Steps, DSLError> timed;
    } cases[] = {
        {{"Note on", "", "", "", "", "60", "", "", ""}, Steps{note}},
        {{"Note on", "", "", "", "", "60", "", "", "250"}, Steps{action::Wait{250}, note}},
        {{"Note on", "", "", "", "", "60", "", "", "+10000"}, Steps{action::Wait{10000}, note}},
        {{"Note on", "", "", "", "", "60", "", "", "250 "}, DSLError{"delay must be 1–10000 ms"}},
        {{"Note on", "", "", "", "", "60", "", "", " "}, DSLError{"delay must be 1–10000 ms"}},
        {{"Note on", "", "", "", "", "60", "", "", "10001"}, DSLError{"delay must be 1–10000 ms"}},
        {{"Note on", "", "", "", "", "600", "", "", "0"}, DSLError{"Note on: note 0–127"}},
        {{"Wait", "", "", "", "", "500", "", "", "oops"}, Steps{action::Wait{500}}},
    };
    for (const auto& c : cases) {
        // Most cases share a kind, so the delay text is what tells them apart in a failure.
        SCOPED_TRACE(c.in.kind + " / " + c.in.dF);
        const auto row = editortest::rowWith(editortest::showContext(), c.in);
        EXPECT_EQ(row->buildTimed(), c.timed);
    }
    // preDelayMS() reads the field whatever the kind, so it gives 1 even on a Wait row, where
    // buildTimed() leaves the delay out.
    EXPECT_EQ(editortest::rowWith(editortest::showContext(), {"Wait", "", "", "", "", "", "", "", "+1"})->preDelayMS(), 1);
    // A value below the range gives no delay at all; it is not raised to 1.
    EXPECT_EQ(editortest::rowWith(editortest::showContext(), {"Wait", "", "", "", "", "", "", "", "-5"})->preDelayMS(),
              std::nullopt);
}
