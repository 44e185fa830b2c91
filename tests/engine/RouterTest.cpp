// The router: which entries an event fires, the edges of lasting conditions,
// repeat suppression, priming and the present state of levels and inputs.
#include "engine/Router.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using Phase = FireResult::Phase;
using namespace std::chrono_literals;

namespace {

// Arrival times in these tests are offsets from this point. It lies 1000 hours past the zero of
// the clock, so looking back by a window of some seconds, or by an hour, still lands on a valid
// time after zero.
const platform::MonoTime t0 = platform::MonoTime{} + 1000h;

platform::MonoTime at(double ms) {
    return t0 +
           std::chrono::duration_cast<platform::MonoClock::duration>(std::chrono::duration<double, std::milli>(ms));
}

const std::vector<Action> someExit = {action::LogMessage{"left"}};

// The default window of 0 means that the entry drops no repeats and records no keys, so tests
// about edges or matching are not disturbed by the repeat check. Pass std::nullopt to take the
// router's debounceDefaultMs instead. Without withExit the entry has no exit actions, and leaving
// its condition then gives no result although the edge still moves.
CueEntry entry(std::string name, Trigger trigger, bool withExit = false, std::optional<std::int64_t> debounceMs = 0) {
    CueEntry e;
    e.name = std::move(name);
    e.trigger = std::move(trigger);
    e.actions = {action::LogMessage{"went"}};
    if (withExit) e.exitActions = someExit;
    e.debounceMs = debounceMs;
    return e;
}

// "name phase" for each result, in order.
std::vector<std::string> fired(const std::vector<FireResult>& results) {
    // Keeps the order of the results, which the expected lists rely on: entries come out in table
    // order, so two entries on one message read "a fire", "b fire".
    std::vector<std::string> out;
    for (const auto& r : results) out.push_back(r.entry->name + " " + std::string(FireResult::rawValue(r.phase)));
    return out;
}

using Names = std::vector<std::string>;

// List and device ID stay unheard here. A trigger that names either one therefore refuses this GO,
// while a trigger that leaves them open accepts it. Tests that need them build the inevent::Msc in
// full.
inevent::Msc go(std::string cue, std::string device = "Desk") {
    return inevent::Msc{std::move(cue), std::move(device), std::nullopt, std::nullopt};
}

// The two cue events differ in their action alone, so a trigger that takes this one and refuses
// the stop can be judging by nothing else.
const EosCue::Event eosFire5{1, "5", std::nullopt, EosCue::Action::fire, std::nullopt};
const EosCue::Event eosStop5{1, "5", std::nullopt, EosCue::Action::stop, std::nullopt};

}  // namespace

// Each case gets a router with one entry and no earlier state. That is why a value outside a
// lasting condition expects no result at all, even though the entry has exit actions: there was no
// inside to leave.
TEST(Router, EveryTriggerKindAgainstEvents) {
    struct Case {
        const char* what;
        Trigger trigger;
        InEvent event;
        std::optional<Phase> phase;  // on a fresh router
    };
    // The refusals mostly change one field of a pair that would match, so a failure points at the
    // comparison of that field. Numbers, lists and addresses compare as text ("5.0" is not "5",
    // "02" is not "2"), whereas the range triggers compare by numeric value. A field the trigger
    // names but the message lacks is a refusal, not a wildcard. A heard device ID of 127 is
    // compared like any other number, so a trigger wanting 1 refuses it.
    const std::vector<Case> cases = {
        {"mscExact", trigger::MscExact{.number = "5"}, go("5"), Phase::fire},
        {"mscExact: 5.0 is not 5", trigger::MscExact{.number = "5"}, go("5.0"), std::nullopt},
        {"mscExact: other alias", trigger::MscExact{.number = "5", .device = "Desk"}, go("5", "Other"), std::nullopt},
        {"mscExact: named alias", trigger::MscExact{.number = "5", .device = "Desk"}, go("5", "Desk"), Phase::fire},
        {"mscExact: list wanted, none heard", trigger::MscExact{.number = "5", .list = "2"}, go("5"), std::nullopt},
        {"mscExact: list equal", trigger::MscExact{.number = "5", .list = "2"}, inevent::Msc{"5", "D", "2", {}},
         Phase::fire},
        {"mscExact: list 02 is not 2", trigger::MscExact{.number = "5", .list = "2"}, inevent::Msc{"5", "D", "02", {}},
         std::nullopt},
        {"mscExact: any list", trigger::MscExact{.number = "5"}, inevent::Msc{"5", "D", "9", 3}, Phase::fire},
        {"mscExact: device ID wanted, none heard", trigger::MscExact{.number = "5", .deviceID = 1}, go("5"),
         std::nullopt},
        {"mscExact: device ID equal", trigger::MscExact{.number = "5", .deviceID = 1}, inevent::Msc{"5", "D", {}, 1},
         Phase::fire},
        {"mscExact: device ID differs", trigger::MscExact{.number = "5", .deviceID = 1},
         inevent::Msc{"5", "D", {}, 127}, std::nullopt},
        {"mscExact: a note is not a GO", trigger::MscExact{.number = "5"}, inevent::MidiNote{5, 100, 1, "Desk"},
         std::nullopt},
        {"mscRange: inside enters", trigger::MscRange{.lo = 1, .hi = 10}, go("3"), Phase::rangeEnter},
        {"mscRange: bounds included", trigger::MscRange{.lo = 1, .hi = 10}, go("10"), Phase::rangeEnter},
        {"mscRange: lo above hi holds nothing", trigger::MscRange{.lo = 10, .hi = 1}, go("5"), std::nullopt},
        {"mscRange: no value", trigger::MscRange{.lo = 1, .hi = 10}, go("A1"), std::nullopt},
        {"mscRange: other alias", trigger::MscRange{.lo = 1, .hi = 10, .device = "Desk"}, go("3", "Other"),
         std::nullopt},
        {"mscRange: list wanted", trigger::MscRange{.lo = 1, .hi = 10, .list = "1"}, go("3"), std::nullopt},
        {"mscRange: device ID wanted", trigger::MscRange{.lo = 1, .hi = 10, .deviceID = 1}, go("3"), std::nullopt},
        {"midiNote: any velocity", trigger::MidiNote{.note = 60}, inevent::MidiNote{60, 1, 16, "K"}, Phase::fire},
        {"midiNote: other note", trigger::MidiNote{.note = 60}, inevent::MidiNote{61, 100, 1, "K"}, std::nullopt},
        {"midiNote: other channel", trigger::MidiNote{.note = 60, .channel = 2}, inevent::MidiNote{60, 100, 1, "K"},
         std::nullopt},
        {"midiNote: other alias", trigger::MidiNote{.note = 60, .device = "A"}, inevent::MidiNote{60, 100, 1, "K"},
         std::nullopt},
        {"midiNote: a CC is not a note", trigger::MidiNote{.note = 60}, inevent::MidiCC{60, 100, 1, "K"}, std::nullopt},
        {"midiProgram", trigger::MidiProgram{.program = 3, .channel = 1, .device = "K"},
         inevent::MidiProgram{3, 1, "K"}, Phase::fire},
        {"midiProgram: other program", trigger::MidiProgram{.program = 3}, inevent::MidiProgram{4, 1, "K"},
         std::nullopt},
        {"midiProgram: other channel", trigger::MidiProgram{.program = 3, .channel = 2},
         inevent::MidiProgram{3, 1, "K"}, std::nullopt},
        {"midiCC: any value", trigger::MidiCC{.cc = 7}, inevent::MidiCC{7, 0, 1, "K"}, Phase::fire},
        {"midiCC: value equal", trigger::MidiCC{.cc = 7, .value = 127}, inevent::MidiCC{7, 127, 1, "K"}, Phase::fire},
        {"midiCC: value differs", trigger::MidiCC{.cc = 7, .value = 127}, inevent::MidiCC{7, 126, 1, "K"},
         std::nullopt},
        {"midiCC: other alias", trigger::MidiCC{.cc = 7, .device = "A"}, inevent::MidiCC{7, 1, 1, "K"}, std::nullopt},
        {"oscAddress", trigger::OscAddress{.address = "/go"}, inevent::Osc{"/go"}, Phase::fire},
        {"oscAddress: exact text", trigger::OscAddress{.address = "/go"}, inevent::Osc{"/go/"}, std::nullopt},
        {"oscAddress: case counts", trigger::OscAddress{.address = "/go"}, inevent::Osc{"/GO"}, std::nullopt},
        {"videohub: external", trigger::VideohubRoute{.output = 2}, inevent::VhRoute{2, 5, true, "Hub"}, Phase::fire},
        {"videohub: own route, externalOnly absent", trigger::VideohubRoute{.output = 2},
         inevent::VhRoute{2, 5, false, "Hub"}, std::nullopt},
        {"videohub: own route, externalOnly true", trigger::VideohubRoute{.output = 2, .externalOnly = true},
         inevent::VhRoute{2, 5, false, "Hub"}, std::nullopt},
        {"videohub: own route, externalOnly false", trigger::VideohubRoute{.output = 2, .externalOnly = false},
         inevent::VhRoute{2, 5, false, "Hub"}, Phase::fire},
        {"videohub: external, externalOnly false", trigger::VideohubRoute{.output = 2, .externalOnly = false},
         inevent::VhRoute{2, 5, true, "Hub"}, Phase::fire},
        {"videohub: input differs", trigger::VideohubRoute{.output = 2, .input = 4},
         inevent::VhRoute{2, 5, true, "Hub"}, std::nullopt},
        {"videohub: other output", trigger::VideohubRoute{.output = 3}, inevent::VhRoute{2, 5, true, "Hub"},
         std::nullopt},
        {"videohub: other hub", trigger::VideohubRoute{.output = 2, .device = "A"}, inevent::VhRoute{2, 5, true, "Hub"},
         std::nullopt},
        {"dmxLevel: enters", trigger::DmxLevel{.slot = "house", .channel = 12, .lo = 200},
         inevent::Dmx{"house", 12, 200}, Phase::rangeEnter},
        {"dmxLevel: other slot", trigger::DmxLevel{.slot = "house", .channel = 12, .lo = 200},
         inevent::Dmx{"stage", 12, 200}, std::nullopt},
        {"dmxLevel: other channel", trigger::DmxLevel{.slot = "house", .channel = 12, .lo = 200},
         inevent::Dmx{"house", 13, 200}, std::nullopt},
        {"dmxLevel: outside at first", trigger::DmxLevel{.slot = "house", .channel = 12, .lo = 200},
         inevent::Dmx{"house", 12, 0}, std::nullopt},
        {"eosCue: any cue", trigger::EosCue{}, inevent::Eos{eosFire5, "Main"}, Phase::fire},
        {"eosCue: named console", trigger::EosCue{.list = 1, .lo = 5, .device = "Main"}, inevent::Eos{eosFire5, "Main"},
         Phase::fire},
        {"eosCue: other console", trigger::EosCue{.device = "Back"}, inevent::Eos{eosFire5, "Main"}, std::nullopt},
        {"eosCue: other list", trigger::EosCue{.list = 2}, inevent::Eos{eosFire5, "Main"}, std::nullopt},
        {"eosCue: a stop", trigger::EosCue{}, inevent::Eos{eosStop5, "Main"}, std::nullopt},
        {"gpioInput: closing enters", trigger::GpioInput{.input = 3}, inevent::Gpio{3, true, "Stage"},
         Phase::rangeEnter},
        {"gpioInput: open at first", trigger::GpioInput{.input = 3}, inevent::Gpio{3, false, "Stage"}, std::nullopt},
        {"gpioInput: opening wanted", trigger::GpioInput{.input = 3, .closed = false}, inevent::Gpio{3, false, "Stage"},
         Phase::rangeEnter},
        {"gpioInput: other input", trigger::GpioInput{.input = 3}, inevent::Gpio{4, true, "Stage"}, std::nullopt},
        {"gpioInput: other box", trigger::GpioInput{.input = 3, .device = "Pit"}, inevent::Gpio{3, true, "Stage"},
         std::nullopt},
        {"manual: a GO", trigger::Manual{}, go("5"), std::nullopt},
        {"manual: an OSC message", trigger::Manual{}, inevent::Osc{""}, std::nullopt},
        {"manual: a closing", trigger::Manual{}, inevent::Gpio{1, true, ""}, std::nullopt},
    };
    for (const auto& c : cases) {
        Router router;
        // The entry is given exit actions so that an exit raised by mistake would show up in the
        // results instead of passing silently.
        router.entries = {entry("cue", c.trigger, true)};
        auto results = router.match(c.event, t0);
        if (c.phase) {
            // This must stop the test on a wrong count, because the next lines read results[0],
            // which does not exist in an empty vector.
            ASSERT_EQ(results.size(), 1u) << c.what;
            EXPECT_EQ(results[0].phase, *c.phase) << c.what;
            EXPECT_EQ(results[0].entry, router.entries[0]) << c.what;
        } else {
            EXPECT_TRUE(results.empty()) << c.what;
        }
    }
}

// A run of events against a small table; each step names what fired.
struct Step {
    // The order of steps matters: each event meets the edges that the steps before it left in the
    // router.
    InEvent event;
    Names fired;
};

// Edges live in the router, so they carry over from one call to the next, but the time starts
// again at 1000 ms with each call. Tests that call this more than once on a router therefore use
// entries with a window of 0, for which going back in time has no effect.
void run(Router& router, const std::vector<Step>& steps, const char* what) {
    double ms = 0;
    for (const auto& s : steps) {
        ms += 1000;  // far apart: these runs are about edges, not repeats
        EXPECT_EQ(fired(router.match(s.event, at(ms))), s.fired) << what << ", event " << s.event.signature();
    }
}

// Four entries hear the same GOs and differ in how they report them: with exit actions, without
// them, on each GO inside, and with bounds the wrong way round. The last appears in none of the
// expected lists, since no value is both at least 10 and at most 1.
TEST(Router, MscRangeEdges) {
    Router router;
    // The window is well below the 1000 ms between steps, so these entries, which take the show
    // default, lose nothing to the repeat check.
    router.debounceDefaultMs = 100;
    router.entries = {entry("exits", trigger::MscRange{.lo = 1, .hi = 10}, true, std::nullopt),
                      entry("plain", trigger::MscRange{.lo = 1, .hi = 10}, false, std::nullopt),
                      entry("every", trigger::MscRange{.lo = 1, .hi = 10, .every = true}, false, std::nullopt),
                      entry("reversed", trigger::MscRange{.lo = 10, .hi = 1}, true, std::nullopt)};
    // GO 3 enters. GO 4 is already inside, so the entry with every set is the one to answer, now
    // with a fire. GO 12 leaves, which shows just where exit actions exist, and GO 5 enters afresh
    // for all three, proving that the silent ones had left too. After the texts without a value,
    // GO 7 gives a fire and no enter, so they did not count as leaving. GO -2 does have a value,
    // below 1, and is an exit.
    run(router,
        {{go("3"), {"exits enter", "plain enter", "every enter"}},
         {go("4"), {"every fire"}},
         {go("12"), {"exits exit"}},
         {go("5"), {"exits enter", "plain enter", "every enter"}},
         // No numeric value: nothing, and the edge stays inside.
         {go("2.5.1"), {}},
         {go("A1"), {}},
         {go(""), {}},
         {go("7"), {"every fire"}},
         {go("-2"), {"exits exit"}}},
        "ranges");
    // This entry has no exit actions and so reported nothing for GO -2, yet its edge must have
    // moved outside. Otherwise its next GO inside would not be an enter.
    EXPECT_FALSE(router.insideRange.inside(router.entries[1].id));
    // Never inside: outside, and nothing need be stored for that.
    EXPECT_FALSE(router.insideRange.inside(router.entries[3].id));

    // A GO the range's addressing refuses leaves its edge untouched.
    Router addressed;
    // The trigger names both an alias and a list. The two middle GOs carry 30, which is outside
    // the range, but one lacks the list and the other has a different alias. Had either moved the
    // edge, the fully addressed GO 30 at the end would find the range already outside and give no
    // exit.
    addressed.entries = {entry("r", trigger::MscRange{.lo = 1, .hi = 10, .device = "Desk", .list = "1"}, true)};
    run(addressed,
        {{inevent::Msc{"3", "Desk", "1", {}}, {"r enter"}},
         {inevent::Msc{"30", "Desk", {}, {}}, {}},
         {inevent::Msc{"30", "Other", "1", {}}, {}},
         {inevent::Msc{"30", "Desk", "1", {}}, {"r exit"}}},
        "addressed range");
}

// However a range came to be inside, the GO far outside it that takes it
// out still reaches it; a range never inside keeps no state for such a GO.
TEST(Router, MscRangeInsideSeesTheGoThatTakesItOut) {
    // Both entries are built once and captured by reference in the cases, so their ids stay the
    // same throughout. That lets a case put one entry under the id of the other, or give the same
    // table a second time.
    const CueEntry range = entry("range", trigger::MscRange{.lo = 1, .hi = 10}, true);
    const CueEntry input = entry("input", trigger::GpioInput{.input = 1}, true);
    struct Case {
        const char* what;
        std::function<void(Router&)> setUp;
        // What a GO far outside the range fires after setUp, and whether the range's id then has a
        // stored edge. A range that has left keeps a stored "outside", while one never entered has
        // nothing stored.
        Names onFarGo;
        bool storedAfter;
    };
    // The cases are the different ways in which an inside edge can come to belong to a range:
    // through a match, by a direct write, or by an id that already carried one. A router that
    // picks out the ranges a GO can concern by their bounds has to notice each of these, or the
    // exit is lost.
    const std::vector<Case> cases = {
        {"never inside", [&](Router& r) { r.entries = {range}; }, {}, false},
        {"entered by a GO",
         [&](Router& r) {
             r.entries = {range};
             r.match(go("3"), at(0));
         },
         {"range exit"},
         true},
        {"written by hand",
         [&](Router& r) {
             r.entries = {range};
             // Writes the edge directly, with no match involved. The router has to take note of
             // state set from outside its own methods.
             r.insideRange[range.id] = true;
         },
         {"range exit"},
         true},
        {"the table given again, as on a save",
         [&](Router& r) {
             r.entries = {range};
             r.match(go("3"), at(0));
             // Assigning the table again must not lose the edge. The edge is kept by id, and the
             // copy of the range carries the same id as before.
             r.entries = {range};
         },
         {"range exit"},
         true},
        {"edited into a range while its input was closed",
         [&](Router& r) {
             r.entries = {input};
             r.match(inevent::Gpio{1, true, "B"}, at(0));
             // The new content brings its own id along, so the old one is put back afterwards. The
             // inside state stored when the input closed then applies to the range.
             r.entries.edit(0, [&](CueEntry& e) {
                 e = range;
                 e.id = input.id;
             });
         },
         {"range exit"},
         true},
        {"sharing its id with an input that closed",
         [&](Router& r) {
             // Two entries with one id share one stored edge. The closing input sets it to inside,
             // and the range, which has heard no GO yet, exits on the strength of it.
             CueEntry twin = range;
             twin.id = input.id;
             r.entries = {input, twin};
             r.match(inevent::Gpio{1, true, "B"}, at(0));
         },
         {"range exit"},
         true},
        {"entered, then in a list the GO does not name",
         [&](Router& r) {
             r.entries = {range};
             r.match(go("3"), at(0));
             // The edit leaves the edge alone but makes the trigger want list 7. The GO names no
             // list, so it is refused before the edge is looked at, and the range stays inside.
             r.entries.edit(0, [](CueEntry& e) { std::get<trigger::MscRange>(e.trigger).list = "7"; });
         },
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Router router;
        c.setUp(router);
        // Read after setUp, because each case fills the table itself. The range is the last entry
        // in all of them, also where it stands behind the input whose id it shares.
        const Uuid id = router.entries[router.entries.size() - 1].id;
        EXPECT_EQ(fired(router.match(go("500"), at(1000))), c.onFarGo);
        // An exit turns the stored edge to outside and does not erase it, so the id still counts
        // as one. For a range never inside, the far GO must leave nothing behind.
        EXPECT_EQ(router.insideRange.count(id), c.storedAfter ? 1u : 0u);
        // Still inside afterwards holds for just one case, the GO refused for its list, where
        // nothing fired and state is stored. Where an exit fired the edge is outside, and where
        // nothing is stored the id reads as outside.
        EXPECT_EQ(router.insideRange.inside(id), c.onFarGo.empty() && c.storedAfter);
    }
}

// Levels and inputs go through the same edge logic as ranges: a result comes when the condition
// starts to hold, and again when it ends if there are exit actions. A repeated value gives
// nothing.
TEST(Router, DmxWindowsAndGpioStatesAsEdges) {
    Router router;
    // Without hi the window is the single value lo. Level 200 is inside and 201 is already
    // outside, as the steps below show.
    router.entries = {entry("at200", trigger::DmxLevel{.slot = "house", .channel = 1, .lo = 200}, true),
                      entry("window", trigger::DmxLevel{.slot = "house", .channel = 1, .lo = 50, .hi = 100}, false),
                      entry("closing", trigger::GpioInput{.input = 3}, true),
                      entry("opening", trigger::GpioInput{.input = 3, .closed = false, .device = "Stage"}, true)};
    // The "closing" entry names no box, so input 3 of any box moves its one edge. Pit's closing
    // makes it enter, and Stage's closing right after gives it nothing more, because it is already
    // inside. The "opening" entry names Stage, so Pit's events pass it by and it exits when Stage
    // closes. Both bounds of the window 50 to 100 count as inside: 50 enters, 100 is no change,
    // 101 leaves.
    run(router,
        {{inevent::Dmx{"house", 1, 0}, {}},
         {inevent::Dmx{"house", 1, 150}, {}},
         {inevent::Dmx{"house", 1, 200}, {"at200 enter"}},
         {inevent::Dmx{"house", 1, 200}, {}},
         {inevent::Dmx{"house", 1, 201}, {"at200 exit"}},
         {inevent::Dmx{"house", 1, 50}, {"window enter"}},
         {inevent::Dmx{"house", 1, 100}, {}},
         {inevent::Dmx{"house", 1, 101}, {}},  // no exit actions: nothing, but the edge moves
         {inevent::Dmx{"house", 1, 75}, {"window enter"}},
         {inevent::Gpio{3, true, "Stage"}, {"closing enter"}},
         {inevent::Gpio{3, true, "Stage"}, {}},
         {inevent::Gpio{3, false, "Stage"}, {"closing exit", "opening enter"}},
         {inevent::Gpio{3, false, "Pit"}, {}},
         {inevent::Gpio{3, true, "Pit"}, {"closing enter"}},
         {inevent::Gpio{3, true, "Stage"}, {"opening exit"}}},
        "levels and inputs");
}

// A skipped entry is passed over before its edge is touched. The edge then describes what the
// entry last saw, not the present state of the input or level.
TEST(Router, SkippedEntriesKeepTheirEdgeState) {
    Router router;
    router.entries = {entry("input", trigger::GpioInput{.input = 1}, true),
                      entry("fx", trigger::DmxLevel{.slot = "house", .channel = 1, .lo = 10, .hi = 20}, true)};
    // The blanks around the group name are there to show that the name is trimmed before it is
    // looked up in disabledGroups, which holds plain "FX".
    router.entries.edit(1, [](CueEntry& e) { e.group = " FX\t"; });
    run(router, {{inevent::Gpio{1, true, "B"}, {"input enter"}}, {inevent::Dmx{"house", 1, 15}, {"fx enter"}}},
        "both inside");

    // Switched off, they see the conditions end without noticing...
    router.entries.edit(0, [](CueEntry& e) { e.enabled = false; });
    router.disabledGroups = {"FX"};
    run(router, {{inevent::Gpio{1, false, "B"}, {}}, {inevent::Dmx{"house", 1, 0}, {}}}, "switched off");
    // Had the skipped events moved the edges, these would now be false, and switching the entries
    // back on would turn the next inside value into a second enter.
    EXPECT_TRUE(router.insideRange.at(router.entries[0].id));
    EXPECT_TRUE(router.insideRange.at(router.entries[1].id));

    // ...so back on, the next inside value is no new enter, and the next
    // outside one is their exit.
    router.entries.edit(0, [](CueEntry& e) { e.enabled = true; });
    router.disabledGroups.clear();
    // The first closing and level 12 find edges still inside and give nothing. The opening and
    // level 30 are the first outside values the entries see since being switched back on, so they
    // bring the exits that were withheld.
    run(router,
        {{inevent::Gpio{1, true, "B"}, {}},
         {inevent::Dmx{"house", 1, 12}, {}},
         {inevent::Gpio{1, false, "B"}, {"input exit"}},
         {inevent::Dmx{"house", 1, 30}, {"fx exit"}}},
        "back on");
}

// An entry takes part if it is enabled and its trimmed group is not in disabledGroups. Trimming
// affects the ends of the name alone, so "F X" stays a different group from "FX".
TEST(Router, DisabledEntriesAndGroups) {
    struct Case {
        const char* what;
        bool enabled;
        std::optional<std::string> group;
        bool fires;
    };
    const std::vector<Case> cases = {
        {"enabled, no group", true, std::nullopt, true},
        {"disabled entry", false, std::nullopt, false},
        {"disabled group", true, "FX", false},
        {"disabled group with blanks and tabs around", true, " \tFX \t", false},
        // Pasted names: the same trim the cue table shows its groups by.
        {"a trailing no-break space", true, "FX\u00A0", false},
        {"ideographic and narrow no-break spaces", true, "\u3000FX\u202F", false},
        {"a line break is part of the name", true, "FX\n", true},
        {"group names are case-sensitive", true, "fx", true},
        {"blanks inside are kept", true, "F X", true},
        {"another group", true, "Sound", true},
        {"empty group", true, "", true},
        {"blank group", true, "  \t ", true},
    };
    for (const auto& c : cases) {
        Router router;
        // With an empty name in the set, an entry with an empty group, or with a group of blanks
        // that trims to nothing, would be switched off unless empty names are left out of the
        // lookup. The last two cases check this.
        router.disabledGroups = {"FX", ""};  // an empty name never switches anything off
        router.entries = {entry("cue", trigger::OscAddress{.address = "/go"})};
        router.entries.edit(0, [&](CueEntry& e) { e.enabled = c.enabled; });
        router.entries.edit(0, [&](CueEntry& e) { e.group = c.group; });
        EXPECT_EQ(router.match(inevent::Osc{"/go"}, t0).size(), c.fires ? 1u : 0u) << c.what;
    }
}

// The window runs from the last time a message passed, and a dropped repeat does not extend it.
// After the pass at 0 there are drops at 50 and 99, yet 101 passes, although it comes just 2 ms
// after a drop.
TEST(Router, RepeatsAreDroppedBySignatureWithinTheWindow) {
    Router router;  // the default window, 100 ms
    router.entries = {entry("a", trigger::MscExact{.number = "5"}, false, std::nullopt),
                      entry("b", trigger::MscExact{.number = "5"}, false, std::nullopt)};
    struct Tick {
        double ms;
        InEvent event;
        Names fired;
        std::vector<std::int64_t> msAgo;  // of each entry dropped
    };
    // The decision uses the exact age, and rounding is for the report alone. At 200.9 the age
    // since 101 is 99.9 ms: reported as 100, but still below the window and so dropped. A message
    // with a list has a different signature from one without, so the last tick passes 9 ms after
    // the previous one.
    const std::vector<Tick> ticks = {
        {0, go("5"), {"a fire", "b fire"}, {}},
        {50, go("5", "Other alias"), {}, {50, 50}},  // one message, whichever alias heard it
        {99, go("5"), {}, {99, 99}},
        {101, go("5"), {"a fire", "b fire"}, {}},
        {150.5, go("5"), {}, {50, 50}},                                       // 49.5 ms: halves round away from zero
        {151.5, go("5"), {}, {51, 51}},                                       // 50.5 ms
        {200.9, go("5"), {}, {100, 100}},                                     // 99.9 ms still inside the window
        {201, go("5"), {"a fire", "b fire"}, {}},                             // exactly 100 ms: a new passage
        {210, inevent::Msc{"5", "Desk", "1", {}}, {"a fire", "b fire"}, {}},  // another signature
    };
    for (const auto& t : ticks) {
        EXPECT_EQ(fired(router.match(t.event, at(t.ms))), t.fired) << t.ms;
        std::vector<std::int64_t> ago;
        // The list describes the latest match alone. Each match starts it afresh, so it must be
        // read before the next call, and it has one item per entry dropped, here two for the two
        // entries on cue 5.
        for (const auto& s : router.lastSuppressed) ago.push_back(s.msAgo);
        EXPECT_EQ(ago, t.msAgo) << t.ms;
    }
    EXPECT_EQ(router.lastSuppressed.size(), 0u);
}

TEST(Router, AMessageRepeatingFasterThanTheWindowPassesOncePerWindow) {
    Router router;
    router.entries = {entry("note", trigger::MidiNote{.note = 60}, false, std::nullopt)};
    Names passed;
    // Measured from the last pass, 60 is too early, 120 is 120 ms after 0 and passes, 180 is 60 ms
    // after 120 and is dropped, 240 passes and 300 is dropped. If drops restarted the window,
    // nothing after 0 would pass, because the gap is never more than 60 ms.
    for (int ms = 0; ms <= 300; ms += 60)
        if (!router.match(inevent::MidiNote{60, 100, 1, "K"}, at(ms)).empty()) passed.push_back(std::to_string(ms));
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into further macro arguments.
    EXPECT_EQ(passed, (Names{"0", "120", "240"}));
    // A different velocity is a different message.
    EXPECT_EQ(router.match(inevent::MidiNote{60, 99, 1, "K"}, at(301)).size(), 1u);
}

// An entry's own window, when given, replaces the show default even if it is 0 or negative. A
// window of 0 or less switches the check off, and then not even a repeat at the same instant is
// dropped.
TEST(Router, TheWindowOfEachEntry) {
    struct Case {
        const char* what;
        std::int64_t showDefault;
        std::optional<std::int64_t> own;
        double secondAfterMs;
        bool secondPasses;
    };
    // The largest count of milliseconds does not fit once converted to a finer clock tick. If that
    // conversion wrapped to a negative or small window, the repeat an hour later (3'600'000 ms)
    // would pass, but it has to be dropped.
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    const std::vector<Case> cases = {
        {"show default", 100, std::nullopt, 99, false},
        {"show default over", 100, std::nullopt, 100, true},
        {"own window shorter", 100, 20, 21, true},
        {"own window longer", 100, 500, 499, false},
        {"own window 0 never drops", 100, 0, 0, true},
        {"own negative window never drops", 100, -50, 0, true},
        {"negative show default counts as 0", -1, std::nullopt, 0, true},
        {"show default 0", 0, std::nullopt, 0, true},
        {"own 0 beats the show default", 1000, 0, 1, true},
        {"a window longer than the clock reaches", 100, huge, 3'600'000, false},
    };
    for (const auto& c : cases) {
        Router router;
        router.debounceDefaultMs = c.showDefault;
        router.entries = {entry("cue", trigger::OscAddress{.address = "/go"}, false, c.own)};
        // The first message must pass, or the second would say nothing about the window. Being the
        // first of its kind, it has no earlier key to be dropped by.
        ASSERT_EQ(router.match(inevent::Osc{"/go"}, at(0)).size(), 1u) << c.what;
        EXPECT_EQ(router.match(inevent::Osc{"/go"}, at(c.secondAfterMs)).size(), c.secondPasses ? 1u : 0u) << c.what;
        // Without a window no later message could be dropped, so no key is stored at all. The
        // choice is made with the same precedence as in the router: own window first, then the
        // show default.
        if (c.own.value_or(c.showDefault) <= 0)
            EXPECT_EQ(router.lastFiredCount(), 0u) << c.what << ": nothing recorded";
    }
}

// The repeat check drops fires alone. Enters and exits pass at any distance, since dropping one
// would leave an entry's actions out of step with its edge. Both entries use the default window of
// 100 ms.
TEST(Router, WhatTheRepeatCheckRecords) {
    Router router;
    router.entries = {entry("input", trigger::GpioInput{.input = 2}, true, std::nullopt),
                      entry("every", trigger::MscRange{.lo = 1, .hi = 10, .every = true}, true, std::nullopt)};
    const std::string input = router.entries[0].id.text();
    const std::string every = router.entries[1].id.text();

    // An enter is recorded under the word "fire"; an exit is never recorded,
    // and neither is dropped.
    EXPECT_EQ(fired(router.match(inevent::Gpio{2, true, "Box"}, at(0))), Names{"input enter"});
    EXPECT_EQ(fired(router.match(inevent::Gpio{2, false, "Box"}, at(10))), Names{"input exit"});
    EXPECT_EQ(fired(router.match(inevent::Gpio{2, true, "Box"}, at(20))), Names{"input enter"});
    EXPECT_EQ(fired(router.match(inevent::Gpio{2, false, "Box"}, at(30))), Names{"input exit"});
    // Four results leave a single key: both enters have the same message and share it, and the
    // exits add none. The second enter overwrites the time, hence 20 and not 0 below.
    EXPECT_EQ(router.lastFiredCount(), 1u);
    // The key is the entry's id, the word "fire" and the signature of the event, joined by bars.
    // For an input the signature has the box, the input number and 1 for closed.
    EXPECT_EQ(router.lastFired(input + "|fire|gpio|Box|2|1"), at(20));
    // Only the key as written names it.
    std::string lower = input;
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // Near misses of the stored key: the id in lower case, the opening in place of the closing,
    // the word "exit", a key cut short, the id alone and a key without an id. The lookup compares
    // the whole text, with no prefix or case folding.
    for (const std::string& other : {lower + "|fire|gpio|Box|2|1", input + "|fire|gpio|Box|2|0",
                                     input + "|exit|gpio|Box|2|1", input + "|fire|", input, std::string("|fire|gpio|Box|2|1")})
        EXPECT_EQ(router.lastFired(other), std::nullopt) << other;

    // The enter's key drops a fire of the same entry for the same message...
    EXPECT_EQ(fired(router.match(go("3"), at(100))), Names{"every enter"});
    // A list or device ID that was not heard stands as an asterisk. The alias is not part of the
    // key, so one GO heard through two aliases counts as the same message.
    EXPECT_EQ(router.lastFired(every + "|fire|msc|3|*|*"), at(100));
    // Still inside, this GO would be a fire. The enter stored its key 50 ms earlier under the same
    // word, so the fire is dropped as a repeat.
    EXPECT_EQ(fired(router.match(go("3"), at(150))), Names{});
    ASSERT_EQ(router.lastSuppressed.size(), 1u);
    EXPECT_EQ(router.lastSuppressed[0].entry, router.entries[1]);
    EXPECT_EQ(router.lastSuppressed[0].msAgo, 50);
    // ...while the edge still moved before the check: still inside, so the
    // next GO outside is the exit.
    EXPECT_TRUE(router.insideRange.at(router.entries[1].id));
    // Time is close to the last GO, but 4 has a signature of its own and passes. The same GO 10 ms
    // later is dropped, and GO 40 then leaves the range.
    EXPECT_EQ(fired(router.match(go("4"), at(160))), Names{"every fire"});
    EXPECT_EQ(fired(router.match(go("4"), at(170))), Names{});
    EXPECT_EQ(fired(router.match(go("40"), at(180))), Names{"every exit"});
    // Exits pass even within the window of an exit of the same message.
    EXPECT_EQ(fired(router.match(go("3"), at(190))), Names{"every enter"});
    // An exit for this same GO went out at 180, 15 ms before. As exits are neither recorded nor
    // checked, this one passes as well.
    EXPECT_EQ(fired(router.match(go("40"), at(195))), Names{"every exit"});
}

TEST(Router, UsesTheClockWhenNoTimeIsGiven) {
    Router router;
    platform::MonoTime now = at(0);
    // The lambda holds a reference, so assigning to now moves the router's time without setting
    // the clock again.
    router.clock = [&now] { return now; };
    router.entries = {entry("cue", trigger::OscAddress{.address = "/go"}, false, std::nullopt)};
    EXPECT_EQ(router.match(inevent::Osc{"/go"}).size(), 1u);
    now = at(40);
    EXPECT_TRUE(router.match(inevent::Osc{"/go"}).empty());
    EXPECT_EQ(router.lastSuppressed.at(0).msAgo, 40);
    // A given arrival time wins over the clock.
    EXPECT_EQ(router.match(inevent::Osc{"/go"}, at(500)).size(), 1u);
    EXPECT_TRUE(router.lastSuppressed.empty());
}

// Remembered keys are thinned out once there are more than 256 of them. A key is then forgotten
// when its age reaches the larger of one second and the longest window in the table. Forgetting
// one earlier could let a repeat through that its entry's window still covers.
TEST(Router, PruningOfRememberedKeys) {
    struct Case {
        const char* what;
        std::vector<std::optional<std::int64_t>> otherWindows;  // further entries, the first switched off
        std::int64_t showDefault;
        bool emptyTable;  // the table is emptied before the pruning match
        std::size_t keys;
        std::vector<double> keptAgesMs;
        std::vector<double> forgottenAgesMs;
    };
    // In each case the ages stand on both sides of the limit, and a key exactly as old as the
    // limit is forgotten. A window of 3000 ms keeps 2999 and forgets 3000, even though the entry
    // that has it is switched off. With 256 keys nothing is thinned, so an age of 5000 stays.
    const std::vector<Case> cases = {
        {"at least one second", {std::nullopt}, 100, false, 257, {999}, {1000, 5000}},
        {"the longest window of any entry, switched-off included", {3000}, 100, false, 257, {2999}, {3000}},
        {"an empty table takes the show default", {}, 4000, true, 257, {3999}, {4000}},
        {"256 keys are all kept", {}, 100, false, 256, {999, 1000, 5000}, {}},
    };
    for (const auto& c : cases) {
        Router router;
        // The window has to be above 0, or no keys would be recorded. It can be short because each
        // remembered message differs from the others and none counts as a repeat.
        router.debounceDefaultMs = c.showDefault;
        // Each value and channel of the controller is a message of its own.
        router.entries = {entry("cc", trigger::MidiCC{.cc = 1}, false, 10)};
        for (const auto& w : c.otherWindows)
            router.entries.push_back(entry("other", trigger::OscAddress{.address = "/x"}, false, w));
        if (router.entries.size() > 1) router.entries.edit(1, [](CueEntry& e) { e.enabled = false; });
        const std::string id = router.entries[0].id.text();

        const double now = 100'000;
        std::vector<std::string> keys;
        auto remember = [&](double ageMs) {
            const auto n = static_cast<std::int64_t>(keys.size());
            // Gives each key its own message by counting through the values first and then the
            // channels: number 127 is value 127 on channel 1, number 128 is value 0 on channel 2,
            // and number 256 is value 0 on channel 3.
            const InEvent cc = inevent::MidiCC{1, n % 128, 1 + n / 128, "K"};
            ASSERT_EQ(router.match(cc, at(now - ageMs)).size(), 1u);
            keys.push_back(id + "|fire|" + cc.signature());
        };
        // Recorded out of time order on purpose.
        for (double a : c.keptAgesMs) remember(a);
        for (double a : c.forgottenAgesMs) remember(a);
        while (keys.size() < c.keys) remember(0);
        // All keys must still be there, the old ones too. The match that stored number 257 found
        // 256 before it, which is not too many, so thinning is left to the next match.
        ASSERT_EQ(router.lastFiredCount(), c.keys) << c.what;

        // Emptying the table does not touch the remembered keys. It takes away the windows the
        // limit is drawn from, so the show default of 4000 steps in.
        if (c.emptyTable) router.entries.clear();
        // No entry answers this address, so the match adds no key and the count afterwards shows
        // the effect of thinning alone.
        router.match(inevent::Osc{"/nothing matches"}, at(now));
        EXPECT_EQ(router.lastFiredCount(), c.keys - c.forgottenAgesMs.size()) << c.what;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // With one kept age and two forgotten ones, as in the first case, indices 1 and 2 are
            // forgotten while 0 and those from 3 on remain.
            const bool forgotten = i >= c.keptAgesMs.size() && i < c.keptAgesMs.size() + c.forgottenAgesMs.size();
            EXPECT_EQ(router.lastFired(keys[i]).has_value(), !forgotten) << c.what << ", key " << i;
        }
    }
}

// Guards against thinning by a stale time. A key stored twice must be judged by its later time,
// whatever order or list the router uses to find old keys.
TEST(Router, AKeyRecordedAgainIsKeptByItsNewTime) {
    Router router;
    router.entries = {entry("cc", trigger::MidiCC{.cc = 1}, false, 10)};
    // Channel 16 keeps this message apart from the 256 below, which use channels 1 and 2. Together
    // they make 257 keys, just enough for the next match to thin them.
    const InEvent first = inevent::MidiCC{1, 0, 16, "K"};
    router.match(first, at(0));
    router.match(first, at(9'000));  // long after the window: passes and is recorded again
    for (std::int64_t n = 0; n < 256; ++n) router.match(inevent::MidiCC{1, n % 128, 1 + n / 128, "K"}, at(9'500));
    ASSERT_EQ(router.lastFiredCount(), 257u);
    // Counted from 9'000 the first key is 999 ms old and stays. Counted from its first time, 0, it
    // would be 9'999 ms old and would be lost here.
    router.match(inevent::Osc{"/x"}, at(9'999));  // prunes; nothing is old enough yet
    EXPECT_EQ(router.lastFiredCount(), 257u);
    EXPECT_EQ(router.lastFired(router.entries[0].id.text() + "|fire|cc|1|0|16"), at(9'000));
    // The first key is now 1000.5 ms old and goes, while the others, stored at 9'500, are 500.5 ms
    // old and stay.
    router.match(inevent::Osc{"/x"}, at(10'000.5));
    EXPECT_EQ(router.lastFiredCount(), 256u);
}

// Priming tells the router where levels and inputs stand, so that the first real change is judged
// against that. It gives no results and stores no keys, whatever the state it is told.
TEST(Router, PrimeSetsEdgesWithoutFiring) {
    Router router;
    router.entries = {entry("level", trigger::DmxLevel{.slot = "house", .channel = 1, .lo = 100, .hi = 200}, true),
                      entry("off level", trigger::DmxLevel{.slot = "house", .channel = 1, .lo = 100, .hi = 200}, true),
                      entry("pit input", trigger::GpioInput{.input = 2, .device = "Pit"}, true),
                      entry("any box", trigger::GpioInput{.input = 2, .closed = false}, true),
                      entry("osc", trigger::OscAddress{.address = "/go"})};
    router.entries.edit(1, [](CueEntry& e) { e.enabled = false; });
    router.entries.edit(1, [](CueEntry& e) { e.group = "FX"; });
    router.disabledGroups = {"FX"};

    router.prime(inevent::Dmx{"house", 1, 150});
    router.prime(inevent::Dmx{"stage", 1, 0});      // no such slot in the table
    router.prime(inevent::Gpio{2, true, "Stage"});  // only the trigger without a box
    router.prime(inevent::Osc{"/go"});              // ignored
    EXPECT_EQ(router.lastFiredCount(), 0u);
    EXPECT_TRUE(router.insideRange.at(router.entries[0].id));
    EXPECT_TRUE(router.insideRange.at(router.entries[1].id));  // disabled, in a disabled group: primed too
    // The event came from Stage and this entry wants Pit, so its state is still unknown and
    // nothing is stored. The entry after it names no box and waits for an open input, so the
    // closed one stores "outside" for it.
    EXPECT_FALSE(router.insideRange.count(router.entries[2].id));
    EXPECT_FALSE(router.insideRange.at(router.entries[3].id));
    EXPECT_FALSE(router.insideRange.count(router.entries[4].id));

    // The same level as a change is no enter; leaving is the exit.
    run(router,
        {{inevent::Dmx{"house", 1, 150}, {}},
         {inevent::Dmx{"house", 1, 250}, {"level exit"}},
         {inevent::Gpio{2, false, "Pit"}, {"any box enter"}}},
        "after priming");

    // Priming an outside value over an inside edge makes the next inside
    // value an enter again.
    router.prime(inevent::Dmx{"house", 1, 150});
    router.prime(inevent::Dmx{"house", 1, 0});
    run(router, {{inevent::Dmx{"house", 1, 120}, {"level enter"}}}, "primed outside");
}

// Unlike match, this does not ask whether something changed. Each active entry with a known level
// or input gets an enter if its condition holds now, or an exit if it does not and there are exit
// actions, whatever its stored edge says.
TEST(Router, EvaluateCurrentStatesThePresentCondition) {
    Router router;
    // The lines below address these entries by position, counted from 0, so a new entry belongs at
    // the end. Position 8 is "disabled", 9 "grouped off", 10 the range and 11 the note.
    router.entries = {
        entry("inside", trigger::DmxLevel{.slot = "house", .channel = 1, .lo = 100, .hi = 200}, true),
        entry("outside, exits", trigger::DmxLevel{.slot = "house", .channel = 2, .lo = 100, .hi = 200}, true),
        entry("outside, no exits", trigger::DmxLevel{.slot = "house", .channel = 2, .lo = 100, .hi = 200}, false),
        entry("unknown level", trigger::DmxLevel{.slot = "stage", .channel = 1, .lo = 0}, true),
        entry("closed input", trigger::GpioInput{.input = 1, .device = "Pit"}, true),
        entry("open input, exits", trigger::GpioInput{.input = 2, .device = "Pit"}, true),
        entry("no box named", trigger::GpioInput{.input = 1}, true),
        entry("unknown input", trigger::GpioInput{.input = 9, .device = "Pit"}, true),
        entry("disabled", trigger::DmxLevel{.slot = "house", .channel = 1, .lo = 100, .hi = 200}, true),
        entry("grouped off", trigger::DmxLevel{.slot = "house", .channel = 1, .lo = 100, .hi = 200}, true),
        entry("range", trigger::MscRange{.lo = 1, .hi = 10}, true),
        entry("note", trigger::MidiNote{.note = 1}, true)};
    router.entries.edit(8, [](CueEntry& e) { e.enabled = false; });
    router.entries.edit(9, [](CueEntry& e) { e.group = "FX "; });
    router.disabledGroups = {"FX"};
    // Already inside before: an enter all the same. Outside already: its
    // exit all the same.
    router.insideRange[router.entries[0].id] = true;
    router.insideRange[router.entries[1].id] = false;
    // A cue range has no present value to look up. Even with its edge set to inside, it must not
    // appear among the results.
    router.insideRange[router.entries[10].id] = true;
    // The note needs a window above 0 for the match on the next line to store a key. That key
    // later shows that evaluateCurrent leaves the repeat memory alone.
    router.entries.edit(11, [](CueEntry& e) { e.debounceMs = 100; });
    router.match(inevent::MidiNote{1, 100, 1, "K"}, at(0));  // one remembered key
    // Placed after the match, which would have emptied the list. The item is there to be found
    // unchanged at the end.
    router.lastSuppressed.push_back({router.entries[0], 1});

    // Slot house has 150 on channel 1, inside the window of 100 to 200, and 20 on any other
    // channel, outside it. A slot without a known level returns no value, and the entry is then
    // left out altogether.
    auto level = [](const std::string& slot, std::int64_t channel) -> std::optional<std::int64_t> {
        if (slot != "house") return std::nullopt;
        return channel == 1 ? 150 : 20;
    };
    // On the Pit box input 1 is closed and input 2 open. Input 9 and other boxes are unknown,
    // which is not the same as open: an unknown input must not bring an exit.
    auto gpio = [](const std::string& box, std::int64_t input) -> std::optional<bool> {
        if (box != "Pit" || input > 2) return std::nullopt;
        return input == 1;
    };
    EXPECT_EQ(fired(router.evaluateCurrent(level, gpio)),
              (Names{"inside enter", "outside, exits exit", "closed input enter", "open input, exits exit"}));
    EXPECT_TRUE(router.insideRange.at(router.entries[0].id));
    // This entry gave no result, having no exit actions, but its edge is stored as outside all the
    // same, so a later level inside will be an enter.
    EXPECT_FALSE(router.insideRange.at(router.entries[2].id));
    EXPECT_FALSE(router.insideRange.at(router.entries[5].id));
    EXPECT_FALSE(router.insideRange.count(router.entries[3].id));
    // The trigger takes input 1 of any box, so there is no single box to ask, and nothing is
    // stored even though Pit's input 1 is closed.
    EXPECT_FALSE(router.insideRange.count(router.entries[6].id));
    // A switched-off entry is left out completely here, whereas prime sets the edges of such
    // entries too.
    EXPECT_FALSE(router.insideRange.count(router.entries[8].id));
    EXPECT_EQ(router.lastFiredCount(), 1u);
    EXPECT_EQ(router.lastSuppressed.size(), 1u);

    // Without the GPIO lookup no input is known.
    EXPECT_EQ(fired(router.evaluateCurrent(level)), (Names{"inside enter", "outside, exits exit"}));
}

// Resetting makes an entry forget that its condition holds, so the next event that meets the
// condition is an enter again. It can be done for one id or for the whole router.
TEST(Router, ResettingEdgeState) {
    Router router;
    router.entries = {entry("a", trigger::GpioInput{.input = 1}, true, std::nullopt),
                      entry("b", trigger::GpioInput{.input = 1}, true, std::nullopt)};
    EXPECT_EQ(fired(router.match(inevent::Gpio{1, true, "B"}, at(0))), (Names{"a enter", "b enter"}));

    router.resetEdgeState(router.entries[0].id);
    // The input closes a second time without having opened. Entry b is still inside and stays
    // silent, while a, whose edge was reset, enters again.
    EXPECT_EQ(fired(router.match(inevent::Gpio{1, true, "B"}, at(1000))), Names{"a enter"});
    // One key for each entry. The second enter of a goes under the same key as its first, so it
    // adds none.
    EXPECT_EQ(router.lastFiredCount(), 2u);

    // Without an id both memories are cleared, the edges and the remembered keys, and the next
    // closing is an enter for both entries.
    router.resetEdgeState();
    EXPECT_TRUE(router.insideRange.empty());
    EXPECT_EQ(router.lastFiredCount(), 0u);
    EXPECT_EQ(fired(router.match(inevent::Gpio{1, true, "B"}, at(1001))), (Names{"a enter", "b enter"}));
}

// The whole text has to be a number, with nothing before or after it. This decides which cue
// numbers a range can judge: "3.5.1" and "A1" have no value, so they neither enter nor leave.
TEST(Router, DecimalValueOfACueNumber) {
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    const std::optional<double> none;
    // Exponents and hexadecimal are read, so "1e3" is 1000 and "0x10" is 16. In the last case the
    // octal escape takes three digits at most, which leaves the text 3, a zero byte, 5. The length
    // is passed so that the string does not end at the zero byte, and the value has to be refused,
    // not read as 3.
    const std::vector<Case> cases = {
        {"3", 3},        {"3.5", 3.5},  {"-2", -2},    {"+3", 3},        {"007", 7},
        {".5", 0.5},     {"5.", 5},     {"1e3", 1000}, {"2.5E-1", 0.25}, {"0x10", 16},
        {"3.5.1", none}, {"..", none},  {"3a", none},  {"", none},       {" 3", none},
        {"3 ", none},    {"\t3", none}, {"A1", none},  {".", none},      {std::string("3\0005", 3), none},
    };
    for (const auto& c : cases) EXPECT_EQ(Router::decimalValue(c.text), c.value) << c.text;
    EXPECT_EQ(Router::decimalValue("inf"), std::numeric_limits<double>::infinity());
    // A not-a-number result equals nothing, itself included, so it cannot stand in the table above
    // and is tested with isnan. The optional must hold a value before it is dereferenced.
    ASSERT_TRUE(Router::decimalValue("nan"));
    EXPECT_TRUE(std::isnan(*Router::decimalValue("nan")));
}

// The entries fired are shared with the router's table, not copied: a change
// of the table while they are held leaves what the holder reads as it was
// when it fired, and the table takes the change.
TEST(Router, AFiredEntryStaysAsItFiredWhateverChangesTheTable) {
    struct Case {
        const char* what;
        std::function<void(Router&)> change;
        std::size_t sizeAfter;
        std::string firstAfter;  // the name of the table's first entry after the change
    };
    // Covers an edit of the fired entry itself, growth of the table, its replacement and its
    // clearing. In each of them a result that merely pointed into the table's storage would read
    // changed or freed memory.
    const std::vector<Case> cases = {
        {"renamed in place", [](Router& r) { r.entries.edit(0, [](CueEntry& e) { e.name = "renamed"; }); }, 2,
         "renamed"},
        {"many added (the table grows)",
         [](Router& r) {
             // 64 entries on top of the 2 already there make 66. They listen to another address,
             // so the match at the end still fires the first entry alone.
             for (int i = 0; i < 64; ++i) r.entries.push_back(entry("more", trigger::OscAddress{"/more"}));
         },
         66, "cue"},
        {"replaced whole", [](Router& r) { r.entries = {entry("new", trigger::OscAddress{"/go"})}; }, 1, "new"},
        {"cleared", [](Router& r) { r.entries.clear(); }, 0, ""},
    };
    for (const auto& c : cases) {
        Router router;
        router.entries = {entry("cue", trigger::OscAddress{"/go"}), entry("other", trigger::OscAddress{"/other"})};
        // A separate copy taken before anything fires, giving the held result something to be
        // compared with that no change of the table can reach.
        const CueEntry before = router.entries[0];
        const auto held = router.match(inevent::Osc{"/go"}, at(0));
        ASSERT_EQ(fired(held), Names{"cue fire"}) << c.what;
        c.change(router);
        EXPECT_EQ(held[0].entry, before) << c.what;
        ASSERT_EQ(router.entries.size(), c.sizeAfter) << c.what;
        // The cleared table has no first entry to read, so the remaining checks do not apply to
        // it.
        if (c.sizeAfter == 0) continue;
        EXPECT_EQ(router.entries[0].name, c.firstAfter) << c.what;
        // A match after the change reads the table as it is now.
        EXPECT_EQ(fired(router.match(inevent::Osc{"/go"}, at(1'000))), Names{c.firstAfter + " fire"}) << c.what;
    }
}
