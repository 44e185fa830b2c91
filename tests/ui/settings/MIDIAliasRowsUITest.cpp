// The MIDI alias section's decisions without widgets: the port pop-ups with
// a port this machine lacks, what a pick stores, the formats heard as the
// operator ticks them, the format sent, the device IDs as shown, the name a
// new alias gets and the check a confirmed removal makes.
#include "ui/settings/MIDIAliasRowsUI.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace RowsUI = MIDIAliasRowsUI;
using IDs = std::optional<MSCAddress::IDList>;

// The machine's list holds "Desk In" twice, so a stored name alone cannot tell the two apart: the
// first one, index 1, is shown as selected. A stored port that is not in the list goes after the
// four listed items, at index 4, so the places of the others never shift.
TEST(MIDIAliasRowsUI, PortPopupsListTheNamesAfterNoPortAndKeepAPortThisMachineLacks) {
    const std::vector<std::string> names = {"Desk In", "USB MIDI", "Desk In"};
    const std::vector<std::string> listed = {"—", "Desk In", "USB MIDI", "Desk In"};
    struct Case {
        std::optional<std::string> stored;
        std::optional<std::string> added;  // the item added for a port this machine lacks
        int selected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, 0},
        {"", std::nullopt, 0},
        {"USB MIDI", std::nullopt, 2},
        {"Desk In", std::nullopt, 1},
        {"Other Desk", "Other Desk  (not present)", 4},
        // Names that hold the mark themselves are names like any other.
        {"x  (not present)", "x  (not present)  (not present)", 4},
        {"  (not present)x", "  (not present)x  (not present)", 4},
    };
    for (const auto& c : cases) {
        const std::string what = c.stored.value_or("(unset)");
        const auto plan = RowsUI::portPopup(names, c.stored, "tip");
        auto items = listed;
        if (c.added) items.push_back(*c.added);
        EXPECT_EQ(plan.popup.items, items) << what;
        EXPECT_EQ(plan.popup.selected, c.selected) << what;
        EXPECT_EQ(plan.popup.tooltip, "tip");
        // The popup's items and the ports behind them are parallel lists, one port for each item.
        // The sizes are asserted before the indexing below, since a shorter list would be read
        // past its end.
        ASSERT_EQ(plan.ports.size(), items.size()) << what;
        // Picking what shows stores what was stored: the missing port kept
        // exactly, "—" nothing.
        const auto picked = plan.ports[std::size_t(plan.popup.selected)];
        // A stored empty string comes back as nullopt, so "no port" has one form after a pick. The
        // marked title is for show only: "Other Desk" comes back without "(not present)".
        EXPECT_EQ(picked, c.stored && !c.stored->empty() ? c.stored : std::nullopt) << what;
        EXPECT_EQ(plan.ports[0], std::nullopt);
        EXPECT_EQ(plan.ports[2], "USB MIDI");
    }
    // With no ports at all the list is just "—" and the kept port, which therefore sits at index
    // 1.
    const auto none = RowsUI::portPopup({}, "Gone", "");
    EXPECT_EQ(none.popup.items, (std::vector<std::string>{"—", "Gone  (not present)"}));
    EXPECT_EQ(none.popup.selected, 1);
    EXPECT_EQ(none.ports[1], "Gone");
}

TEST(MIDIAliasRowsUI, TheProgramsOwnSourceIsNeverListedAndRepeatsStay) {
    // Only the program's own name is dropped. The second "Desk" stays and the order is kept.
    EXPECT_EQ(RowsUI::listedPorts({"Desk", "Parlane Out", "?", "Desk"}, "Parlane Out"),
              (std::vector<std::string>{"Desk", "?", "Desk"}));
    EXPECT_EQ(RowsUI::listedPorts({"Show Out"}, "Show Out"), std::vector<std::string>{});
}

TEST(MIDIAliasRowsUI, TickingFormatsStoresThemSortedAndTitlesThePulldown) {
    // The operator's ticks, one after the other, from "any format".
    struct Step {
        int code;
        IDs stored;
        std::string title;
    };
    // Each step starts from the result of the one before, so their order matters. Ticking 0x7F
    // twice adds 127 and then takes it out, leaving {1, 16}; -1 clears the whole list. Unticking
    // the last format gives nullopt rather than an empty list, so the title returns to "any
    // format".
    const std::vector<Step> steps = {
        {0x7F, MSCAddress::IDList{127}, "7F"},
        {0x01, MSCAddress::IDList{1, 127}, "01, 7F"},
        {0x10, MSCAddress::IDList{1, 16, 127}, "01, 10, 7F"},
        {0x7F, MSCAddress::IDList{1, 16}, "01, 10"},
        {-1, std::nullopt, "any format"},
        {0x02, MSCAddress::IDList{2}, "02"},
        {0x02, std::nullopt, "any format"},
    };
    IDs formats;
    for (const auto& step : steps) {
        formats = RowsUI::toggledFormats(formats, step.code);
        EXPECT_EQ(formats, step.stored) << step.code;
        EXPECT_EQ(RowsUI::formatsTitle(formats), step.title) << step.code;
    }
    // An empty list is not the same as nullopt: its title is blank, not "any format".
    EXPECT_EQ(RowsUI::formatsTitle(MSCAddress::IDList{}), "");
    // Titles are hexadecimal with at least two digits, in the order of the list given: 300 is 12C
    // and 5 is 05. The sorting is done on toggling, not here.
    EXPECT_EQ(RowsUI::formatsTitle(MSCAddress::IDList{300, 5}), "12C, 05");
}

TEST(MIDIAliasRowsUI, ThePulldownTicksAnyFormatOrTheListedOnes) {
    const auto any = RowsUI::formatsItems(std::nullopt);
    // The two extra rows are "any format" and the separator, so the formats themselves start at
    // index 2.
    ASSERT_EQ(any.size(), 2u + MSCAddress::formats().size());
    EXPECT_EQ(any[0].title, "any format");
    EXPECT_TRUE(any[0].ticked);
    EXPECT_EQ(any[0].value, -1);
    EXPECT_TRUE(any[1].separator);
    EXPECT_EQ(any[2].title, "01 Lighting (General)");
    EXPECT_EQ(any.back().title, "7F All-types");
    for (std::size_t i = 2; i < any.size(); ++i) EXPECT_FALSE(any[i].ticked);

    const auto some = RowsUI::formatsItems(MSCAddress::IDList{1, 127});
    EXPECT_FALSE(some[0].ticked);
    std::vector<int> ticked;
    for (const auto& item : some)
        if (item.ticked) ticked.push_back(item.value);
    EXPECT_EQ(ticked, (std::vector<int>{1, 127}));
}

TEST(MIDIAliasRowsUI, TheFormatSentShowsTheStoredOneOrTheShows) {
    const auto items = RowsUI::txFormatItems();
    // No separator here, so only one row comes before the formats.
    ASSERT_EQ(items.size(), 1u + MSCAddress::formats().size());
    EXPECT_EQ(items[0].title, "show format");
    EXPECT_EQ(items[0].value, -1);
    struct Case {
        std::optional<std::int64_t> stored;
        std::string shown;
    };
    // The selection is an index into the items, not a format code. Codes outside the table,
    // negative or too large ones included, must still give a valid index, here that of "show
    // format".
    for (const Case& c : std::vector<Case>{{std::nullopt, "show format"},
                                           {0x01, "01 Lighting (General)"},
                                           {0x7F, "7F All-types"},
                                           {0x07, "show format"},  // not in the table
                                           {-3, "show format"},
                                           {500, "show format"}})
        EXPECT_EQ(items[std::size_t(RowsUI::txFormatSelected(c.stored))].title, c.shown);
    // -1 is the value of the "show format" item, and picking it stores nothing.
    EXPECT_EQ(RowsUI::pickedTxFormat(-1), std::nullopt);
    EXPECT_EQ(RowsUI::pickedTxFormat(0x10), 0x10);
}

TEST(MIDIAliasRowsUI, RowTextsShowTheStoredNumbers) {
    EXPECT_EQ(RowsUI::numberText(std::nullopt), "");
    EXPECT_EQ(RowsUI::numberText(7), "7");
    EXPECT_EQ(MSCAddress::idsText(MSCAddress::IDList{1, 3, 4, 5, 9}), "1, 3-5, 9");
    // Two neighbours stay separate; the run 3, 4, 5 above is joined as "3-5".
    EXPECT_EQ(MSCAddress::idsText(MSCAddress::IDList{3, 4}), "3, 4");
    const RowPopup pc = RowsUI::pcPopup(true);
    EXPECT_EQ(pc.items, (std::vector<std::string>{"PC 0–127", "PC 1–128"}));
    EXPECT_EQ(pc.selected, 1);
    EXPECT_EQ(RowsUI::pcPopup(false).selected, 0);
}

TEST(MIDIAliasRowsUI, ANewAliasIsNamedByNothingTheShowHas) {
    struct Case {
        std::size_t count;
        std::set<std::string> taken;
        std::string name;
    };
    // With a count of 2 the first number tried is 3; "alias 3" is taken, so 4 is used, although
    // "alias 2" is free. Numbers below the count plus one are not filled in.
    const std::vector<Case> cases = {
        {0, {}, "alias 1"},
        {1, {"alias 1"}, "alias 2"},
        {2, {"alias 1", "alias 3"}, "alias 4"},  // from the count plus one upwards
        {0, {"alias 1"}, "alias 2"},             // a destination or device already called so
        {1, {"Desk", "alias 2", "alias 3"}, "alias 4"},
    };
    for (const auto& c : cases) EXPECT_EQ(RowsUI::newAliasName(c.count, c.taken), c.name);
}

TEST(MIDIAliasRowsUI, AConfirmedRemovalNeedsTheNameStillAtItsPlace) {
    const std::vector<MIDIAlias> list = {{.name = "Desk"}, {.name = "Sound"}};
    EXPECT_TRUE(RowsUI::stillHolds(list, {1, "Sound"}));
    EXPECT_FALSE(RowsUI::stillHolds(list, {1, "Desk"}));   // renamed, or another moved there
    // Index 2 equals the size of the list, so it is just past the end and must give false without
    // reading an entry. The empty list below is the same edge at index 0.
    EXPECT_FALSE(RowsUI::stillHolds(list, {2, "Sound"}));  // removed meanwhile
    EXPECT_FALSE(RowsUI::stillHolds({}, {0, "Desk"}));
    EXPECT_EQ(RowsUI::removalMessage("Desk"),
              "MIDI alias “Desk” — cues that target it will fault until another alias takes the name");
}
