// A GPIO box's display model: the rows of its two tables, its block on every
// strip, and a typed debounce, as plain values.
#include "ui/mainwindow/GPIOView.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Tone = GPIOStripBlock::Tone;
using Edit = GPIOView::DebounceEdit;

// Eight inputs and two relays: input 1 "door" on the Monitor strip, relay 1
// "pump" wired normally open, relay 2 unnamed and normally closed.
GPIOBoxDef gpioModelBox() {
    GPIOBoxDef b;
    b.name = "Stage";
    b.host = "127.0.0.1";
    b.inputs = 8;
    b.relays = 2;
    // One record stands for eight inputs, so inputs 2 to 8 have nothing configured and their rows
    // must still appear, with an empty name.
    b.inputChannels = std::vector<GPIOChannel>(1);
    (*b.inputChannels)[0].name = "door";
    (*b.inputChannels)[0].onMonitor = true;
    // Relay 1 leaves its contact unset, which the rows report as "NO"; only "nc" is written out.
    b.relayChannels = std::vector<GPIOChannel>(2);
    (*b.relayChannels)[0].name = "pump";
    (*b.relayChannels)[1].contact = "nc";
    return b;
}

}  // namespace

// A row takes its lamp from the state at its own index. An index past the end of the list, or no
// list at all, gives a dash instead of "open" or "at rest", so an unknown channel is not mistaken
// for an idle one.
TEST(GPIOStripModel, RowsReadShortListsAsNotReadAndRelaysByTheirWiring) {
    const auto box = gpioModelBox();
    // Only four input states came: 5–8 are not read.
    const auto inputs = GPIOView::inputRows(box, std::vector<bool>{true, false, true, false});
    ASSERT_EQ(inputs.size(), 8u);
    // The box sets no debounce for this input, so the 20 is the default. Fields not named here
    // keep their default values, and the comparison therefore also fails if the row fills in
    // anything else.
    EXPECT_EQ(
        inputs[0],
        (GPIORowModel{
            .channel = 1, .name = "door", .debounceMs = 20, .onMonitor = true, .lamp = "\u25CF CLOSED", .lit = true}));
    EXPECT_EQ(inputs[1].lamp, "\u25CB open");
    EXPECT_EQ(inputs[1].name, "");  // unnamed: an empty name in the table
    for (std::size_t i = 4; i < 8; ++i) {
        EXPECT_EQ(inputs[i].lamp, "\u2014") << i;
        EXPECT_FALSE(inputs[i].lit);
    }

    struct Case {
        std::optional<std::vector<bool>> relays;
        std::vector<std::string> lamps;
        // The circuit is closed when exactly one of "relay active" and "wired NC" holds: relay 2
        // at rest is NC and inactive, so true; active, it is false. Without a reading it stays
        // empty, since the wiring alone does not tell.
        std::vector<std::optional<bool>> circuits;
    };
    for (const auto& c : {Case{std::nullopt, {"\u2014", "\u2014"}, {std::nullopt, std::nullopt}},
                          // NC at rest: the circuit is made.
                          Case{std::vector<bool>{false, false}, {"\u25CB at rest", "\u25CB at rest"}, {false, true}},
                          Case{std::vector<bool>{true, true}, {"\u25CF ACTIVE", "\u25CF ACTIVE"}, {true, false}}}) {
        const auto relays = GPIOView::relayRows(box, c.relays);
        ASSERT_EQ(relays.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(relays[i].lamp, c.lamps[i]) << i;
            EXPECT_EQ(relays[i].circuitClosed, c.circuits[i]) << i;
            // Debounce belongs to inputs, so a relay row leaves it empty.
            EXPECT_FALSE(relays[i].debounceMs);
        }
        EXPECT_EQ(relays[0].contact, "NO");
        EXPECT_EQ(relays[0].intent, "closes when active");
        EXPECT_EQ(relays[1].contact, "NC");
        EXPECT_EQ(relays[1].intent, "opens when active");
    }
}

// With no live state the host decides: a set one reads as starting and quiet, an empty one as an
// alarm. With a live state, its own text is passed through unchanged.
TEST(GPIOStripModel, BlockStateFollowsSuspensionThenLiveStateThenAddress) {
    auto box = gpioModelBox();
    // Every one of the ten channels has a state here, so a cell without a value in the suspended
    // case comes from the suspension and not from a short list.
    const GPIOLive live{std::vector<bool>(8, true), std::vector<bool>{true, false}, "connected", true};
    struct Case {
        bool suspended;
        std::string host;
        std::optional<GPIOLive> live;
        std::string state;
        Tone tone;
        bool read;
    };
    for (const auto& c : {
             Case{true, "127.0.0.1", live, "suspended", Tone::quiet, false},  // suspended wins over a live state
             Case{false, "127.0.0.1", std::nullopt, "starting\u2026", Tone::quiet, false},
             Case{false, "", std::nullopt, "no address", Tone::alarm, false},
             Case{false, "127.0.0.1", live, "connected", Tone::ok, true},
             Case{false, "127.0.0.1", GPIOLive{std::nullopt, std::nullopt, "no answer for 3 s", false},
                  "no answer for 3 s", Tone::alarm, false},
         }) {
        // The same box serves all cases, so both fields are written each time; otherwise the first
        // case's suspension would carry over.
        box.suspended = c.suspended ? std::optional(true) : std::nullopt;
        box.host = c.host;
        const auto b = GPIOView::block(box, c.live);
        EXPECT_EQ(b.state, c.state);
        EXPECT_EQ(b.tone, c.tone) << c.state;
        // Both counts come from the box definition, whatever the live state: one marked input, and
        // 8 inputs plus 2 relays.
        EXPECT_EQ(b.monitored, 1);
        EXPECT_EQ(b.total, 10);
        ASSERT_EQ(b.inputs.size(), 8u);
        ASSERT_EQ(b.relays.size(), 2u);
        // Presence is tested, not the value, because a reading of false is still a reading.
        EXPECT_EQ(b.inputs[0].lit.has_value(), c.read) << c.state;
        EXPECT_EQ(b.relays[1].circuitClosed.has_value(), c.read) << c.state;
    }
}

// A tip joins its parts with middle dots and drops the name when there is none, while the label
// falls back to the channel number.
TEST(GPIOStripModel, CellsSayWhatTheyAreInTheirTips) {
    const auto box = gpioModelBox();
    const auto b = GPIOView::block(box, GPIOLive{std::vector<bool>{true}, std::vector<bool>{true, false}, "ok", true});
    EXPECT_EQ(b.inputs[0].tip, "input 1 \u00B7 door \u00B7 CLOSED");
    EXPECT_EQ(b.inputs[0].label(), "door");
    EXPECT_EQ(b.inputs[1].tip, "input 2 \u00B7 not read yet");
    EXPECT_EQ(b.inputs[1].label(), "2");
    EXPECT_EQ(b.relays[0].tip, "relay 1 \u00B7 pump \u00B7 NO, closes when active \u00B7 relay ACTIVE, circuit closed");
    // Both relays end in "circuit closed" for opposite reasons: relay 1 is NO and active, relay 2
    // is NC and at rest.
    EXPECT_EQ(b.relays[1].tip, "relay 2 \u00B7 NC, opens when active \u00B7 relay at rest, circuit closed");
    EXPECT_TRUE(b.relays[1].nc);
    EXPECT_FALSE(b.inputs[0].nc);
    EXPECT_EQ(b.relays[1].circuitClosed, true);

    // Equal states make equal blocks; one changed lamp makes them differ.
    EXPECT_EQ(b, GPIOView::block(box, GPIOLive{std::vector<bool>{true}, std::vector<bool>{true, false}, "ok", true}));
    EXPECT_NE(b, GPIOView::block(box, GPIOLive{std::vector<bool>{false}, std::vector<bool>{true, false}, "ok", true}));
}

// Whole numbers from 0 to 10000 are taken, with an optional plus sign, surrounding blanks and a
// lower-case "ms". "  20 ms\t" loses its blanks and unit and leaves 20; "ms" alone leaves nothing
// and so clears. Zero is a value to set, not a clear, and a number too long for an integer is
// refused instead of wrapping round.
TEST(GPIOStripModel, TypedDebounceSetsClearsOrIsRefused) {
    struct Case {
        std::string typed;
        Edit edit;
    };
    for (const auto& c : {
             Case{"20", Edit::set(20)},
             Case{"  20 ms\t", Edit::set(20)},
             Case{"20ms", Edit::set(20)},
             Case{"+20", Edit::set(20)},
             Case{"\u00A020\u2003", Edit::set(20)},  // a no-break and an em space are blanks too
             Case{"0", Edit::set(0)},
             Case{"10000", Edit::set(10000)},
             Case{"", Edit::clear()},
             Case{"ms", Edit::clear()},
             Case{"   ", Edit::clear()},
             Case{"2.5", Edit::refuse()},
             Case{"-5", Edit::refuse()},
             Case{"10001", Edit::refuse()},
             Case{"20 MS", Edit::refuse()},
             Case{"twenty", Edit::refuse()},
             Case{"+", Edit::refuse()},
             Case{"\n20", Edit::refuse()},  // a line break is not a blank
             Case{"99999999999999999999999", Edit::refuse()},
             Case{"2 0", Edit::refuse()},
         }) {
        // The quotes make leading and trailing blanks visible in a failure message.
        EXPECT_EQ(GPIOView::debounceTyped(c.typed), c.edit) << "\"" << c.typed << "\"";
    }
}
