// Leaving the sheet with Save: the order of refusals, the fields filled in,
// where the entry goes, when the router forgets its range state and when the
// collapsed groups are written.
#include "ui/editor/EntrySave.h"

#include <gtest/gtest.h>

namespace {

using EntrySave::SaveInput;
using EntrySave::SavePlan;

// The helpers below use this one trigger for both the entry and the save input, so a plain save
// counts as an unchanged trigger.
const Trigger savedNote60 = trigger::MidiNote{.note = 60};

CueEntry savedEntryNamed(const std::string& name, const std::optional<std::string>& group = std::nullopt) {
    CueEntry e;
    e.name = name;
    e.group = group;
    e.trigger = savedNote60;
    return e;
}

// The trigger passed is savedNote60, not working.trigger. A test whose entry carries another
// trigger must set it on the input as well, or the save counts as a trigger change. Group and
// debounce start empty, which saves as no group and no debounce of its own.
SaveInput saveInputFor(const CueEntry& working, bool isNew = false) {
    return SaveInput{working, isNew, savedNote60, std::vector<Action>{}, std::vector<Action>{}, working.name, "", ""};
}

// A refusal is recorded as a failure without ending the test, and the caller goes on with a
// default plan. A test that indexes into plan.entries therefore has to assert its size first.
SavePlan savePlanOf(const std::variant<SavePlan, std::string>& r) {
    if (const auto* m = std::get_if<std::string>(&r)) ADD_FAILURE() << "refused: " << *m;
    return std::holds_alternative<SavePlan>(r) ? std::get<SavePlan>(r) : SavePlan{};
}

// The "(saved)" text matches no expected refusal, so a save that wrongly goes through fails the
// comparison with a readable value.
std::string saveRefusalOf(const std::variant<SavePlan, std::string>& r) {
    const auto* m = std::get_if<std::string>(&r);
    return m ? *m : "(saved)";
}

// Each step down the table mends the earliest remaining fault, which uncovers the next message:
// trigger, then actions, then exit actions, then debounce. The first row has all four faults and
// still reports just the trigger's.
TEST(EntrySave, TheFirstFailingStepGivesTheOnlyMessage) {
    const auto e = savedEntryNamed("A");
    const DSLError row2{"action 2: note 0–127"}, row1{"action 1: delay must be 1–10000 ms"};
    struct Case {
        std::variant<Trigger, std::string> trigger;
        // An error in either list gets a prefix naming the list, while the trigger's message
        // passes through unchanged.
        std::variant<std::vector<Action>, DSLError> actions, exitActions;
        std::string debounce, message;
    } cases[] = {
        {std::string("note 0–127"), row2, row1, "x", "note 0–127"},
        {savedNote60, row2, row1, "x", "actions: action 2: note 0–127"},
        {savedNote60, std::vector<Action>{}, row1, "x", "exit actions: action 1: delay must be 1–10000 ms"},
        {savedNote60, std::vector<Action>{}, std::vector<Action>{}, "12ms",
         "debounce must be a whole number of ms 0–10000, or empty to follow the show"},
        {savedNote60, std::vector<Action>{}, std::vector<Action>{}, "1.5",
         "debounce must be a whole number of ms 0–10000, or empty to follow the show"},
    };
    for (const auto& c : cases) {
        auto in = saveInputFor(e);
        in.trigger = c.trigger, in.actions = c.actions, in.exitActions = c.exitActions, in.debounce = c.debounce;
        EXPECT_EQ(saveRefusalOf(EntrySave::saveEntry({e}, {}, in)), c.message);
    }
}

// Only a truly empty name falls back to the trigger's summary; three spaces are kept as typed. The
// group is trimmed, and a blank one becomes no group.
TEST(EntrySave, NameGroupAndDebounceAreFilledInByTheirRules) {
    struct Case {
        std::string name, group, debounce;
        std::string savedName;
        std::optional<std::string> savedGroup;
        // Empty means no value and differs from 0. A whole number outside the range is clamped,
        // not refused: 20000 is saved as 10000 and -5 as 0. Text such as "12ms" is refused in the
        // test above.
        std::optional<std::int64_t> savedDebounce;
    } cases[] = {
        {"", "", "", savedNote60.summary(), std::nullopt, std::nullopt},
        {"   ", "  Act 1\t", " 0 ", "   ", "Act 1", 0},
        {"Go", " \t ", "20000", "Go", std::nullopt, 10000},
        {"Go", "B", "-5", "Go", "B", 0},
        {"Go", "B", "+250", "Go", "B", 250},
    };
    const auto e = savedEntryNamed("A");
    for (const auto& c : cases) {
        auto in = saveInputFor(e);
        in.name = c.name, in.group = c.group, in.debounce = c.debounce;
        const auto saved = savePlanOf(EntrySave::saveEntry({e}, {}, in)).saved;
        EXPECT_EQ(std::tuple(saved.name, saved.group, saved.debounceMs),
                  std::tuple(c.savedName, c.savedGroup, c.savedDebounce))
            << "[" << c.name << "][" << c.group << "][" << c.debounce << "]";
    }
}

TEST(EntrySave, TheEntryGoesInItsPlaceAndOnlyAChangedTriggerForgetsItsState) {
    auto a = savedEntryNamed("A"), b = savedEntryNamed("B"), c = savedEntryNamed("C");
    // The switch and the notes have no input of their own in SaveInput; they must survive through
    // the working entry.
    b.enabled = false;
    b.notes = "kept";
    b.trigger = trigger::MscRange{.lo = 1, .hi = 5, .deviceID = 1};

    auto same = saveInputFor(b);
    same.trigger = b.trigger;
    auto plan = savePlanOf(EntrySave::saveEntry({a, b, c}, {}, same));
    EXPECT_FALSE(plan.triggerChanged);
    ASSERT_EQ(plan.entries.size(), 3u);
    EXPECT_EQ(plan.entries[1], b);  // in its place, switched off, notes kept

    // The range stays 1–5 and only the device ID goes from 1 to 2, which is enough to count as a
    // changed trigger.
    auto deviceOnly = same;
    deviceOnly.trigger = Trigger{trigger::MscRange{.lo = 1, .hi = 5, .deviceID = 2}};
    EXPECT_TRUE(savePlanOf(EntrySave::saveEntry({a, b, c}, {}, deviceOnly)).triggerChanged);

    // A new entry goes at the end and reports a changed trigger even though its trigger equals the
    // working entry's.
    const auto added = savePlanOf(EntrySave::saveEntry({a, b}, {}, saveInputFor(c, true)));
    EXPECT_TRUE(added.triggerChanged);
    EXPECT_EQ(added.entries, (std::vector<CueEntry>{a, b, c}));
}

// The list holds only A and the input is not marked new, so the entry has no place to go back to.
// Appending it would bring back something the show had dropped.
TEST(EntrySave, AnEntryRemovedWhileOpenIsRefusedNotLost) {
    const auto a = savedEntryNamed("A"), gone = savedEntryNamed("Gone");
    EXPECT_EQ(saveRefusalOf(EntrySave::saveEntry({a}, {}, saveInputFor(gone))),
              "this entry was removed from the show while it was open here — nothing saved");
}

TEST(EntrySave, OnlyAnEntryInACollapsedGroupOpensItAndWritesTheGroups) {
    const std::set<std::string> collapsed{"Act 1", "Act 2", "Z"};
    struct Case {
        std::string group;
        // No value means there is nothing to write, which is not the same as writing an empty
        // list.
        std::optional<std::vector<std::string>> written;
    } cases[] = {
        {" Act 2 ", std::vector<std::string>{"Act 1", "Z"}},
        {"Act 3", std::nullopt},
        {"", std::nullopt},
    };
    const auto e = savedEntryNamed("A");
    for (const auto& c : cases) {
        auto in = saveInputFor(e);
        in.group = c.group;
        const auto plan = savePlanOf(EntrySave::saveEntry({e}, collapsed, in));
        EXPECT_EQ(plan.writeCollapsed, c.written) << c.group;
        // The plan carries the resulting set in either case: two groups once "Act 2" is opened,
        // otherwise all three.
        EXPECT_EQ(plan.collapsedGroups.size(), c.written ? 2u : 3u) << c.group;
    }
}

TEST(EntrySave, TheSheetsTextsFollowTheShow) {
    EXPECT_EQ(EntrySave::debounceGhost(100), "global 100");
    EXPECT_EQ(EntrySave::debounceGhost(1), "global 1");
    EXPECT_EQ(EntrySave::debounceGhost(0), "global off");
    EXPECT_EQ(EntrySave::debounceGhost(-3), "global off");
    EXPECT_TRUE(EntrySave::debounceTooltip(0).ends_with("\nBlank follows the show (0 ms); 0 fires on every copy."));

    // B is listed once and stays ahead of a, so the items are not sorted alphabetically regardless
    // of case. The empty group and the missing one add no item.
    std::vector<CueEntry> entries{savedEntryNamed("1", "B"), savedEntryNamed("2", "a"), savedEntryNamed("3", "B"), savedEntryNamed("4", ""),
                                  savedEntryNamed("5")};
    EXPECT_EQ(EntrySave::groupItems(entries), (std::vector<std::string>{"B", "a"}));

    const std::vector<Action> go{action::LogMessage{"go"}}, stop{action::LogMessage{"stop"}};
    // The expected lines come from ActionDSL itself, so these checks fix only how the two lists
    // are joined, not how an action is worded.
    const std::string goLine = ActionDSL::text(go), stopLine = ActionDSL::text(stop);
    EXPECT_EQ(EntrySave::compiledText({}, {}), "(no actions yet)");
    EXPECT_EQ(EntrySave::compiledText(go, {}), goLine);
    EXPECT_EQ(EntrySave::compiledText({}, stop), "— exit —\n" + stopLine);
    EXPECT_EQ(EntrySave::compiledText(go, stop), goLine + "\n— exit —\n" + stopLine);
}

}  // namespace
