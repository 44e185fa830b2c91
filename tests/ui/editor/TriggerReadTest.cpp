// Reading the trigger controls back: every message exact, the first rule
// broken wins when a case breaks several, each field read as typed or
// trimmed as its rule says, and the same in a German locale.
#include "TriggerFixtures.h"
#include "ui/editor/TriggerRead.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>

using triggertest::Typed;

namespace {

using TriggerReadResult = std::variant<Trigger, std::string>;

struct ReadCase {
    // The texts after the type are the first value, the second value, the cue list and the device
    // ID; the chained calls set the other controls.
    Typed in;
    // A Trigger is an accepted reading and a text is a refusal with its exact message. Comparing
    // whole variants also catches a case that is accepted where it should be refused.
    TriggerReadResult out;
};

// The messages used by several cases are written out here, so a change of wording in the reader
// makes the cases fail. Digits means ASCII digits: Arabic-Indic and full-width digits are refused.
const std::string readCueMsg = "cue number must be digits and dots";
// Both MSC types share this message. It comes before the device ID's and, for a range, before the
// bounds: an empty range with the list "a" complains about the list. For a single cue the cue
// itself is checked first.
const std::string readListMsg = "cue list must be digits and dots, or empty for any list";
// The text is trimmed, so " 127 " passes, but a sign is refused even when the number would fit, as
// with "+5".
const std::string readIDMsg = "device ID must be a whole number 0–127, or empty for any";
// One bound is enough and serves as both ends, and two are put in order, so 20 and 5 store 5 to
// 20. Exponents and signs are accepted ("+1e2" is 100). A bound is not trimmed, and a value that
// is not finite is refused, including 1e999, which is too large for a double.
const std::string readRangeMsg = "range needs at least one numeric bound (single-dot decimals)";
// MIDI triggers refuse a port list with nothing picked, and do so before looking at the number.
// The MSC types store no device in that case and raise no error.
const std::string readPortMsg = "pick the MIDI port this listens on, or “any port”";
// The Eos list is a whole number, so "1.5" is refused here although an MSC cue list accepts it. It
// is checked before the cues.
const std::string readEosListMsg = "cue list must be a whole number ≥ 1, or empty for any list";
// Eos cues are read as numbers, which is why "1.2.3", a valid MSC cue, is refused. The message
// covers both ends of the range.
const std::string readEosCueMsg = "cue must be a number like 45 or 1.5";

// Triggers spelled positionally, their trailing optional fields left out.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wmissing-field-initializers"
const std::vector<ReadCase>& readCases() {
    using namespace trigger;
    // Where a case has several broken fields, the expected message shows which check runs first,
    // so reordering the reader's checks makes it fail. Some near neighbours differ on purpose. A
    // MIDI CC value that is not a plain number, such as "abc" or " 5", counts as any value, but
    // 300 is a number out of range and is refused. For a DMX level the condition decides the
    // stored bounds: 128 becomes 128 to 255, 40 with condition 1 becomes 0 to 40, and no condition
    // (-1) is read as "within". Equal Eos cues store no high.
    static const std::vector<ReadCase> cases = {
        // MSC cue number: the cue trimmed, ASCII digits and dots only
        {Typed("MSC cue number", " 45.5 "), Trigger{MscExact{"45.5"}}},
        {Typed("MSC cue number", "1.2.3", "", " 1.5 ", " 127 ").from("Desk"), Trigger{MscExact{"1.2.3", "Desk", "1.5", 127}}},
        {Typed("MSC cue number", "45a", "", "x", "x"), readCueMsg},
        {Typed("MSC cue number", "  ", "", "x"), readCueMsg},
        {Typed("MSC cue number", "٤٥"), readCueMsg},
        {Typed("MSC cue number", "４５"), readCueMsg},
        {Typed("MSC cue number", "45", "", "1,5", "x"), readListMsg},
        {Typed("MSC cue number", "45", "", "١"), readListMsg},
        {Typed("MSC cue number", "45", "", "", "128"), readIDMsg},
        {Typed("MSC cue number", "45", "", "", "+5"), readIDMsg},
        {Typed("MSC cue number", "45", "", "", "-1"), readIDMsg},
        {Typed("MSC cue number", "45").from("new"), Trigger{MscExact{"45"}}},
        {Typed("MSC cue number", "45").from("-"), Trigger{MscExact{"45"}}},
        // MSC range: bounds as typed, finite decimals only, put in order
        {Typed("MSC range", "10", ""), Trigger{MscRange{10, 10}}},
        {Typed("MSC range", "", "7.5").every(), Trigger{MscRange{7.5, 7.5, true}}},
        {Typed("MSC range", "20", "5", " 3 ", "1").from("Keys"), Trigger{MscRange{5, 20, std::nullopt, "Keys", "3", 1}}},
        {Typed("MSC range", "+1e2", "-2.5"), Trigger{MscRange{-2.5, 100}}},
        {Typed("MSC range", " 5", ""), readRangeMsg},
        {Typed("MSC range", "", ""), readRangeMsg},
        {Typed("MSC range", "nan", "1"), readRangeMsg},
        {Typed("MSC range", "1", "inf"), readRangeMsg},
        {Typed("MSC range", "1e999", ""), readRangeMsg},
        {Typed("MSC range", "1,5", ""), readRangeMsg},
        {Typed("MSC range", "", "", "a", "x"), readListMsg},
        {Typed("MSC range", "", "", "", "x"), readIDMsg},
        // MIDI: the port first, then the number as typed, then the channel
        {Typed("MIDI note", "60").ch(16), Trigger{MidiNote{60, 16}}},
        {Typed("MIDI note", "127").from("Desk"), Trigger{MidiNote{127, std::nullopt, "Desk"}}},
        {Typed("MIDI note", "x").from("new"), readPortMsg},
        {Typed("MIDI note", "x").from("-"), readPortMsg},
        {Typed("MIDI note", " 60"), "note 0–127"},
        {Typed("MIDI note", "60 "), "note 0–127"},
        {Typed("MIDI note", "128"), "note 0–127"},
        {Typed("MIDI program change", "128").ch(1), Trigger{MidiProgram{128, 1}}},
        {Typed("MIDI program change", "129"), "program 0–128 (device numbering)"},
        {Typed("MIDI program change", "-1").from("new"), readPortMsg},
        {Typed("MIDI CC", "7", "127"), Trigger{MidiCC{7, 127}}},
        {Typed("MIDI CC", "7", "abc"), Trigger{MidiCC{7}}},
        {Typed("MIDI CC", "7", " 5"), Trigger{MidiCC{7}}},
        {Typed("MIDI CC", "7", "300"), "CC value 0–127, or empty for any value"},
        {Typed("MIDI CC", "7", "-1"), "CC value 0–127, or empty for any value"},
        {Typed("MIDI CC", "128", "300"), "CC 0–127"},
        {Typed("MIDI CC", "128").from("new"), readPortMsg},
        // OSC: must start with / as typed, saved trimmed
        {Typed("OSC address", "/go \t"), Trigger{OscAddress{"/go"}}},
        {Typed("OSC address", " /go"), "OSC address must start with /"},
        {Typed("OSC address", ""), "OSC address must start with /"},
        // Videohub route: output as typed, input trimmed, the chip always stored
        {Typed("Videohub route", "2", " 3 ").anyRoute(), Trigger{VideohubRoute{2, 3, false}}},
        {Typed("Videohub route", "40"), Trigger{VideohubRoute{40, std::nullopt, true}}},
        {Typed("Videohub route", "0", "x"), "output number must be ≥ 1"},
        {Typed("Videohub route", " 2"), "output number must be ≥ 1"},
        {Typed("Videohub route", "2", "0"), "input must be a number ≥ 1, or empty for any"},
        {Typed("Videohub route", "2", "x"), "input must be a number ≥ 1, or empty for any"},
        // DMX level: alias, channel, level, then the condition's high
        {Typed("DMX level", "", "12").lvl("128").on("house"), Trigger{DmxLevel{"house", 12, 128, 255}}},
        {Typed("DMX level", "", "512").lvl("40").cond(1).on("house"), Trigger{DmxLevel{"house", 512, 0, 40}}},
        {Typed("DMX level", "", "1").lvl("7", "junk").cond(3).on("house"), Trigger{DmxLevel{"house", 1, 7}}},
        {Typed("DMX level", "", "1").lvl("90", "100").cond(2).on("house"), Trigger{DmxLevel{"house", 1, 90, 100}}},
        {Typed("DMX level", "", "1").lvl("100", "90").cond(2).on("house"), "within needs a high level 0–255, ≥ the low"},
        {Typed("DMX level", "", "1").lvl("100").cond(-1).on("house"), "within needs a high level 0–255, ≥ the low"},
        {Typed("DMX level", "", "x").lvl("x").on("new"), "pick the DMX alias to watch — or make one with ＋ New…"},
        {Typed("DMX level", "", "x").lvl("x").on("-"), "pick the DMX alias to watch — or make one with ＋ New…"},
        {Typed("DMX level", "", "513").lvl("x").on("house"), "channel 1–512"},
        {Typed("DMX level", "", " 5").on("house"), "channel 1–512"},
        {Typed("DMX level", "", "5").lvl("50%").on("house"), "level 0–255"},
        {Typed("DMX level", "", "5").lvl("256").on("house"), "level 0–255"},
        // Eos cue: list and cues trimmed, the console last
        {Typed("Eos cue", " 12 ", " 12 ", " 2 ").on("Desk"), Trigger{trigger::EosCue{2, 12, std::nullopt, "Desk"}}},
        {Typed("Eos cue", "30", "20"), Trigger{trigger::EosCue{std::nullopt, 30, 20}}},
        {Typed("Eos cue"), Trigger{trigger::EosCue{}}},
        {Typed("Eos cue", "x", "", "1.5"), readEosListMsg},
        {Typed("Eos cue", "", "", "0"), readEosListMsg},
        {Typed("Eos cue", "1.2.3"), readEosCueMsg},
        {Typed("Eos cue", "", "5").on("new"), "give a CUE FROM before a CUE TO — or leave both empty for any cue"},
        {Typed("Eos cue", "5", "x"), readEosCueMsg},
        {Typed("Eos cue", "5").on("new"), "pick a console, or “any console”"},
        // GPIO input: box, then input; "open" stores closed false
        {Typed("GPIO input").open().in(2).on("Box"), Trigger{GpioInput{3, false, "Box"}}},
        {Typed("GPIO input").on("Box"), Trigger{GpioInput{1, std::nullopt, "Box"}}},
        {Typed("GPIO input").on("-"), "pick a GPIO box (Settings → GPIO)"},
        {Typed("GPIO input").on("new"), "pick a GPIO box (Settings → GPIO)"},
        {Typed("GPIO input").in(-1).on("Box"), "pick an input"},
        // no type, or manual: no checks at all
        {Typed("Manual only", "x", "x", "x", "x"), Trigger{Manual{}}},
        {Typed("", "x"), Trigger{Manual{}}},
    };
    return cases;
}
#pragma clang diagnostic pop

// Both locale tests run the same table through this function, so a case added there is checked
// under each of them.
void expectEveryRead() {
    // The brackets in the failure text make leading and trailing spaces visible, which is what
    // separates many of these cases.
    for (const auto& c : readCases())
        EXPECT_EQ(readTrigger(triggertest::typed(c.in)), c.out)
            << c.in.type << " [" << c.in.p1 << "][" << c.in.p2 << "]: " << triggertest::messageOf(readTrigger(triggertest::typed(c.in)));
}

TEST(TriggerRead, EveryMessageIsExactAndTheFirstRuleBrokenWins) { expectEveryRead(); }

// German writes decimals with a comma, so number parsing that follows the locale would accept
// "1,5" or stop "7.5" at the dot. The table holds both spellings, and the results must not change.
TEST(TriggerRead, AGermanLocaleChangesNoReadingAndNoMessage) {
    // The check comes first because the std::locale constructor on the next line throws if the
    // system lacks this locale.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the test needs the de_DE.UTF-8 locale";
    // The C and the C++ locale are both switched, since code may take its decimal point from
    // either. The earlier C++ locale is kept so it can be put back.
    const auto before = std::locale::global(std::locale("de_DE.UTF-8"));
    expectEveryRead();
    // Both settings belong to the whole process and would leak into tests that run later. A failed
    // expectation in the table does not leave the function early, so these lines are still
    // reached.
    std::locale::global(before);
    std::setlocale(LC_ALL, "C");
}

// Channel 20 has no place among the sixteen, so it loads as the added item at index 17, and
// reading that item is an error. Falling back to "any channel" would make the trigger fire on
// messages it was not meant for.
TEST(TriggerRead, AStoredChannelOutsideTheSixteenIsRefusedNotWidenedToAny) {
    TriggerControls c = loadTrigger(trigger::MidiNote{.note = 60, .channel = 20}, triggertest::showChoices());
    EXPECT_EQ(readTrigger(c), TriggerReadResult{"MIDI channel 1–16 — pick one, or “any channel”"});
    // Index 0 is a deliberate choice of "any channel" and reads as no stored channel.
    c.channel = 0;
    EXPECT_EQ(readTrigger(c), TriggerReadResult{Trigger{trigger::MidiNote{.note = 60}}});
}

// The value row has no column for the router, so its name has to travel inside the controls from
// loading to reading.
TEST(TriggerRead, AVideohubRouteKeepsTheRouterItWasLoadedWith) {
    const Trigger stored = trigger::VideohubRoute{.output = 3, .device = "Stage"};
    TriggerControls c = loadTrigger(stored, triggertest::showChoices());
    c.p1 = "4";
    // The stored route left externalOnly unset; it is now true because the chip loads as on and
    // its state is written on reading.
    const Trigger expected = trigger::VideohubRoute{.output = 4, .externalOnly = true, .device = "Stage"};
    EXPECT_EQ(readTrigger(c), TriggerReadResult{expected});
}

}  // namespace
