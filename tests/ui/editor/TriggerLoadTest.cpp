// Showing a stored trigger in the controls: the fields, the pop-up choices,
// names the show lacks, and that what is shown reads back as what was stored
// (or, where the controls cannot show it as it is, is kept or refused with a
// message, never changed silently).
#include "TriggerFixtures.h"
#include "ui/editor/TriggerRead.h"

#include <gtest/gtest.h>

namespace {

using triggertest::showChoices;

// A list with nothing selected gives "(none)", so the comparison fails with a readable text
// instead of dereferencing null.
std::string loadedPickTitle(const PickList& list) {
    const auto* item = list.selectedItem();
    return item ? item->title : "(none)";
}

// Only the two bounds are stored, so the condition has to be worked out from them. No high means
// "exactly"; a high of 255 means "at or above"; a low of 0 means "at or below". 0 to 255 fits both
// of the last two and loads as "within", with both numbers showing. 0 to 0 loads as "at or below",
// and a reversed 200 to 100 keeps its order.
TEST(TriggerLoad, DMXLevelsLoadAsTheConditionTheyMean) {
    struct Case {
        std::int64_t lo;
        std::optional<std::int64_t> hi;
        int condition;
        std::string level, high;
    } cases[] = {
        {0, 255, TriggerTitles::within, "0", "255"},   {5, 255, TriggerTitles::atOrAbove, "5", ""},
        {0, 40, TriggerTitles::atOrBelow, "40", ""},   {7, std::nullopt, TriggerTitles::exactly, "7", ""},
        {0, 0, TriggerTitles::atOrBelow, "0", ""},     {200, 100, TriggerTitles::within, "200", "100"},
    };
    for (const auto& c : cases) {
        const auto loaded = loadTrigger(trigger::DmxLevel{.slot = "house", .channel = 9, .lo = c.lo, .hi = c.hi}, showChoices());
        EXPECT_EQ(loaded.condition, c.condition) << c.lo;
        EXPECT_EQ(loaded.level, c.level) << c.lo;
        EXPECT_EQ(loaded.high, c.high) << c.lo;
        // For a DMX level the second value field holds the channel, not a bound of the level.
        EXPECT_EQ(loaded.p2, "9");
    }
}

// The same number is written in two ways: 45 shows as "45.0" in an MSC range and as "45" for an
// Eos cue. The expected texts keep the two formats apart.
TEST(TriggerLoad, RangesShowTheirNumbersAsEachTypeWritesThem) {
    const auto msc = loadTrigger(trigger::MscRange{.lo = 45, .hi = 46.5, .every = true}, showChoices());
    EXPECT_EQ(std::pair(msc.p1, msc.p2), std::pair(std::string("45.0"), std::string("46.5")));
    // Range mode 1 is the choice that stands for a stored "every".
    EXPECT_EQ(msc.rangeMode, 1);
    const auto eos = loadTrigger(trigger::EosCue{.list = 2, .lo = 45, .hi = 46}, showChoices());
    EXPECT_EQ(std::tuple(eos.p1, eos.p2, eos.cueList), std::tuple("45", "46", "2"));
}

// The value of an item has three states: a name, an empty string for "any", and nullopt for
// nothing picked. A name the show lacks stays a real value, so it can be saved again. A stored
// name that is really a list's own placeholder or its "＋ New…" entry loads as nothing picked, so
// it cannot pass for a device. The pointer to member lets one table cover four different lists.
TEST(TriggerLoad, ANameTheShowLacksStaysChosenAndSaysSo) {
    struct Case {
        Trigger t;
        PickList TriggerControls::*list;
        std::string title;
        std::optional<std::string> value;
    } cases[] = {
        {trigger::DmxLevel{.slot = "ghost", .channel = 1, .lo = 1}, &TriggerControls::dmxAlias,
         "ghost  (not in this show)", "ghost"},
        {trigger::DmxLevel{.slot = "(no DMX alias yet)", .channel = 1, .lo = 1}, &TriggerControls::dmxAlias,
         "(pick a DMX alias)", std::nullopt},
        {trigger::EosCue{.device = "Other"}, &TriggerControls::eosConsole, "Other  (not in this show)", "Other"},
        {trigger::GpioInput{.input = 1, .device = "Gone"}, &TriggerControls::gpioBox, "Gone  (not in this show)", "Gone"},
        {trigger::MidiNote{.note = 1, .device = "Old"}, &TriggerControls::midiPort, "Old  (not in this show)", "Old"},
        {trigger::MscExact{.number = "1", .device = "\uFF0B"}, &TriggerControls::midiPort, "(pick a port)", std::nullopt},
        {trigger::MscRange{.lo = 1, .hi = 2, .device = newPickItem}, &TriggerControls::midiPort, "(pick a port)",
         std::nullopt},
        {trigger::MidiCC{.cc = 1, .device = "Keys"}, &TriggerControls::midiPort, "Keys", "Keys"},
        {trigger::MidiCC{.cc = 1}, &TriggerControls::midiPort, "any port", ""},
    };
    for (const auto& c : cases) {
        // The auto here copies the list out of the temporary controls, so the pointer that
        // selectedItem returns stays valid for the rest of the loop body.
        const auto list = loadTrigger(c.t, showChoices()).*c.list;
        // The check has to come before the dereference on the next line, and it ends the test if
        // nothing is selected.
        ASSERT_NE(list.selectedItem(), nullptr) << c.title;
        EXPECT_EQ(*list.selectedItem(), (PickItem{c.title, c.value}));
        // an item of its own just above "＋ New…", which stays last
        if (c.title.find('(') != std::string::npos)
            EXPECT_EQ(std::size_t(list.selected) + 2, list.items.size()) << c.title;
        EXPECT_EQ(list.items.back(), newPickEntry());
    }
}

// Aliases and GPIO boxes have no "any" choice, so an empty show leaves a placeholder selected,
// while consoles and ports start at "any". Once the show has an alias, the alias list starts on a
// real one.
TEST(TriggerLoad, PopUpsStartFromWhatTheShowDefines) {
    const auto none = initialControls(TriggerChoices{});
    EXPECT_EQ(loadedPickTitle(none.dmxAlias), "(no DMX alias yet)");
    EXPECT_EQ(loadedPickTitle(none.gpioBox), "(no GPIO box yet)");
    EXPECT_EQ(loadedPickTitle(none.eosConsole), "any console");
    EXPECT_EQ(loadedPickTitle(none.midiPort), "any port");
    const auto some = initialControls(showChoices());
    EXPECT_EQ(loadedPickTitle(some.dmxAlias), "house");
    EXPECT_EQ(some.midiPort.items.size(), 4u);  // any port, Desk, Keys, ＋ New…
}

// The channel control is an index: 0 is any channel, 1 to 16 are the channels themselves, and 17
// is an added item for a stored number outside that range. The usual list therefore has 17 items,
// and a stored 0, 17 or -3 adds one more at the end that names the number.
TEST(TriggerLoad, ChannelsChipAndContactLoadAsStored) {
    const auto choices = showChoices();
    EXPECT_EQ(loadTrigger(trigger::MidiNote{.note = 1}, choices).channel, 0);
    EXPECT_EQ(loadTrigger(trigger::MidiNote{.note = 1, .channel = 16}, choices).channel, 16);
    for (const std::int64_t outside : {0, 17, -3}) {
        const auto c = loadTrigger(trigger::MidiProgram{.program = 1, .channel = outside}, choices);
        EXPECT_EQ(c.channel, 17);
        EXPECT_EQ(channelItems(c).back(), "ch " + std::to_string(outside) + "  (outside 1–16)");
    }
    EXPECT_EQ(channelItems(TriggerControls{}).size(), 17u);
    // A route stored without the flag shows the chip as on. In the same way a GPIO input stored
    // without "closed" loads as the first choice, the one for closed.
    EXPECT_TRUE(loadTrigger(trigger::VideohubRoute{.output = 1}, choices).externalOnly);
    EXPECT_EQ(loadTrigger(trigger::GpioInput{.input = 1, .device = "Box"}, choices).metWhen, 0);
    EXPECT_EQ(loadTrigger(trigger::GpioInput{.input = 1, .closed = false, .device = "Box"}, choices).metWhen, 1);
}

// The input to keep is a number counted from 1, while the selection is an index counted from 0,
// and both are brought into the box's range. Input 6 would be index 5, but Box has four inputs, so
// index 3 is selected; input 0 gives index 0. With no input to keep, the earlier selection is
// used: 7 becomes 3 for Box, and 6 stays for an unknown box, which gets eight inputs.
TEST(TriggerLoad, GPIOInputsFollowTheChosenBox) {
    const auto boxes = showChoices().gpioBoxes;
    // not a GPIO trigger: the first box's inputs, input 1
    const auto osc = loadTrigger(trigger::OscAddress{"/go"}, showChoices());
    EXPECT_EQ(osc.gpioInput.items.size(), 4u);
    EXPECT_EQ(osc.gpioInput.items[2], (PickItem{"3 · Door", "3"}));
    EXPECT_EQ(osc.gpioInput.selected, 0);
    struct Case {
        std::optional<std::string> box;
        std::optional<std::int64_t> keep;
        int selectedBefore;
        std::size_t count;
        int selected;
    } cases[] = {
        {"Box", 6, -1, 4, 3},          {"Box", 0, -1, 4, 0},  {"Unknown", std::nullopt, 6, 8, 6},
        {std::nullopt, std::nullopt, -1, 8, 0}, {"Box", std::nullopt, 7, 4, 3},
    };
    for (const auto& c : cases) {
        PickList inputs{{}, c.selectedBefore};
        fillGPIOInputs(inputs, c.box, c.keep, boxes);
        EXPECT_EQ(inputs.items.size(), c.count);
        EXPECT_EQ(inputs.selected, c.selected);
    }
}

// Triggers the editor itself makes: each shows and reads back as itself.
const std::vector<Trigger>& editorMade() {
    // The values sit at the edges of what must survive the trip through text. 0.30000000000000004
    // needs 17 significant digits to come back as the same double, and "Ghost" and "Gone" are
    // names the show lacks. The routes set externalOnly outright because reading stores the chip
    // in either state, so an unset one would come back as true. An Eos range may run backwards,
    // while MSC bounds are put in order on reading.
    static const std::vector<Trigger> triggers = {
        trigger::MscExact{.number = "12.5"},
        trigger::MscExact{.number = "1.2.3", .device = "Desk", .list = "3.1", .deviceID = 127},
        trigger::MscRange{.lo = 5, .hi = 20},
        trigger::MscRange{.lo = -2.5, .hi = 1e17, .every = true, .device = "Ghost", .list = "2", .deviceID = 0},
        trigger::MscRange{.lo = 0.1, .hi = 0.30000000000000004},
        trigger::MidiNote{.note = 0},
        trigger::MidiNote{.note = 127, .channel = 16, .device = "Keys"},
        trigger::MidiProgram{.program = 128, .channel = 1},
        trigger::MidiCC{.cc = 7},
        trigger::MidiCC{.cc = 127, .value = 0, .channel = 9, .device = "Desk"},
        trigger::OscAddress{"/cue/1 go"},
        trigger::VideohubRoute{.output = 3, .externalOnly = true},
        trigger::VideohubRoute{.output = 300, .input = 2, .externalOnly = false, .device = "Stage"},
        trigger::DmxLevel{.slot = "house", .channel = 1, .lo = 128, .hi = 255},
        trigger::DmxLevel{.slot = "ghost", .channel = 512, .lo = 0, .hi = 40},
        trigger::DmxLevel{.slot = "house", .channel = 3, .lo = 0, .hi = 255},
        trigger::DmxLevel{.slot = "house", .channel = 3, .lo = 7},
        trigger::EosCue{},
        trigger::EosCue{.list = 4, .lo = 12.5, .hi = 3, .device = "Desk"},
        trigger::EosCue{.lo = 1000000000, .device = "Elsewhere"},
        trigger::GpioInput{.input = 3, .device = "Box"},
        trigger::GpioInput{.input = 2, .closed = false, .device = "Gone"},
        trigger::Manual{},
    };
    return triggers;
}

TEST(TriggerLoad, EveryTriggerTheEditorMakesReadsBackAsItself) {
    for (const auto& t : editorMade()) {
        const auto loaded = loadTrigger(t, showChoices());
        EXPECT_EQ(readTrigger(loaded), (std::variant<Trigger, std::string>{t})) << t.summary();
        // The same controls are passed as the current and the loaded ones, which is how an editor
        // with no edits looks. Keeping must give the same answer as the plain reading when the two
        // agree.
        EXPECT_EQ(readTriggerKeeping(loaded, t, loaded), (std::variant<Trigger, std::string>{t})) << t.summary();
    }
}

// The first four cases read without an error but as something else: " 45" would lose its space, 9
// to 2 would be put in order, Eos 12 to 12 would lose its high, and GPIO input 12 would become 4
// in a box of four. Since nothing was edited, the stored trigger comes back. The remaining cases
// break a rule of the reader, and there its message is returned instead.
TEST(TriggerLoad, AStoredTriggerTheControlsCannotShowIsKeptOrRefused) {
    using Read = std::variant<Trigger, std::string>;
    struct Case {
        Trigger stored;
        std::string refusal;  // empty: kept as stored
    } cases[] = {
        {trigger::MscExact{.number = " 45", .list = ""}, ""},
        {trigger::MscRange{.lo = 9, .hi = 2, .every = false}, ""},
        {trigger::EosCue{.lo = 12, .hi = 12}, ""},
        {trigger::GpioInput{.input = 12, .device = "Box"}, ""},
        {trigger::MscExact{.number = "٤٥"}, "cue number must be digits and dots"},
        {trigger::MscExact{.number = "1", .deviceID = 300}, "device ID must be a whole number 0–127, or empty for any"},
        {trigger::MidiCC{.cc = 7, .value = 300}, "CC value 0–127, or empty for any value"},
        {trigger::MidiNote{.note = 60, .channel = 20}, "MIDI channel 1–16 — pick one, or “any channel”"},
        {trigger::OscAddress{"go"}, "OSC address must start with /"},
        {trigger::DmxLevel{.slot = "house", .channel = 0, .lo = 1}, "channel 1–512"},
        {trigger::EosCue{.lo = 1e20}, "cue must be a number like 45 or 1.5"},
    };
    for (const auto& c : cases) {
        const auto loaded = loadTrigger(c.stored, showChoices());
        const Read expected = c.refusal.empty() ? Read{c.stored} : Read{c.refusal};
        EXPECT_EQ(readTriggerKeeping(loaded, c.stored, loaded), expected) << c.stored.summary();
    }
    // An edit the operator makes is saved as read, not hidden by the keeping.
    const Trigger stored = trigger::MscExact{.number = " 45"};
    const auto loaded = loadTrigger(stored, showChoices());
    // The edit is made on a copy because the controls as loaded are the baseline that tells an
    // edit from an untouched trigger.
    auto edited = loaded;
    // The new cue differs from the baseline, so the reading wins: the result holds "46" and
    // nothing of the old " 45".
    edited.p1 = "46";
    EXPECT_EQ(readTriggerKeeping(edited, stored, loaded), (Read{Trigger{trigger::MscExact{.number = "46"}}}));
}

}  // namespace
