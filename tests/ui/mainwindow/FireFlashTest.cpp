// The fire flash worked out at given times: a sweep and the fade after it,
// a folded group's header standing in for its cues, recall tile levels, the
// pane's fade, and the clock that stops when nothing is left and clears the
// rows as it goes.
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/mainwindow/FireFlash.h"
#include "ui/mainwindow/MonitorApp.h"
#include "ui/mainwindow/RecallGridView.h"
#include "ui/mainwindow/RecallTileView.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace fire_flash_test {

using namespace std::chrono_literals;
using FireFlash::RowFlash;

namespace {

CueEntry cue(std::optional<std::string> group) {
    CueEntry e;
    e.group = std::move(group);
    return e;
}

struct Flash : mainwindowtest::AppOnHome<MonitorApp> {
    // The moment the first cue fired: every tick is given a time after it.
    platform::MonoTime t0;

    platform::MonoTime at(std::chrono::milliseconds after) const { return t0 + after; }
    RowFlash row(std::size_t i) const { return {app.cueRowFlash(i), app.cueRowFlashProgress(i)}; }
};

}  // namespace

TEST_F(Flash, ASweepOf1500msThenTheThreeSecondFade) {
    app.doc.entries = {cue(std::nullopt)};
    app.reloadCues();
    const Uuid id = app.doc.entries[0].id;
    app.markFired(id, 1500);
    ASSERT_TRUE(app.sweep.count(id));
    t0 = app.sweep[id].first;
    ASSERT_TRUE(app.flashTimer);  // started, and the first frame shown at once
    EXPECT_EQ(row(0), (RowFlash{0.3, 0.0}));

    struct Step {
        int ms;
        double opacity;
        std::optional<double> progress;
        bool running;
    };
    const std::vector<Step> steps = {
        {300, 0.3, 0.2, true},  // the bar grows from the left edge
        {1499, 0.3, 1499 / 1500.0, true},
        {1500, 0.3, std::nullopt, true},  // the sweep ends: the whole row, and its fade begins
        {3000, 0.15, std::nullopt, true},
        {4499, 0.3 * 0.001 / 3.0, std::nullopt, true},
        {4500, 0, std::nullopt, false},  // the last tick clears the row and stops the clock
    };
    for (const auto& s : steps) {
        app.tickFlash(at(std::chrono::milliseconds(s.ms)));
        EXPECT_NEAR(row(0).opacity, s.opacity, 1e-9) << s.ms;
        ASSERT_EQ(row(0).progress.has_value(), s.progress.has_value()) << s.ms;
        if (s.progress) EXPECT_NEAR(*row(0).progress, *s.progress, 1e-9) << s.ms;
        EXPECT_EQ(bool(app.flashTimer), s.running) << s.ms;
    }
    EXPECT_TRUE(app.firedAt.empty());
    EXPECT_TRUE(app.sweep.empty());
}

TEST_F(Flash, APlainFlashAndTheMarksThatMeetASweep) {
    app.doc.entries = {cue(std::nullopt)};
    app.reloadCues();
    const Uuid id = app.doc.entries[0].id;
    for (std::int64_t none : {0, -5}) {
        app.sweep.clear();
        app.markFired(id, none);
        EXPECT_TRUE(app.sweep.empty()) << none;
        EXPECT_EQ(row(0), (RowFlash{0.3, std::nullopt})) << none;
    }
    // A sweep beats a fade: a plain mark during a sweep leaves the bar.
    app.markFired(id, 1000);
    t0 = app.sweep[id].first;
    app.markFired(id, 0);
    app.tickFlash(at(500ms));
    EXPECT_EQ(row(0), (RowFlash{0.3, 0.5}));
    // The sweep ends and its fade starts then, not at the plain mark.
    app.tickFlash(at(1000ms));
    EXPECT_EQ(app.firedAt[id], at(1000ms));
}

TEST_F(Flash, AFoldedHeaderStandsInForItsCues) {
    app.doc.entries = {cue("FX"), cue(" FX "), cue("Sound"), cue(std::nullopt)};
    app.collapsedGroups = {"FX"};
    app.reloadCues();
    // Rows: ungrouped, spacer, ▸ FX, spacer, ▾ Sound, Sound's cue.
    ASSERT_EQ(app.cueDisplayRows.size(), 6u);
    const std::size_t fx = 2, sound = 4, soundCue = 5;

    app.markFired(app.doc.entries[0].id, 1500);
    t0 = app.sweep.begin()->second.first;
    app.markFired(app.doc.entries[2].id, 1500);
    for (int ms : {0, 700, 1400}) {
        app.tickFlash(at(std::chrono::milliseconds(ms)));
        // Steady over the whole row, no bar, while its cue sweeps.
        EXPECT_EQ(row(fx), (RowFlash{0.3, std::nullopt})) << ms;
        EXPECT_EQ(row(sound), RowFlash{}) << ms;  // an open group's header never flashes
        EXPECT_TRUE(row(soundCue).progress) << ms;
    }
    // Another cue of the group fading later: the header shows the freshest.
    app.tickFlash(at(1500ms));
    app.firedAt[app.doc.entries[1].id] = at(2500ms);
    app.tickFlash(at(3000ms));
    EXPECT_NEAR(row(fx).opacity, 2.5 * 0.3 / 3.0, 1e-9);
    EXPECT_EQ(row(sound), RowFlash{});
}

TEST_F(Flash, ARebuildClearsRowsUntilTheNextTick) {
    app.doc.entries = {cue(std::nullopt), cue(std::nullopt)};
    app.reloadCues();
    app.markFired(app.doc.entries[1].id, 0);
    t0 = app.firedAt.begin()->second;
    EXPECT_GT(row(1).opacity, 0);
    app.doc.entries.erase(app.doc.entries.begin());
    app.reloadCues();
    EXPECT_EQ(row(0), RowFlash{});
    app.tickFlash(at(100ms));
    EXPECT_NEAR(row(0).opacity, 2.9 * 0.3 / 3.0, 1e-9);
    EXPECT_EQ(row(7), RowFlash{});  // beyond the rows: none
}

TEST(FireFlashTiles, LevelsFromEitherCue) {
    const auto t0 = platform::monoNow();
    const Uuid a = Uuid::random(), b = Uuid::random(), c = Uuid::random();
    FireFlash::Fired fired = {{a, t0}, {b, t0 + 1500ms}};
    FireFlash::Sweeps sweeps = {{c, {t0, 2.0}}};
    struct Case {
        const char* what;
        RecallButton button;
        std::optional<double> level;
    };
    const std::vector<Case> cases = {
        {"no cue: left alone", RecallButton{}, std::nullopt},
        {"its first cue fading", RecallButton{.cue = a}, 0.0},
        {"its second cue, fired later", RecallButton{.cue = a, .secondCue = b}, 0.5},
        {"a cue that never fired", RecallButton{.cue = Uuid::random()}, 0.0},
        {"either cue sweeping", RecallButton{.cue = a, .secondCue = c}, 1.0},
    };
    for (const auto& k : cases) {
        const auto level = FireFlash::tileLevel(k.button, fired, sweeps, t0 + 3000ms);
        ASSERT_EQ(level.has_value(), k.level.has_value()) << k.what;
        if (level) EXPECT_NEAR(*level, *k.level, 1e-9) << k.what;
    }
    RecallGrid grid;
    grid.buttons = {RecallButton{}, RecallButton{.cue = b}};
    const auto levels = FireFlash::tileLevels(grid, fired, sweeps, t0 + 3000ms);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].first, grid.buttons[1].id);
}

TEST(FireFlashPane, FadesOverThreeSeconds) {
    const auto t0 = platform::monoNow();
    EXPECT_NEAR(FireFlash::paneOpacity(t0, t0), 0.3, 1e-9);
    EXPECT_NEAR(FireFlash::paneOpacity(t0, t0 + 1500ms), 0.15, 1e-9);
    EXPECT_EQ(FireFlash::paneOpacity(t0, t0 + 3000ms), 0);
}

namespace {

// The Recall tab's grid, shown or hidden as the test says.
struct ShownGridApp : MonitorApp {
    explicit ShownGridApp(platform::UserDefaults& d) : AppServices(d), MonitorApp(d) {}
    RecallGridView* grid = nullptr;
    bool shown = true;
    RecallGridView* recallGridShown() override { return shown ? grid : nullptr; }
    void showUniverseWindow() override {}
};

}  // namespace

TEST(FireFlashRecall, TilesFadeOnlyOnScreenAndCatchUpWhenShownAgain) {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    ShownGridApp app{defaults};
    CueEntry a;
    app.doc.entries = {a};
    RecallGrid grid;
    grid.buttons = {RecallButton{.cue = a.id, .row = 0, .col = 0}, RecallButton{.row = 0, .col = 1}};
    app.doc.recall = grid;
    RecallGridView view;
    view.gridSource = [&] { return *app.doc.recall; };
    view.resize(600, 400);
    view.rebuild();
    app.grid = &view;
    auto* fired = view.tile(grid.buttons[0].id);
    auto* idle = view.tile(grid.buttons[1].id);
    ASSERT_TRUE(fired && idle);

    app.markFired(a.id, 0);
    const auto t0 = app.firedAt[a.id];
    EXPECT_EQ(fired->flashLevel(), 1.0);
    app.tickFlash(t0 + 1500ms);
    EXPECT_NEAR(fired->flashLevel(), 0.5, 1e-9);
    EXPECT_EQ(idle->flashLevel(), 0);

    // The tab goes away; the fade ends and the clock stops meanwhile.
    app.shown = false;
    app.tickFlash(t0 + 3100ms);
    EXPECT_FALSE(app.flashTimer);
    EXPECT_NEAR(fired->flashLevel(), 0.5, 1e-9);  // untouched while hidden
    // Back on screen: every tile from the marks, once.
    app.shown = true;
    app.refreshRecallFlash();
    EXPECT_EQ(fired->flashLevel(), 0);
}

namespace {

// The plain rule a tick follows, read over every mark: a sweep that has run
// its length ends and its fade begins now; fades 3 s old or more are dropped.
using PlainFired = std::map<Uuid, platform::MonoTime>;
using PlainSweeps = std::map<Uuid, std::pair<platform::MonoTime, double>>;

void plainAdvance(PlainFired& fired, PlainSweeps& sweeps, platform::MonoTime now) {
    const auto seconds = [](auto from, auto to) { return std::chrono::duration<double>(to - from).count(); };
    for (auto it = sweeps.begin(); it != sweeps.end();) {
        if (seconds(it->second.first, now) >= it->second.second) {
            fired[it->first] = now;
            it = sweeps.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(fired, [&](const auto& f) { return seconds(f.second, now) >= FireFlash::fadeSeconds; });
}

PlainFired asPlain(const FireFlash::Fired& fired) { return {fired.begin(), fired.end()}; }
PlainSweeps asPlain(const FireFlash::Sweeps& sweeps) { return {sweeps.begin(), sweeps.end()}; }

// One step of a case: a cue fired (plain or sweeping), its mark erased, all
// marks cleared, or a tick; at the time given in ms.
struct Op {
    enum Kind { Fire, Sweep, Erase, Clear, Tick } kind;
    int cue = 0;
    int ms = 0;
    double sweepSeconds = 0;
};

}  // namespace

TEST(FireFlashMarks, ATickDropsWhatThePlainRuleDrops) {
    struct Case {
        const char* what;
        std::vector<Op> ops;
    };
    const std::vector<Case> cases = {
        {"fades in clock order, each dropped at exactly 3 s",
         {{Op::Fire, 0, 0}, {Op::Fire, 1, 100}, {Op::Tick, 0, 2999}, {Op::Tick, 0, 3000}, {Op::Tick, 0, 3099},
          {Op::Tick, 0, 3100}}},
        {"a cue fired again: its first fade's end leaves the second",
         {{Op::Fire, 0, 0}, {Op::Fire, 0, 2000}, {Op::Tick, 0, 3000}, {Op::Tick, 0, 4999}, {Op::Tick, 0, 5000}}},
        {"a mark set back in time goes to its place",
         {{Op::Fire, 0, 1000}, {Op::Fire, 1, 0}, {Op::Fire, 2, 500}, {Op::Tick, 0, 3000}, {Op::Tick, 0, 3500},
          {Op::Tick, 0, 4000}}},
        {"set back in time over its own later mark",
         {{Op::Fire, 0, 2000}, {Op::Tick, 0, 2000}, {Op::Fire, 0, 0}, {Op::Tick, 0, 3000}, {Op::Tick, 0, 5000}}},
        {"erased, then fired again later",
         {{Op::Fire, 0, 0}, {Op::Erase, 0, 0}, {Op::Fire, 0, 1000}, {Op::Tick, 0, 3000}, {Op::Tick, 0, 4000}}},
        {"a tick back in time drops nothing more",
         {{Op::Fire, 0, 0}, {Op::Fire, 1, 2000}, {Op::Tick, 0, 3500}, {Op::Tick, 0, 1000}, {Op::Tick, 0, 5000}}},
        {"cleared between ticks, then fired again",
         {{Op::Fire, 0, 0}, {Op::Fire, 1, 10}, {Op::Clear}, {Op::Tick, 0, 100}, {Op::Fire, 1, 200},
          {Op::Tick, 0, 3199}, {Op::Tick, 0, 3200}}},
        {"a sweep's end starts its fade at the tick, beside older fades",
         {{Op::Fire, 0, 0}, {Op::Sweep, 1, 0, 1.5}, {Op::Fire, 1, 100}, {Op::Tick, 0, 1499}, {Op::Tick, 0, 1600},
          {Op::Tick, 0, 3000}, {Op::Tick, 0, 4599}, {Op::Tick, 0, 4600}}},
        {"the same cue marked twice between two ticks",
         {{Op::Fire, 0, 0}, {Op::Fire, 0, 0}, {Op::Fire, 0, 10}, {Op::Tick, 0, 3005}, {Op::Tick, 0, 3010}}},
    };
    const auto t0 = platform::monoNow();
    const std::vector<Uuid> ids = {Uuid::random(), Uuid::random(), Uuid::random()};
    for (const auto& c : cases) {
        FireFlash::Fired fired;
        FireFlash::Sweeps sweeps;
        PlainFired plainFired;
        PlainSweeps plainSweeps;
        for (std::size_t i = 0; i < c.ops.size(); ++i) {
            const Op& op = c.ops[i];
            const auto at = t0 + std::chrono::milliseconds(op.ms);
            const Uuid& id = ids[std::size_t(op.cue)];
            switch (op.kind) {
            case Op::Fire: fired[id] = plainFired[id] = at; break;
            case Op::Sweep: sweeps[id] = plainSweeps[id] = {at, op.sweepSeconds}; break;
            case Op::Erase: fired.erase(id), plainFired.erase(id); break;
            case Op::Clear: fired.clear(), plainFired.clear(); break;
            case Op::Tick:
                FireFlash::advance(fired, sweeps, at);
                plainAdvance(plainFired, plainSweeps, at);
                break;
            }
            EXPECT_EQ(asPlain(fired), plainFired) << c.what << ", step " << i;
            EXPECT_EQ(asPlain(sweeps), plainSweeps) << c.what << ", step " << i;
        }
    }
}

// A long run as a desk makes it: many cues fired in bursts, fired again
// while fading, some sweeping, some set back in time or erased, ticks at
// uneven times, now and then one behind the last. Every tick leaves the
// marks the plain rule leaves.
TEST(FireFlashMarks, ALongRunOfFiresAndTicksMatchesThePlainRule) {
    std::vector<Uuid> ids(40);
    for (auto& id : ids) id = Uuid::random();
    std::mt19937 rng(53);
    const auto t0 = platform::monoNow();
    auto now = t0;
    FireFlash::Fired fired;
    FireFlash::Sweeps sweeps;
    PlainFired plainFired;
    PlainSweeps plainSweeps;
    for (int step = 0; step < 4000; ++step) {
        const Uuid& id = ids[rng() % ids.size()];
        switch (rng() % 16) {
        case 0: sweeps[id] = plainSweeps[id] = {now, double(rng() % 2000) / 1000.0}; break;
        case 1: fired[id] = plainFired[id] = now - std::chrono::milliseconds(rng() % 3500); break;
        case 2: fired.erase(id), plainFired.erase(id); break;
        case 3:
        case 4:
        case 5: {
            const auto at = rng() % 8 == 0 ? now - std::chrono::milliseconds(rng() % 200) : now;
            FireFlash::advance(fired, sweeps, at);
            plainAdvance(plainFired, plainSweeps, at);
            ASSERT_EQ(asPlain(fired), plainFired) << step;
            ASSERT_EQ(asPlain(sweeps), plainSweeps) << step;
            break;
        }
        default: fired[id] = plainFired[id] = now; break;
        }
        now += std::chrono::milliseconds(rng() % 60);
    }
}

}  // namespace fire_flash_test
