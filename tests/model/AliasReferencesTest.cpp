// Renaming an alias across the cue table and listing the names that cues
// use but the show does not define.
#include "model/AliasReferences.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

// Both spellings look the same on screen but differ in bytes, five against six in UTF-8, so a
// plain string comparison would treat them as two names.
const std::string precomposed = "Caf\u00E9";   // é as one code point
const std::string decomposed = "Cafe\u0301";   // e + combining acute

// One cue naming "A" four times: trigger, two actions (around a wait) and
// an exit action.
CueEntry fourTimesA() {
    CueEntry e;
    e.name = "Go";
    e.trigger = trigger::MidiNote{.note = 60, .channel = 1, .device = "A"};
    // The wait stands between two naming steps to show that the walk passes over a step without a
    // name and carries on. It appears as "-" in the expected lists.
    e.actions = {action::MscGo{.cue = "12", .device = "A"}, action::Wait{.ms = 250},
                 action::OscSend{.dest = "A", .address = "/go", .args = {}}};
    e.exitActions = {action::DmxSet{.slot = "A", .channel = 5, .value = 128}};
    return e;
}

// The names every field of the table holds, in walk order ("-" for none).
std::vector<std::string> names(const std::vector<CueEntry>& entries) {
    std::vector<std::string> out;
    // An unset name becomes "-" so that it keeps its place in the list; an empty name would appear
    // as an empty string instead.
    auto put = [&](const std::optional<std::string>& n) { out.push_back(n.value_or("-")); };
    for (const auto& e : entries) {
        put(e.trigger.aliasName());
        for (const auto& a : e.actions) put(a.aliasName());
        for (const auto& a : e.exitActions) put(a.aliasName());
    }
    return out;
}

} // namespace

// The result is the number of fields changed. Names must match in full, so neither "a" nor "A "
// finds "A". An empty name on either side, or the same name on both, changes nothing and returns
// 0.
TEST(AliasReferences, RenameExamples) {
    struct Case { std::string from, to; int count; std::vector<std::string> after; };
    const Case cases[] = {
        {"A", "B", 4, {"B", "B", "-", "B", "B"}},
        {"A", "A", 0, {"A", "A", "-", "A", "A"}},
        {"", "B", 0, {"A", "A", "-", "A", "A"}},
        {"A", "", 0, {"A", "A", "-", "A", "A"}},
        {"a", "B", 0, {"A", "A", "-", "A", "A"}},
        {"A ", "B", 0, {"A", "A", "-", "A", "A"}},
        {"Z", "B", 0, {"A", "A", "-", "A", "A"}},
    };
    for (const auto& c : cases) {
        std::vector<CueEntry> table{fourTimesA()};
        // Copied before the rename, so that the comparison at the end of the loop is with this
        // very entry and not with a newly built one.
        const CueEntry before = table[0];
        EXPECT_EQ(AliasReferences::rename(table, c.from, c.to), c.count) << "'" << c.from << "' -> '" << c.to << "'";
        EXPECT_EQ(names(table), c.after) << "'" << c.from << "' -> '" << c.to << "'";
        // Nothing but the names changes: same id, same notes, same payloads.
        std::vector<CueEntry> back = table;
        // Renaming back works for all seven rows: where the first rename did nothing the table
        // holds no "B", so this does nothing either and the entry must still equal the copy.
        AliasReferences::rename(back, "B", "A");
        EXPECT_EQ(back[0], before);
    }
    std::vector<CueEntry> none;
    EXPECT_EQ(AliasReferences::rename(none, "A", "B"), 0);
    EXPECT_TRUE(AliasReferences::dangling(none, {}).empty());
}

TEST(AliasReferences, EveryNamingFieldIsWalked) {
    CueEntry e;
    // A disabled cue is used throughout, which shows that the walk does not depend on the enabled
    // flag.
    e.enabled = false;
    const Trigger triggers[] = {
        trigger::MscExact{.number = "1", .device = "A"}, trigger::MscRange{.lo = 1, .hi = 2, .device = "A"},
        trigger::MidiNote{.note = 1, .device = "A"},     trigger::MidiProgram{.program = 1, .device = "A"},
        trigger::MidiCC{.cc = 1, .device = "A"},         trigger::VideohubRoute{.output = 1, .device = "A"},
        trigger::DmxLevel{.slot = "A", .channel = 1},    trigger::EosCue{.device = "A"},
        trigger::GpioInput{.input = 1, .device = "A"},
    };
    // A cue has a single trigger, so each kind gets a table of its own and must count exactly 1.
    // The entry has no actions that could add to it.
    for (const auto& t : triggers) {
        std::vector<CueEntry> table{e};
        table[0].trigger = t;
        EXPECT_EQ(AliasReferences::rename(table, "A", "B"), 1) << t.summary();
        EXPECT_EQ(table[0].trigger.aliasName(), "B") << t.summary();
    }
    // The address "/A" contains the letter but is not an alias, a manual trigger has no name
    // field, and the MIDI note leaves its device unset. None of them may be counted or altered.
    for (const Trigger& t : {Trigger(trigger::OscAddress{.address = "/A"}), Trigger(trigger::Manual{}),
                             Trigger(trigger::MidiNote{.note = 1})}) {
        std::vector<CueEntry> table{e};
        table[0].trigger = t;
        EXPECT_EQ(AliasReferences::rename(table, "A", "B"), 0) << t.summary();
        EXPECT_EQ(table[0].trigger, t);
    }

    // One entry for each of the 19 action types that can hold a name. A new type belongs in this
    // list, and the 19 in the counts below must grow with it.
    const std::vector<Action> named = {
        action::OscSend{.dest = "A", .address = "/x", .args = {}}, action::MscGo{.cue = "1", .device = "A"},
        action::MscGoList{.cue = "1", .list = "2", .device = "A"}, action::MscCommand{.cmd = "STOP", .device = "A"},
        action::MscFire{.macro = 1, .device = "A"},   action::MidiNoteOut{.note = 1, .device = "A"},
        action::MidiNoteOn{.note = 1, .device = "A"}, action::MidiNoteOff{.note = 1, .device = "A"},
        action::MidiCCOut{.cc = 1, .device = "A"},    action::MidiPCOut{.program = 1, .device = "A"},
        action::MidiATOut{.note = 1, .device = "A"},  action::DmxSet{.slot = "A", .channel = 1},
        action::VideohubRoute{.output = 1, .input = 2, .device = "A"},
        action::HyperDeck{.device = "A", .cmd = "play"}, action::Ptz{.device = "A", .cmd = "home"},
        action::GalaxyControl{.device = "A", .path = "/p", .value = "1"},
        action::GalaxyRecall{.device = "A", .snapshot = 1}, action::GpioRelay{.device = "A", .relay = 1, .cmd = "on"},
        action::Helo{.device = "A", .cmd = "record"},
    };
    // The log text "A" equals the name being renamed but is only text, so it must survive.
    const std::vector<Action> unnamed = {action::Wait{.ms = 1}, action::LogMessage{.text = "A"},
                                         action::MscGo{.cue = "1"}};
    std::vector<CueEntry> table{e};
    table[0].actions = named;
    // The steps without a name go after the named ones, so they start at index named.size(), which
    // the last loop relies on.
    table[0].actions.insert(table[0].actions.end(), unnamed.begin(), unnamed.end());
    table[0].exitActions = named;
    // This has to run before the rename, while the names are still "A". The 19 named steps stand
    // in both the actions and the exit actions, giving 38; the default trigger and the unnamed
    // steps add nothing.
    EXPECT_EQ(AliasReferences::dangling(table, {}), (std::map<std::string, int>{{"A", 2 * 19}}));
    EXPECT_EQ(AliasReferences::rename(table, "A", "B"), 2 * 19);
    for (std::size_t i = 0; i < named.size(); ++i) {
        EXPECT_EQ(table[0].actions[i].aliasName(), "B") << named[i].summary();
        EXPECT_EQ(table[0].exitActions[i].aliasName(), "B") << named[i].summary();
    }
    for (std::size_t i = 0; i < unnamed.size(); ++i) EXPECT_EQ(table[0].actions[named.size() + i], unnamed[i]);
}

// Each use of a name missing from the known set is counted, not each cue. "A" is used by the first
// trigger and by the OSC step, giving 2; "B" by the MSC step, the relay step and the exit action,
// giving 3.
TEST(AliasReferences, DanglingExamples) {
    // "A" twice, "B" three times (once in an exit action of a disabled cue),
    // and fields that name nothing: an mscGo without a device, an empty slot.
    CueEntry one;
    one.trigger = trigger::MidiNote{.note = 1, .device = "A"};
    one.actions = {action::MscGo{.cue = "1", .device = "B"}, action::MscGo{.cue = "2"}};
    CueEntry two;
    two.enabled = false;
    // An empty slot counts as no name, so it is absent from the results even where the known set
    // is empty.
    two.trigger = trigger::DmxLevel{.slot = "", .channel = 1};
    two.actions = {action::OscSend{.dest = "A", .address = "/x", .args = {}},
                   action::GpioRelay{.device = "B", .relay = 1, .cmd = "on"}};
    two.exitActions = {action::DmxSet{.slot = "B", .channel = 1, .value = 0}};
    const std::vector<CueEntry> table{one, two};

    using Counts = std::map<std::string, int>;
    struct Case { std::set<std::string> known; Counts dangling; };
    // Known names must match exactly apart from Unicode spelling: "a" and "B " cover neither "A"
    // nor "B", so both are still reported. Having the empty name in the known set makes no
    // difference.
    const Case cases[] = {
        {{"A"}, Counts{{"B", 3}}},
        {{}, Counts{{"A", 2}, {"B", 3}}},
        {{"A", "B"}, Counts{}},
        {{"a", "B "}, Counts{{"A", 2}, {"B", 3}}},
        {{""}, Counts{{"A", 2}, {"B", 3}}},
    };
    for (const auto& c : cases) EXPECT_EQ(AliasReferences::dangling(table, c.known), c.dangling);
}

TEST(AliasReferences, NamesCompareUnderCanonicalEquivalence) {
    CueEntry e;
    // The trigger is walked before the actions, so the decomposed spelling is met first, and the
    // combined count of 2 below is filed under it.
    e.trigger = trigger::MidiNote{.note = 1, .device = decomposed};
    e.actions = {action::MscGo{.cue = "1", .device = precomposed}};

    EXPECT_TRUE(AliasReferences::dangling({e}, {precomposed}).empty());
    EXPECT_TRUE(AliasReferences::dangling({e}, {decomposed}).empty());
    // Both spellings are one name, counted under the first met.
    EXPECT_EQ(AliasReferences::dangling({e}, {"Cafe"}), (std::map<std::string, int>{{decomposed, 2}}));

    std::vector<CueEntry> table{e};
    // Going from one spelling to the other is no rename, so the table stays as it was and the next
    // call still finds both fields.
    EXPECT_EQ(AliasReferences::rename(table, precomposed, decomposed), 0);  // the same name
    // The precomposed spelling is searched for, yet the trigger with the decomposed one changes
    // too, hence 2.
    EXPECT_EQ(AliasReferences::rename(table, precomposed, "Bar"), 2);
    EXPECT_EQ(names(table), (std::vector<std::string>{"Bar", "Bar"}));
}

// A name alone does not identify a device, since devices of different kinds may share it. Passing
// a kind limits the rename to the fields that refer to that kind.
TEST(AliasReferences, AKindLimitedRenameTouchesOnlyThatKindsFields) {
    // One name held by every kind of field: a DMX level trigger, OSC, MSC,
    // DMX and GPIO steps, and a DMX set among the exit actions.
    CueEntry e;
    e.trigger = trigger::DmxLevel{.slot = "A", .channel = 1};
    e.actions = {action::OscSend{.dest = "A", .address = "/x", .args = {}}, action::MscGo{.cue = "1", .device = "A"},
                 action::DmxSet{.slot = "A", .channel = 2}, action::GpioRelay{.device = "A", .relay = 1, .cmd = "on"}};
    e.exitActions = {action::DmxSet{.slot = "A", .channel = 3}};

    using AliasReferences::NameKind;
    struct Case {
        NameKind kind;
        int count;
        std::vector<std::string> after;  // trigger, the four actions, the exit action
    };
    // The four matching kinds count 3, 1, 1 and 1, which together cover all six fields, so each
    // field belongs to exactly one kind. The DMX alias covers the level trigger as well as both
    // DMX sets. The last two kinds have no field in this cue and must leave it untouched.
    const Case cases[] = {
        {NameKind::dmxAlias, 3, {"B", "A", "A", "B", "A", "B"}},
        {NameKind::oscDestination, 1, {"A", "B", "A", "A", "A", "A"}},
        {NameKind::midiAlias, 1, {"A", "A", "B", "A", "A", "A"}},
        {NameKind::gpioBox, 1, {"A", "A", "A", "A", "B", "A"}},
        {NameKind::camera, 0, {"A", "A", "A", "A", "A", "A"}},
        {NameKind::helo, 0, {"A", "A", "A", "A", "A", "A"}},
    };
    for (const auto& c : cases) {
        // Each row starts from a new copy, because a rename in one row would leave fewer "A"
        // fields for the next.
        std::vector<CueEntry> table{e};
        EXPECT_EQ(AliasReferences::rename(table, "A", "B", c.kind), c.count) << static_cast<int>(c.kind);
        EXPECT_EQ(names(table), c.after) << static_cast<int>(c.kind);
    }
    // The same name twice is no rename, whatever the kind.
    std::vector<CueEntry> table{e};
    EXPECT_EQ(AliasReferences::rename(table, "A", "A", NameKind::dmxAlias), 0);
}

// The kind follows from the type of the trigger or step, not from whether a name is filled in:
// MidiATOut and EosCue have no device here and still give a kind. Types without a name field give
// nullopt.
TEST(AliasReferences, EveryTriggerAndStepWithANameHasAKind) {
    using AliasReferences::kindNamed;
    using AliasReferences::NameKind;
    // MSC and MIDI share one kind, so a rename limited to midiAlias reaches both the MSC triggers
    // and steps and the MIDI ones.
    EXPECT_EQ(kindNamed(Trigger(trigger::MscRange{.lo = 1, .hi = 2})), NameKind::midiAlias);
    EXPECT_EQ(kindNamed(Trigger(trigger::VideohubRoute{.output = 1})), NameKind::videohub);
    EXPECT_EQ(kindNamed(Trigger(trigger::EosCue{})), NameKind::eosConsole);
    EXPECT_EQ(kindNamed(Trigger(trigger::GpioInput{.input = 1})), NameKind::gpioBox);
    EXPECT_EQ(kindNamed(Trigger(trigger::OscAddress{.address = "/a"})), std::nullopt);
    EXPECT_EQ(kindNamed(Trigger(trigger::Manual{})), std::nullopt);
    EXPECT_EQ(kindNamed(Action(action::MidiATOut{.note = 1})), NameKind::midiAlias);
    EXPECT_EQ(kindNamed(Action(action::HyperDeck{.device = "d", .cmd = "play"})), NameKind::hyperDeck);
    // PTZ steps belong to ptzCamera, which is a separate kind from camera; a rename limited to one
    // does not stand for the other.
    EXPECT_EQ(kindNamed(Action(action::Ptz{.device = "p", .cmd = "home"})), NameKind::ptzCamera);
    EXPECT_EQ(kindNamed(Action(action::GalaxyRecall{.device = "g", .snapshot = 1})), NameKind::galaxy);
    EXPECT_EQ(kindNamed(Action(action::Helo{.device = "h", .cmd = "record"})), NameKind::helo);
    EXPECT_EQ(kindNamed(Action(action::Wait{.ms = 1})), std::nullopt);
    EXPECT_EQ(kindNamed(Action(action::LogMessage{.text = "x"})), std::nullopt);
}
