// A stored step loads into a row that builds it again unchanged, also after
// the operator changes something in the row; what the row's lists cannot
// show is kept or capped, never swapped for another choice.
#include "EditorFixtures.h"

#include <gtest/gtest.h>

#include <set>

using editortest::showContext;

namespace {

// A step to load, and what the row must build from it. The second member is filled in only where
// the row normalises the step.
struct RoundTrip {
    Action stored;
    std::optional<Action> builds = std::nullopt;  // none: the stored step itself
};

// Steps the row cannot show in its usual form are here on purpose: commands missing from the
// lists, names the show does not define, a port beyond the list's cap, GALAXY paths that fit
// neither mute nor gain. They must come back as they were, because opening and saving a row must
// not alter a show.
std::vector<RoundTrip> roundTrips() {
    using namespace action;
    const auto none = std::nullopt;
    // Cases with two steps are those that change on the way. Channel 0 becomes 1 and channel 20
    // becomes 16, the nearest valid ones. HyperDeck flags stored as false come back as absent. In
    // the first OSC step the string "3" must stay a string and not turn into the integer 3, and
    // the empty string and the one with quotes must survive being written into a single text
    // field.
    return {
        {OscSend{"Lights", "/go ", {OSCArg{1}, OSCArg{2.5f}, OSCArg{std::string("3")}, OSCArg{std::string("a b")},
                                    OSCArg{std::string()}, OSCArg{std::string("say \"hi\"")}}}},
        {OscSend{"Lights", "/go", {}}},
        {MscGo{"1.5", none}},
        {MscGo{"12", "Keys"}},
        {MscGoList{"3", "2", "Desk"}},
        {MscGoList{"3", "2", none}},
        {MscCommand{"RESUME", none}},
        {MscCommand{"GO_OFF", "Desk"}},
        {MscCommand{"SET", "Keys"}},  // a command the list lacks is kept
        {MscFire{0, none}},
        {MscFire{127, "Desk"}},
        {MidiNoteOut{60, 100, 16, "Desk"}},
        {MidiNoteOut{0, 0, 1, none}},
        {MidiNoteOn{127, 1, 9, "Keys"}},
        {MidiNoteOff{64, 2, none}},
        {MidiCCOut{7, 127, 3, "Keys"}},
        {MidiPCOut{128, 4, "Desk"}},
        {MidiPCOut{0, 4, none}},
        {MidiATOut{60, 90, 10, "Keys"}},
        {MidiNoteOn{60, 100, 0, none}, MidiNoteOn{60, 100, 1, none}},
        {MidiNoteOn{60, 100, 20, none}, MidiNoteOn{60, 100, 16, none}},
        {DmxSet{"house", 512, 255}},
        {VideohubRoute{12, 8, "Hub"}},
        {VideohubRoute{40, 3, "Hub"}},
        {VideohubRoute{5000, 1, "Hub"}},
        {HyperDeck{"Deck", "record", none, none, none, none}},
        {HyperDeck{"Deck", "record", none, true, true, "Act1"}},
        {HyperDeck{"Deck", "record", none, none, true, none}},
        {HyperDeck{"Deck", "goto", 4, none, none, none}},
        {HyperDeck{"Deck", "play", none, none, none, none}},
        {HyperDeck{"Deck", "shuttle", 2, none, none, none}},  // a raw command stays itself
        {HyperDeck{"Deck", "record", none, false, false, none}, HyperDeck{"Deck", "record", none, none, none, none}},
        {Ptz{"Cam", "recall", 12}},
        {Ptz{"Cam", "home", none}},
        {Ptz{"Cam", "zoom", 3}},
        {Wait{250}},
        {LogMessage{"house open"}},
        {GalaxyControl{"Gal", "/processing/output/12/gain", "-6.5"}},
        {GalaxyControl{"Gal", "/processing/input/8/mute", "true"}},
        {GalaxyControl{"Gal", "/processing/output/1/mute", "false"}},
        {GalaxyControl{"Gal", "/processing/output/1/mute", "yes"}},
        {GalaxyControl{"Gal", "/processing/input/9/mute", "true"}},
        {GalaxyControl{"Gal", "/processing/output/03/gain", "1"}},
        {GalaxyControl{"Gal", "/other/mute", "true"}},
        {GalaxyControl{"Gal", "/mute", "false"}},
        {GalaxyControl{"Gal", "/processing/output/2/gain", "nan"}},
        {GalaxyControl{"Gal", "/processing/output/2/level", "3"}},
        {GalaxyRecall{"Gal", 4, 0}},
        {GalaxyRecall{"Gal", 255, 511}},
        // a recall always goes out with its exclusion: none means the default
        {GalaxyRecall{"Gal", 4, std::nullopt}, GalaxyRecall{"Gal", 4, 9}},
        {GpioRelay{"Box", 3, "pulse", 750}},
        {GpioRelay{"Box", 3, "pulse", std::nullopt}},
        {GpioRelay{"Box", 1, "toggle", std::nullopt}},
        {GpioRelay{"Box", 12, "on", std::nullopt}},
        {GpioRelay{"Box", 2, "blink", std::nullopt}},
        {Helo{"Helo", "stop streaming"}},
        {Helo{"Helo", "pause"}},
        // names the show no longer defines
        {OscSend{"Gone", "/x", {}}},
        {MidiCCOut{1, 2, 3, "Gone"}},
        {DmxSet{"gone", 1, 0}},
        {HyperDeck{"Gone", "stop", none, none, none, none}},
        {VideohubRoute{2, 2, "Gone"}},
    };
}

// Uses a new row and a new context each time, so nothing carries over from one step to the next.
// The result holds either the action or the error that build() gave.
std::variant<Action, DSLError> loadedAndBuilt(const Action& stored, bool refill) {
    ActionRowUI row(showContext());
    row.load(stored);
    // changed() fills the pop-ups again from their lists, the moment when a choice the lists do
    // not hold could get lost.
    if (refill) row.changed();
    return row.build();
}

}  // namespace

TEST(ActionRowLoad, EveryStoredStepBuildsBackAlsoAfterARefill) {
    for (const auto& trip : roundTrips()) {
        SCOPED_TRACE(trip.stored.summary());
        // Without a second member the stored step itself is the expectation.
        const Action expected = trip.builds.value_or(trip.stored);
        for (bool refill : {false, true}) {
            SCOPED_TRACE(refill ? "after a change" : "as loaded");
            const auto built = loadedAndBuilt(trip.stored, refill);
            // Fatal, since std::get on the error alternative would throw; the row's message is
            // printed instead.
            ASSERT_TRUE(std::holds_alternative<Action>(built)) << editortest::messageOf(built);
            EXPECT_EQ(std::get<Action>(built), expected);
        }
    }
}

// Guards the list above: the indices of the stored steps are collected in a set, so repeats count
// once, and the total must equal the number of alternatives. A new action type without a round
// trip fails here.
TEST(ActionRowLoad, EveryKindAppearsInTheRoundTrips) {
    std::set<std::size_t> cases;
    for (const auto& trip : roundTrips()) cases.insert(trip.stored.index());
    EXPECT_EQ(cases.size(), std::variant_size_v<Action::JsonCases>);
}

// A GALAXY step loads as mute or gain only if that row would write the same text again. "false"
// shows as "off" and builds "false", but "TRUE" would come back as "true", so it stays a plain
// path. The same goes for channel 0 and for "0x1p3", which the mute and gain rows refuse.
TEST(ActionRowLoad, GalaxyStepsLoadAsTheRowThatBuildsThemAgain) {
    struct Case {
        action::GalaxyControl stored;
        std::string kind, side, f1, f2;
    } cases[] = {
        {{"Gal", "/processing/output/12/gain", "-6.5"}, "GALAXY gain", "out", "12", "-6.5"},
        {{"Gal", "/processing/input/3/mute", "false"}, "GALAXY mute", "in", "3", "off"},
        {{"Gal", "/processing/output/1/mute", "TRUE"}, "GALAXY set path", "", "/processing/output/1/mute", "TRUE"},
        {{"Gal", "/mute", "true"}, "GALAXY set path", "", "/mute", "true"},
        {{"Gal", "/processing/output/0/gain", "1"}, "GALAXY set path", "", "/processing/output/0/gain", "1"},
        {{"Gal", "/processing/output/2/gain", "0x1p3"}, "GALAXY set path", "", "/processing/output/2/gain", "0x1p3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.path);
        ActionRowUI row(showContext());
        row.load(c.stored);
        EXPECT_EQ(row.kindTitle(), c.kind);
        // Set path has no side to choose, so an empty side means there is nothing to compare.
        if (!c.side.empty()) EXPECT_EQ(row.popupB.title(), c.side);
        EXPECT_EQ(row.f1.text, c.f1);
        EXPECT_EQ(row.f2.text, c.f2);
    }
}

TEST(ActionRowLoad, PortsAreListedUpToTheCapAndALargerOneGetsAnItemOfItsOwn) {
    struct Case {
        // 64 bits wide, and the largest case widens its 5 before adding, so that INT32_MAX + 5
        // does not overflow an int.
        std::int64_t output;
        std::size_t items;
        std::string title;
    } cases[] = {
        {12, 12, "12 Out"},
        {40, 40, "out 40"},
        {1024, 1024, "out 1024"},
        {1025, 1025, "out 1025"},
        {INT32_MAX + std::int64_t(5), 1025, "out 2147483652"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        ActionRowUI row(showContext());
        row.load(action::VideohubRoute{c.output, 1, "Hub"});
        // Both passes use the same row: the refill must neither drop the extra item nor add it a
        // second time.
        for (bool refill : {false, true}) {
            if (refill) row.changed();
            EXPECT_EQ(row.popupB.items.size(), c.items);
            EXPECT_EQ(row.popupB.title(), c.title);
            // The port cannot always be derived from the position. Output 2147483652 sits in the
            // last of 1025 items, at index 1024, where index + 1 would give 1025.
            EXPECT_EQ(row.selectedPort(row.popupB, true), c.output);
        }
    }
}

TEST(ActionRowLoad, ChannelsAndFieldsLoadAsStored) {
    ActionRowUI row(showContext());
    // Desk has the default channel 5 and counts programs from 1, and both show up in the hints
    // once the row has been refreshed.
    row.load(action::MidiPCOut{7, 3, "Desk"});
    // loaded while "(broadcast)" was chosen: the hints wait for the next change
    EXPECT_EQ(row.popupB.items.front(), "device default (ch 1)");
    EXPECT_EQ(row.f1.placeholder, "program");
    row.changed();
    EXPECT_EQ(row.popupB.items.front(), "device default (ch 5)");
    EXPECT_EQ(row.f1.placeholder, "program 1-128");
    // Item 0 is the device default, so index 3 is channel 3. The refresh changes the wording of
    // the first item but not the choice.
    EXPECT_EQ(row.popupB.selected, 3);

    ActionRowUI deck(showContext());
    deck.load(action::HyperDeck{"Deck", "record", std::nullopt, std::nullopt, true, "Act1"});
    // The flag for the time in the name selects this item, and the stored name goes to f1 as the
    // start of the clip's name.
    EXPECT_EQ(deck.popupD.title(), ActionRowUI::nameWithTime);
    EXPECT_TRUE(deck.f1.shown);
    EXPECT_EQ(deck.f1.text, "Act1");

    ActionRowUI relay(showContext());
    relay.load(action::GpioRelay{"Box", 3, "pulse", 750});
    EXPECT_EQ(relay.popupB.title(), "3 · Fan (NC)");
    // The pulse is written with its unit, and build() reads it back from that form.
    EXPECT_EQ(relay.f1.text, "750 ms");

    ActionRowUI dmx(showContext());
    dmx.load(action::DmxSet{"house", 1, 128});
    // load() fills in the percent label by itself; refreshPercent() is not called here.
    EXPECT_EQ(dmx.pctLabel, "= 50%");
    // A delay is stored as a Wait step of its own, so loading a single step leaves the delay field
    // blank.
    EXPECT_TRUE(dmx.dF.text.empty());

    ActionRowUI gone(showContext());
    gone.load(action::OscSend{"Gone", "/x", {}});
    // load() appends the unknown name after the creation item. The next changed() rebuilds the
    // list with the name among the others and "＋ New…" last again, and the choice has to follow
    // the name to its new position.
    EXPECT_EQ(gone.popupA.items, (std::vector<std::string>{"Lights", NEW_ALIAS_ITEM, "Gone"}));
    gone.changed();
    EXPECT_EQ(gone.popupA.items, (std::vector<std::string>{"Lights", "Gone", NEW_ALIAS_ITEM}));
    EXPECT_EQ(gone.popupA.title(), "Gone");
}
