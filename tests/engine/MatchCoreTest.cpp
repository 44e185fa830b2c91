// The match core every inbound handler ends in: matching at the arrival
// time, the "rule" rows of dropped repeats before the event's own row, the
// triggered text, the flash marks, and lists run only while ENABLED.
#include "devices/video/VideohubClient.h"
#include "engine/EngineApp.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace std::chrono_literals;

namespace {

// Drives the app's matching directly, without a device or network input. An event goes through
// matchesFor, which gives the matching cues with their phases and the text for the row; runMatches
// then takes those results, marks the cues as flashing or sweeping, and runs their actions if the
// app is enabled. Members are built in the order declared, so home comes before the defaults whose
// path is looked up, and both before the app.
struct MatchCore : ::testing::Test {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    EngineApp app{defaults};

    // The actions run on a fire or on entering a range, the exitActions on leaving it. Tests that
    // look up firedAt or sweep keep the entry, because those maps go by its id.
    static CueEntry cue(std::string name, Trigger trigger, std::vector<Action> actions = {},
                        std::vector<Action> exitActions = {}) {
        CueEntry e;
        e.name = std::move(name);
        e.trigger = std::move(trigger);
        e.actions = std::move(actions);
        e.exitActions = std::move(exitActions);
        return e;
    }

    std::vector<std::string> rowsOf(const std::string& source) const {
        std::vector<std::string> out;
        for (const auto& r : app.rows)
            if (r.source == source) out.push_back(r.proto + " " + r.message);
        return out;
    }

    // Lets queued steps run and their rows reach the monitor.
    void settle() {
        // The empty job waits for the queue. The condition after it is never true, so the full 50
        // ms pass.
        app.actionQueue->sync([] {});
        testsupport::waitUntil([] { return false; }, 50ms);
    }
};

FireResult fired(const char* name, FireResult::Phase phase) {
    CueEntry e;
    e.name = name;
    return {e, phase};
}

} // namespace

TEST_F(MatchCore, HandlingMatchesAtTheArrivalTimeAndPutsTheOldTimeBack) {
    app.router.entries = {cue("Go", trigger::OscAddress{"/go"})};
    // Ten seconds ahead of the clock, so the outcome can depend only on the times passed in. The
    // three calls run almost at once, yet count as 0, 40 and 200 ms: the second is dropped as a
    // repeat and the third matches again.
    const auto t0 = platform::monoNow() + 10s;
    const InEvent go = inevent::Osc{"/go"};

    EXPECT_EQ(app.handling(t0, [&] { return app.matchesFor(go).first.size(); }), 1u);
    EXPECT_FALSE(app.handlingArrival);
    // Handled at once, but arrived 40 ms after the first: a repeat.
    EXPECT_EQ(app.handling(t0 + 40ms, [&] { return app.matchesFor(go).first.size(); }), 0u);
    EXPECT_EQ(rowsOf("rule"), (std::vector<std::string>{
                                  "RULE 'Go': debounced — the same message again 40 ms after the first"}));
    EXPECT_EQ(app.handling(t0 + 200ms, [&] { return app.matchesFor(go).first.size(); }), 1u);

    // Nested handlers each see their own time; a body without a value works.
    app.handling(t0, [&] {
        // An inner call without an arrival time must hide the outer one, and the outer one must be
        // back when it returns.
        app.handling(std::nullopt, [&] { EXPECT_FALSE(app.handlingArrival); });
        EXPECT_EQ(app.handlingArrival, t0);
    });
    EXPECT_FALSE(app.handlingArrival);
}

TEST_F(MatchCore, DroppedRepeatsGiveRuleRowsBeforeTheEventsRow) {
    app.router.entries = {cue("A", trigger::OscAddress{"/go"}), cue("B", trigger::OscAddress{"/go"})};
    const auto t0 = platform::monoNow();
    const InEvent go = inevent::Osc{"/go"};
    // What an inbound handler does: match, then its own row.
    auto handle = [&](platform::MonoTime at) {
        app.handling(at, [&] {
            // matchesFor writes the rule rows itself, so it has to run before addRow for them to
            // come first. For a repeat the triggered text is empty, but the event still gets its
            // row.
            auto [results, triggered] = app.matchesFor(go);
            app.addRow("desk", "OSC", "/go", triggered);
        });
    };
    handle(t0);
    handle(t0 + 30ms);

    std::vector<std::string> all;
    for (const auto& r : app.rows) all.push_back(r.source + "|" + r.proto + "|" + r.message + "|" + r.triggered);
    EXPECT_EQ(all, (std::vector<std::string>{
                       "desk|OSC|/go|▷ A · ▷ B — disabled",
                       "rule|RULE|'A': debounced — the same message again 30 ms after the first|",
                       "rule|RULE|'B': debounced — the same message again 30 ms after the first|",
                       "desk|OSC|/go|",
                   }));
}

TEST_F(MatchCore, TriggeredTextMarksPhasesAndTheDisabledShow) {
    using P = FireResult::Phase;
    // Just the range phases get a mark. The note "disabled" stands once at the end, and with no
    // results the text stays empty even while disabled.
    const std::vector<FireResult> three = {fired("A", P::fire), fired("B", P::rangeEnter), fired("C", P::rangeExit)};
    struct Case {
        bool enabled;
        std::vector<FireResult> results;
        std::string text;
    } cases[] = {
        {true, {}, ""},
        {false, {}, ""},
        {true, {fired("Intro", P::fire)}, "▶ Intro"},
        {false, {fired("Intro", P::fire)}, "▷ Intro — disabled"},
        {true, three, "▶ A · ▶ B (enter) · ▶ C (exit)"},
        {false, three, "▷ A · ▷ B (enter) · ▷ C (exit) — disabled"},
    };
    for (const auto& c : cases) {
        app.enabled = c.enabled;
        EXPECT_EQ(app.triggeredText(c.results), c.text);
    }
}

TEST_F(MatchCore, WhileDisabledTheCueFlashesWithoutSweepAndNothingRuns) {
    // The waits add up to 750 ms, which would give a sweep if the app were enabled; here the cue
    // must get the plain flash instead.
    const auto entry = cue("Slow", trigger::OscAddress{"/go"},
                           {action::Wait{500}, action::Wait{250}, action::LogMessage{"x"}});
    app.router.entries = {entry};
    auto [results, triggered] = app.matchesFor(inevent::Osc{"/go"});
    ASSERT_EQ(results.size(), 1u);
    app.runMatches(results);
    EXPECT_TRUE(app.firedAt.count(entry.id));
    EXPECT_TRUE(app.sweep.empty());
    // Gives a step queued by mistake time to leave its row, or the check for no rows would prove
    // little.
    settle();
    EXPECT_TRUE(rowsOf("Slow").empty());
}

TEST_F(MatchCore, WhileEnabledTheListOfThePhaseRunsAndSweepsForItsWaits) {
    const auto entry = cue("Range", trigger::MscRange{.lo = 1, .hi = 10},
                           {action::LogMessage{"in"}, action::Wait{30}, action::Wait{20}},
                           {action::LogMessage{"out"}});
    app.router.entries = {entry};
    app.setEnabled(true);

    // Number 5 lies within 1 to 10 and enters the range; the 20 sent later leaves it and picks the
    // exit list.
    auto enter = app.matchesFor(inevent::Msc{.number = "5", .device = "Desk"}).first;
    ASSERT_EQ(enter.size(), 1u);
    EXPECT_EQ(enter[0].phase, FireResult::Phase::rangeEnter);
    app.runMatches(enter);
    ASSERT_TRUE(app.sweep.count(entry.id));
    // In seconds: 30 ms + 20 ms. A cue that sweeps is not put in firedAt as well.
    EXPECT_DOUBLE_EQ(app.sweep[entry.id].second, 0.05);
    EXPECT_FALSE(app.firedAt.count(entry.id));
    // Waits for the log and both wait rows before the exit is sent, so the order of the four rows
    // compared at the end is fixed.
    ASSERT_TRUE(testsupport::waitUntil([&] { return rowsOf("Range").size() == 3; }));

    auto exit = app.matchesFor(inevent::Msc{.number = "20", .device = "Desk"}).first;
    ASSERT_EQ(exit.size(), 1u);
    EXPECT_EQ(exit[0].phase, FireResult::Phase::rangeExit);
    app.runMatches(exit);
    EXPECT_TRUE(app.firedAt.count(entry.id));  // the exit list has no wait: a plain flash
    ASSERT_TRUE(testsupport::waitUntil([&] { return rowsOf("Range").size() == 4; }));
    EXPECT_EQ(rowsOf("Range"), (std::vector<std::string>{
                                   "SEND log “in” → done",
                                   "SEND wait 30 ms → waiting",
                                   "SEND wait 20 ms → waiting",
                                   "SEND log “out” → done",
                               }));
}

TEST(MatchCoreParts, WaitTotalsSaturateAndDMXSlotsComeFromBothLists) {
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(EngineApp::totalWaitMs({}), 0);
    // Just Wait steps count: 250 + 750, without the relay's 900 ms pulse.
    EXPECT_EQ(EngineApp::totalWaitMs({action::Wait{250}, action::GpioRelay{.device = "b", .relay = 1, .cmd = "pulse",
                                                                             .ms = 900},
                                        action::Wait{750}}),
              1000);
    // A plain sum would overflow a signed integer, so the total stops at the maximum. In the next
    // check a negative wait counts as 0, giving 10 and not 7.
    EXPECT_EQ(EngineApp::totalWaitMs({action::Wait{most}, action::Wait{5}, action::Wait{most}}), most);
    EXPECT_EQ(EngineApp::totalWaitMs({action::Wait{-3}, action::Wait{10}}), 10);

    CueEntry a, b;
    a.actions = {action::DmxSet{"House", 1, 255}, action::LogMessage{"x"}};
    b.exitActions = {action::DmxSet{"Stage", 2, 0}};
    // A set naming each device once, taken from actions and exitActions alike; a DmxSet ending in
    // 0 counts too.
    EXPECT_EQ(EngineApp::dmxSendingSlots({a, b}), (std::set<std::string>{"House", "Stage"}));
}

TEST_F(MatchCore, PortTextsTakeTheHubsLabelsWhenTheySaySomething) {
    struct Hub : VideohubClient {
        Hub() : VideohubClient("Main", Inert{}) {
            Snapshot s;
            // Label keys start at 0 and port numbers at 1, so key 0 belongs to port 1. Outer
            // blanks are trimmed, and "output 2" and "Output3" count as the port's own name
            // whatever the case or spacing. "Cam 5" is kept although it ends in the port number.
            s.outputLabels = {{0, "  Projector  "}, {1, "output 2"}, {2, "Output3"}, {3, " - "}};
            s.inputLabels = {{4, "Cam 5"}};
            publish(s);
        }
    };
    app.videohubs["Main"] = std::make_shared<Hub>();
    EXPECT_EQ(app.vhOutText("Main", 1), "1 — Projector");
    EXPECT_EQ(app.vhOutText("Main", 2), "2");  // only repeats the port's own name
    EXPECT_EQ(app.vhOutText("Main", 3), "3");
    EXPECT_EQ(app.vhOutText("Main", 4), "4");  // no letter or digit
    EXPECT_EQ(app.vhOutText("Main", 9), "9");
    EXPECT_EQ(app.vhInText("Main", 5), "5 — Cam 5");
    EXPECT_EQ(app.vhInText("Other", 5), "5");
    // The last argument is the kind of port: "Input 7" says nothing new about input 7, but does
    // about output 7.
    EXPECT_EQ(EngineApp::vhPortText(7, "Input 7", "Input"), "7");
    EXPECT_EQ(EngineApp::vhPortText(7, "Input 7", "Output"), "7 — Input 7");
    // A hub's label may run to a megabyte: a row quotes its first 120
    // characters, never half of one outside the basic plane.
    std::string bold;  // a letter outside the basic plane
    // This letter takes four bytes in UTF-8 and two units in UTF-16, so a limit counted in either
    // would cut the 120 letters short. Exactly 120 pass whole; the 121st character is replaced by
    // an ellipsis.
    for (int i = 0; i < 120; ++i) bold += "\U0001D400";
    EXPECT_EQ(EngineApp::vhPortText(7, bold, "Input"), "7 — " + bold);
    EXPECT_EQ(EngineApp::vhPortText(7, bold + "x", "Input"), "7 — " + bold + "\u2026");
    EXPECT_EQ(EngineApp::vhPortText(7, std::string(1 << 20, 'L'), "Input"), "7 — " + std::string(120, 'L') + "\u2026");
}
