// What the value row shows for each trigger type, with its captions,
// placeholders and hint, and the level fields' percentages.
#include "TriggerFixtures.h"
#include "ui/editor/TriggerLayout.h"

#include <gtest/gtest.h>

namespace {

// The shown columns of the value row, left to right, then the Channel and
// "When unmet" rows.
std::string shownColumns(const TriggerLayout& l) {
    std::string out;
    // The order of this table is the order of names in the result, so the expected strings in the
    // cases must list columns the same way. A flag left out of it would not take part in the
    // comparison.
    const std::pair<bool, const char*> columns[] = {
        {l.gpioColumns, "BOX INPUT MET"}, {l.console, "CONSOLE"}, {l.cueList, "LIST"}, {l.alias, "ALIAS"},
        {l.value1, "v1"}, {l.dots, "…"}, {l.value2, "v2"}, {l.deviceID, "ID"}, {l.condition, "CONDITION"},
        {l.level, "LEVEL"}, {l.high, "HIGH"}, {l.fires, "FIRES"}, {l.external, "EXT"},
        {l.channelRow, "| channel"}, {l.exitRow, "| exit"}};
    // Hidden columns add nothing, so one string comparison catches both a missing column and an
    // extra one. The space goes in only once there is text, which lets a type with no columns give
    // an empty string, as "Manual only" expects.
    for (const auto& [shown, name] : columns)
        if (shown) out += (out.empty() ? "" : " ") + std::string(name);
    return out;
}

// The types that show the exit row are the ones whose actions are captioned "WHEN MET"; the others
// say "ACTIONS". DMX level uses the second value field without the first, so its channel caption
// is cap2. HIGH is missing from its columns because it depends on the condition, which a later
// test varies.
TEST(TriggerLayout, EachTypeShowsItsColumnsUnderItsCaptions) {
    struct Case {
        std::string type, columns, row, actions, cap1, cap2;
    } cases[] = {
        {"MSC cue number", "LIST v1 ID", "VALUE", "ACTIONS", "CUE NUMBER", "MATCH VALUE"},
        {"MSC range", "LIST v1 … v2 ID FIRES | exit", "RANGE", "WHEN MET", "CUE FROM", "CUE TO"},
        {"MIDI note", "v1 | channel", "VALUE", "ACTIONS", "NOTE", "MATCH VALUE"},
        {"MIDI program change", "v1 | channel", "VALUE", "ACTIONS", "PROGRAM", "MATCH VALUE"},
        {"MIDI CC", "v1 v2 | channel", "CC · VALUE", "ACTIONS", "CC NUMBER", "MATCH VALUE"},
        {"OSC address", "v1", "VALUE", "ACTIONS", "VALUE", "MATCH VALUE"},
        {"Videohub route", "v1 … v2 EXT", "OUT · IN", "ACTIONS", "OUTPUT", "INPUT"},
        {"DMX level", "ALIAS v2 CONDITION LEVEL | exit", "ALIAS · CH · LEVEL", "WHEN MET", "VALUE", "CHANNEL"},
        {"Eos cue", "CONSOLE LIST v1 … v2", "EOS CUE", "ACTIONS", "CUE FROM", "CUE TO"},
        {"GPIO input", "BOX INPUT MET | exit", "GPIO", "WHEN MET", "VALUE", "MATCH VALUE"},
        {"Manual only", "", "VALUE", "ACTIONS", "VALUE", "MATCH VALUE"},
        {"", "v1", "VALUE", "ACTIONS", "VALUE", "MATCH VALUE"},
    };
    for (const auto& c : cases) {
        const auto l = triggerLayout(triggertest::typed(triggertest::Typed(c.type)));
        EXPECT_EQ(shownColumns(l), c.columns) << c.type;
        // Captions are compared even where the field is hidden: GPIO input shows neither value
        // field, yet both still carry the general captions.
        EXPECT_EQ(std::tuple(l.valueCaption, l.actionsCaption, l.value1Caption, l.value2Caption),
                  std::tuple(c.row, c.actions, c.cap1, c.cap2))
            << c.type;
    }
}

// With one MSC range bound typed, the empty field shows that bound, because a single bound is read
// as both ends: "5" alone reads as 5 to 5. The filled field keeps its own "low" or "high".
TEST(TriggerLayout, PlaceholdersFollowTheTypeAndTheOtherRangeBound) {
    struct Case {
        triggertest::Typed in;
        std::string ph1, ph2;
    } cases[] = {
        {triggertest::Typed("MSC range"), "low", "high"},
        {triggertest::Typed("MSC range", "5"), "low", "5"},
        {triggertest::Typed("MSC range", "", "9"), "9", "high"},
        {triggertest::Typed("Eos cue"), "any cue", "(exact)"},
        {triggertest::Typed("Videohub route"), "output #", "any input"},
        {triggertest::Typed("DMX level"), "value", "channel"},
        {triggertest::Typed("OSC address"), "value", "match·any"},
    };
    for (const auto& c : cases) {
        const auto l = triggerLayout(triggertest::typed(c.in));
        EXPECT_EQ(std::pair(l.value1Placeholder, l.value2Placeholder), std::pair(c.ph1, c.ph2)) << c.in.type;
    }
}

// The loop takes its types from TriggerTitles::types, so a type added there needs a hint or a
// place among the two exceptions.
TEST(TriggerLayout, TheHintIsEmptyOnlyWhereThereIsNothingToExplain) {
    for (const auto& type : TriggerTitles::types) {
        const auto hint = triggerLayout(triggertest::typed(triggertest::Typed(type))).hint;
        EXPECT_EQ(hint.empty(), type == "OSC address" || type == "Manual only") << type;
    }
    EXPECT_EQ(triggerLayout(triggertest::typed(triggertest::Typed(""))).hint, "");
    EXPECT_EQ(triggerLayout(triggertest::typed(triggertest::Typed("MIDI note"))).hint,
              triggerLayout(triggertest::typed(triggertest::Typed("MIDI program change"))).hint);
    EXPECT_EQ(triggerLayout(triggertest::typed(triggertest::Typed("MIDI CC"))).hint,
              "fields: CC number · value (empty = any value). Fires on every matching message.");
}

// The percentage is the level over 255, rounded: 128 gives 50.2 and shows 50%, 5 gives 1.96 and
// shows 2%. Text that is not a whole number from 0 to 255 leaves the bare caption, though a plus
// sign is accepted. With no condition chosen (-1) the row looks as it does for "within".
TEST(TriggerLayout, LevelCaptionsCarryThePercentageAndHighShowsOnlyForWithin) {
    struct Case {
        int condition;
        std::string level, high, levelCaption, highCaption;
        bool highShown;
    } cases[] = {
        {TriggerTitles::atOrAbove, "128", "255", "LEVEL  ·  50%", "HIGH  ·  100%", false},
        {TriggerTitles::within, "0", "255", "LOW  ·  0%", "HIGH  ·  100%", true},
        {TriggerTitles::within, "+5", "5", "LOW  ·  2%", "HIGH  ·  2%", true},
        {TriggerTitles::exactly, "256", "-1", "LEVEL", "HIGH", false},
        {TriggerTitles::atOrBelow, "12a", " 5", "LEVEL", "HIGH", false},
        {-1, "", "", "LOW", "HIGH", true},
    };
    for (const auto& c : cases) {
        const auto l = triggerLayout(triggertest::typed(triggertest::Typed("DMX level").lvl(c.level, c.high).cond(c.condition)));
        // The high caption is worked out even while the field is hidden, as the first case shows.
        EXPECT_EQ(std::tuple(l.levelCaption, l.highCaption, l.high), std::tuple(c.levelCaption, c.highCaption, c.highShown))
            << c.level << " " << c.high;
    }
    // Only the DMX level type shows a percentage.
    EXPECT_EQ(asPercent("MIDI CC", "128"), "");
    // The result brings its own spaces and dot, so it can be appended to a caption as it is, and
    // an empty result leaves the caption unchanged.
    EXPECT_EQ(asPercent("DMX level", "128"), "  ·  50%");
}

}  // namespace
