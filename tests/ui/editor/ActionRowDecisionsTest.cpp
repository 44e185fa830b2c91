// What a row shows for each kind, and how its pop-ups keep the operator's
// choice, take a name created on the spot and say what a DMX value means.
#include "EditorFixtures.h"

#include <gtest/gtest.h>

using editortest::RowInput;

// rowWith takes its input by position: the kind, the choices for pop-ups A to D, then the texts of
// f1, f2, f3 and the delay field dF. Kinds that appear twice show that a choice inside the row
// matters too: HyperDeck goto shows A and B with a number field, while record shows all four
// pop-ups and gets f1 only once the clip is named with the time.
TEST(ActionRowDecisions, EachKindShowsItsControlsAndPlaceholders) {
    struct Case {
        RowInput in;
        // The loop collects letters in the order A to D, so a case has to list them in that order.
        std::string shownPopups;         // letters of the shown pop-ups
        std::string f1, f2, f3;          // placeholders; empty: hidden
        // DMX set alone shows the percent label, and Wait alone hides the delay field, so the
        // other cases keep these defaults.
        bool pct = false, delay = true;
    } cases[] = {
        {{"OSC send"}, "A", "/address", "args (opt)", ""},
        {{"MSC GO"}, "A", "cue", "list (opt)", ""},
        {{"MSC command"}, "AB", "", "", ""},
        {{"MSC fire macro"}, "A", "macro 0-127", "", ""},
        {{"Note (on+off)"}, "AB", "note", "vel 100", ""},
        {{"Note on"}, "AB", "note", "vel 100", ""},
        {{"Note off"}, "AB", "note", "", ""},
        {{"CC"}, "AB", "cc", "value", ""},
        {{"Program change"}, "AB", "program", "", ""},
        {{"Aftertouch"}, "AB", "note", "value", ""},
        {{"Videohub route"}, "ABC", "", "", ""},
        {{"GALAXY mute"}, "AB", "channel #", "on/off", ""},
        {{"GALAXY gain"}, "AB", "channel #", "dB", ""},
        {{"GALAXY recall"}, "A", "snapshot", "excl 9", ""},
        {{"GALAXY set path"}, "A", "/path", "value", ""},
        {{"DMX set"}, "A", "", "ch 1-512", "value 0-255", true},
        {{"HyperDeck", "Deck", "record"}, "ABCD", "", "", ""},
        {{"HyperDeck", "Deck", "record", "", "name clip with the time"}, "ABCD", "name starts with", "", ""},
        {{"HyperDeck", "Deck", "goto"}, "AB", "clip/slot #", "", ""},
        {{"PTZ camera"}, "AB", "preset #", "", ""},
        {{"HELO"}, "AB", "", "", ""},
        {{"GPIO relay", "Box", "", "on"}, "ABC", "", "", ""},
        {{"GPIO relay", "Box", "", "pulse"}, "ABC", "500 ms", "", ""},
        {{"Wait"}, "", "ms", "", "", false, false},
        {{"Log message"}, "", "text for the log", "", ""},
        {{"(none)"}, "", "", "", ""},
    };
    for (const auto& c : cases) {
        // The choices for B, C and D join the trace because HyperDeck and GPIO relay have several
        // cases each, which the kind alone would not tell apart.
        SCOPED_TRACE(c.in.kind + " " + c.in.b + " " + c.in.c + " " + c.in.d);
        const auto row = editortest::rowWith(editortest::showContext(), c.in);
        std::string shown;
        for (auto [letter, popup] : {std::pair{'A', &row->popupA}, std::pair{'B', &row->popupB},
                                     std::pair{'C', &row->popupC}, std::pair{'D', &row->popupD}})
            if (popup->shown) shown += letter;
        EXPECT_EQ(shown, c.shownPopups);
        // A hidden field is compared as empty, so a placeholder still stored in it does not fail
        // the case.
        EXPECT_EQ(row->f1.shown ? row->f1.placeholder : "", c.f1);
        EXPECT_EQ(row->f2.shown ? row->f2.placeholder : "", c.f2);
        EXPECT_EQ(row->f3.shown ? row->f3.placeholder : "", c.f3);
        EXPECT_EQ(row->pctShown, c.pct);
        EXPECT_EQ(row->dF.shown, c.delay);
    }
}

TEST(ActionRowDecisions, TooltipsFollowTheKindAndWhatTheHubOrDeckSays) {
    auto ctx = editortest::showContext();
    // This has to happen before rowWith, because the hub's tooltips are chosen from the connection
    // state found in the context while the row is set up.
    ctx.vhPorts["Hub"].connected = false;
    const auto hub = editortest::rowWith(ctx, {"Videohub route", "Hub"});
    EXPECT_EQ(hub->popupB.tooltip,
              "this hub has not connected — plain numbers only; its names and real port count load when it does");
    EXPECT_EQ(hub->popupC.tooltip, hub->popupB.tooltip);
    const auto deck = editortest::rowWith(ctx, {"HyperDeck", "Deck", "record"});
    EXPECT_EQ(deck->popupC.tooltip,
              "set the deck's timecode from this computer's clock just before recording, so the clip starts at the "
              "real time of day. It switches the deck off external or embedded timecode");
    const auto relay = editortest::rowWith(ctx, {"GPIO relay", "Box", "", "pulse"});
    EXPECT_EQ(relay->f1.tooltip, "how long the pulse lasts, in ms. Blank = 500 ms");
    EXPECT_EQ(relay->popupB.items.front(), "1 · Door");
    // another kind clears what it leaves empty
    relay->setKind("Wait");
    // The GPIO relay row is reused rather than built anew, so a text that configure() forgets to
    // reset for the new kind would still be there to fail the checks below.
    relay->configure();
    EXPECT_EQ(relay->popupA.tooltip, "");
    EXPECT_EQ(relay->popupC.tooltip, "");
    EXPECT_EQ(relay->f1.tooltip, "milliseconds before the next action");
}

TEST(ActionRowDecisions, PopUpsKeepTheChoiceWhereTheirListsAllowIt) {
    // "@7" chooses an item by index instead of by title. Item 0 of the channel list is the device
    // default, so index 7 is channel 7.
    const auto row = editortest::rowWith(editortest::showContext(), {"CC", "Keys", "@7"});
    row->setKind("Note on");
    row->changed();
    EXPECT_EQ(row->popupA.title(), "Keys");
    EXPECT_EQ(row->popupB.selected, 7);
    // a name from another sort of list does not follow a change of kind
    row->setKind("OSC send");
    row->changed();
    // "Keys" is a MIDI name and the OSC list does not hold it, so the pop-up falls back to its
    // first item.
    EXPECT_EQ(row->popupA.title(), "Lights");

    const auto empty = editortest::rowWith(editortest::emptyContext(), {"OSC send"});
    // The placeholder stands in front of the creation item, so a row in an empty show does not
    // open with "＋ New…" already chosen.
    EXPECT_EQ(empty->popupA.items, (std::vector<std::string>{"(no OSC destination yet)", NEW_ALIAS_ITEM}));
    RowPopup fixed{.items = {"a"}, .selected = 0};
    ActionRowUI::setPopup(fixed, {});
    // An empty list becomes a single dash, so the pop-up still has an item and a title. A build
    // must not take that dash for a real choice; the Videohub case at the end of this file checks
    // it.
    EXPECT_EQ(fixed.items, std::vector<std::string>{"—"});
    RowPopup commands{.items = {"x", "STOP"}, .selected = 1};
    ActionRowUI::setPopup(commands, {"ALL_OFF", "RESET"});
    // The choice is matched by title, not by position: "STOP" was item 1, and keeping the index
    // would have chosen "RESET". With no matching title the first item is taken.
    EXPECT_EQ(commands.title(), "ALL_OFF");
}

TEST(ActionRowDecisions, NewNameIsCreatedSelectedAndOfferedToTheOtherRows) {
    auto ctx = editortest::showContext();
    std::vector<std::string> asked;
    std::optional<std::string> answer;
    // The stub stands in for the dialog. It captures answer by reference, so the test can switch
    // from a cancelled dialog (no value) to a typed name without touching the rows.
    ctx.createAlias = [&](const std::string& kind) {
        asked.push_back(kind);
        return answer;
    };
    ActionRowUI first(ctx), other(ctx);
    int changes = 0;
    first.onChange = [&] { ++changes; };

    first.popupA.select(NEW_ALIAS_ITEM);
    // changed() returns true as long as the row still exists afterwards, also when the dialog was
    // cancelled.
    EXPECT_TRUE(first.changed());
    EXPECT_EQ(first.popupA.selected, 0);  // cancelled

    answer = "Desk2";
    first.popupA.select(NEW_ALIAS_ITEM);
    first.changed();
    EXPECT_EQ(first.popupA.title(), "Desk2");
    // A new row starts on a kind that lists OSC names, hence "osc". There is one question per
    // choice of the item, and the cancelled one counts.
    EXPECT_EQ(asked, (std::vector<std::string>{"osc", "osc"}));
    // One notification for each changed() call: cancelling still reports one, and creating a name
    // does not add a second.
    EXPECT_EQ(changes, 2);
    // The other row does not refresh by itself. Its next configure() reads the list again and
    // finds the name that the first row added.
    other.configure();
    EXPECT_EQ(other.popupA.items, (std::vector<std::string>{"Lights", "Desk2", NEW_ALIAS_ITEM}));

    // "MSC command" asks only for its MIDI pop-up; a shown "＋ New…" refuses to build
    const auto msc = editortest::rowWith(ctx, {"MSC command"});
    // Pop-up A of this kind holds the commands and B the MIDI device, so the item is chosen in B.
    // build() only refuses it; the dialog runs from changed().
    msc->popupB.select(NEW_ALIAS_ITEM);
    EXPECT_EQ(editortest::messageOf(msc->build()),
              "no alias selected — use ＋ New… to create one, or add it in Settings → Aliases");
    answer = "Pad";
    msc->changed();
    EXPECT_EQ(asked.back(), "midi");
    EXPECT_EQ(msc->popupB.title(), "Pad");
}

// Every row that names a device lists the show's devices of its kind, and
// "＋ New…" there makes one of that kind: never another kind's, never a
// MIDI alias.
TEST(ActionRowDecisions, EachDeviceRowListsAndMakesItsOwnKind) {
    auto ctx = editortest::emptyContext();
    // Each kind gets a name with its own number, so a row that lists devices of the wrong kind
    // shows the wrong name at once.
    for (const DeviceKind kind : allDeviceKinds) ctx.namesOf(kind) = {"dev" + std::to_string(int(kind))};
    std::vector<std::string> asked;
    ctx.createAlias = [&](const std::string& code) -> std::optional<std::string> {
        asked.push_back(code);
        return "made " + code;
    };
    int deviceRows = 0;
    for (const std::string& title : ActionRowUI::kinds) {
        SCOPED_TRACE(title);
        const auto sort = ActionRowUI::namesOf(title);
        // Skips kinds that list no names, and those whose names are not devices.
        if (!sort || sort->of != AliasSort::Of::device) continue;
        ++deviceRows;
        const std::string code(deviceKindUI(sort->device).dialog.code);
        const auto row = editortest::rowWith(ctx, {title});
        // The show's one of the kind first (then any made by an earlier row).
        ASSERT_FALSE(row->popupA.items.empty());
        EXPECT_EQ(row->popupA.items.front(), "dev" + std::to_string(int(sort->device)));
        EXPECT_EQ(row->popupA.items.back(), NEW_ALIAS_ITEM);
        // Cleared for each row, so the comparison below proves exactly one question with this
        // row's code.
        asked.clear();
        row->popupA.select(NEW_ALIAS_ITEM);
        ASSERT_TRUE(row->changed());
        EXPECT_EQ(asked, std::vector<std::string>{code});
        EXPECT_EQ(row->popupA.title(), "made " + code);
    }
    // Without this count the test would pass with nothing checked if namesOf stopped reporting
    // devices. A new device row has to raise it.
    EXPECT_EQ(deviceRows, 9);  // Videohub, four GALAXY, HyperDeck, PTZ, HELO, GPIO
    EXPECT_EQ(ActionRowUI::namesOf("Wait"), std::nullopt);
    EXPECT_EQ(ActionRowUI::namesOf("not a kind"), std::nullopt);
}

TEST(ActionRowDecisions, ARowEndedByTheCreationDialogIsNotTouchedAfterIt) {
    auto ctx = editortest::showContext();
    auto row = std::make_unique<ActionRowUI>(ctx);
    // The stub destroys the row in the middle of its own changed() call. It reads no capture after
    // the reset, and changed() must likewise not touch a member once the dialog returns.
    row->ctx.createAlias = [&row](const std::string&) -> std::optional<std::string> {
        row.reset();  // the list dropped the row while the dialog ran
        return "Late";
    };
    row->popupA.select(NEW_ALIAS_ITEM);
    // False tells the caller that the row is gone and must not be used again.
    EXPECT_FALSE(row->changed());
    EXPECT_EQ(row, nullptr);
}

// The value is a share of 255, rounded to a whole percent: 128 / 255 is 50.2 and gives 50%, 64 /
// 255 is 25.1 and gives 25%. Text that is no number from 0 to 255 leaves the label empty.
TEST(ActionRowDecisions, PercentReadsTheTrimmedDMXValue) {
    const std::pair<const char*, const char*> cases[] = {
        {"128", "= 50%"}, {" 255 ", "= 100%"}, {"0", "= 0%"}, {"+64", "= 25%"},
        {"256", ""},      {"-1", ""},          {"ab", ""},    {"", ""},
    };
    for (auto [typed, said] : cases) {
        const auto row = editortest::rowWith(editortest::showContext(), {"DMX set", "", "", "", "", "", "", typed});
        row->refreshPercent();
        EXPECT_EQ(row->pctLabel, said) << typed;
    }
}

TEST(ActionRowDecisions, TheTestButtonFollowsTestModeAndHandsTheBuiltStepOn) {
    auto ctx = editortest::showContext();
    bool testing = false;
    ctx.testModeNow = [&] { return testing; };
    std::vector<std::pair<BuiltActions, std::string>> runs;
    ctx.runTest = [&](const BuiltActions& built, const std::string& label) { runs.emplace_back(built, label); };
    const auto row = editortest::rowWith(ctx, {"Note on", "", "", "", "", "60", "", "", "250"});
    EXPECT_FALSE(row->testShown);
    testing = true;
    // The button's visibility is settled in configure(), so a switch of the test mode shows only
    // after the next call.
    row->configure();
    EXPECT_TRUE(row->testShown);
    row->testTapped();
    row->f1.text = "600";
    // A step that cannot be built is handed to runTest as well, with the error in place of the
    // actions; the button does not hold it back.
    row->testTapped();
    ASSERT_EQ(runs.size(), 2u);
    // The 250 ms delay becomes a Wait in front of the note. The blank velocity gives 100, and with
    // no device chosen the channel is 1.
    EXPECT_EQ(runs[0].first, (BuiltActions{std::vector<Action>{action::Wait{250}, action::MidiNoteOn{60, 100, 1, std::nullopt}}}));
    EXPECT_EQ(runs[0].second, "Note on");
    EXPECT_EQ(runs[1].first, (BuiltActions{DSLError{"Note on: note 0–127"}}));
}

TEST(ActionRowDecisions, OnlyAShownPopUpLeftOnNewStopsTheBuildAndAnEmptyPortListIsNoPort) {
    const auto note = editortest::rowWith(editortest::showContext(), {"Note on", "", "", "", "", "60"});
    // Note on does not use pop-up C, so the test plants the creation item there by hand and then
    // changes nothing but its visibility.
    note->popupC = RowPopup{.items = {NEW_ALIAS_ITEM}, .selected = 0, .shown = false};
    EXPECT_EQ(editortest::messageOf(note->build()), "(built)");
    note->popupC.shown = true;
    EXPECT_EQ(editortest::messageOf(note->build()),
              "no alias selected — use ＋ New… to create one, or add it in Settings → Aliases");

    // a hub that never connected, with no titles to offer: nothing to route
    auto ctx = editortest::emptyContext();
    ctx.namesOf(DeviceKind::videohub) = {"Hub"};
    const auto hub = editortest::rowWith(ctx, {"Videohub route", "Hub"});
    EXPECT_EQ(hub->popupB.items, std::vector<std::string>{"—"});
    // The dash is item 0, and reading it as a port would route output 1 to input 1. It has to
    // count as no choice.
    EXPECT_EQ(editortest::messageOf(hub->build()), "Videohub route: choose an output and an input");
}
