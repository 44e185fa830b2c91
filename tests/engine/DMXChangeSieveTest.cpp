// The DMX change sieve against the main thread seeing every change: on
// random shows and random streams of level changes (fades, jumps, a second
// interface, first frames, edge resets along the way), a router fed only
// what the sieve hands on fires exactly what a router fed every change
// fires, and the rows shown and folded are the same, whether their decision
// was taken on the receive queue or on the main thread after a burst.
#include "dmx/DMXChangeSieve.h"
#include "engine/Router.h"
#include "model/LogThrottle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace dmx_change_sieve_test {

using namespace std::chrono_literals;

const platform::MonoTime start = platform::MonoTime{} + 1000h;

// Universes 1 and 2 have aliases; 3 has none. Universe 2 heard on en1 is
// another alias's, pinned there. Channel 4 of universe 1 is the remote
// gate's; channel 5 of universe 2 drives a camera link.
std::string slotOf(int universe, const std::string& iface) {
    if (universe == 1) return "A";
    if (universe == 2) return iface == "en1" ? "C" : "B";
    return "";
}

std::string rowText(const DMXChangeSieve::Change& c) {
    return LogThrottle::row("sACN", "SACN", slotOf(c.universe, c.iface) + " u" + std::to_string(c.universe) + " ch" +
                                                std::to_string(c.channel) + " = " + std::to_string(c.value));
}

struct Fired {
    std::string name;
    FireResult::Phase phase;
    bool operator==(const Fired&) const = default;
};

std::vector<Fired> fire(Router& router, const DMXChangeSieve::Change& c) {
    std::vector<Fired> out;
    const std::string slot = slotOf(c.universe, c.iface);
    if (slot.empty() || (c.universe == 1 && c.channel == 4)) return out;
    for (const auto& r : router.match(inevent::Dmx{slot, c.channel, c.value}, c.at))
        out.push_back({r.entry->name, r.phase});
    return out;
}

struct Outcome {
    std::vector<Fired> fired;
    LogThrottle::Decision row;
    bool operator==(const Outcome&) const = default;
};

void runSeed(unsigned seed) {
    std::mt19937 rng(seed);
    const auto upTo = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

    std::vector<CueEntry> entries;
    DMXChangeSieve::Plan plan;
    for (int i = 0; i < 10; ++i) {
        CueEntry e;
        e.name = "cue " + std::to_string(i);
        const char* slot = upTo(3) ? (upTo(2) ? "A" : "B") : "C";
        const int universe = slot[0] == 'A' ? 1 : 2;
        const int channel = 1 + upTo(3);
        const int lo = upTo(256);
        const std::optional<std::int64_t> hi = upTo(3) ? std::optional<std::int64_t>(lo + upTo(256 - lo)) : std::nullopt;
        e.trigger = trigger::DmxLevel{slot, channel, lo, hi};
        e.actions = {action::Wait{0}};
        if (upTo(2)) e.exitActions = {action::Wait{0}};
        e.enabled = upTo(8) != 0;
        plan.windows[{true, universe, channel}].emplace_back(lo, hi.value_or(lo));
        entries.push_back(std::move(e));
    }
    plan.gate = DMXChangeSieve::Channel{true, 1, 4};
    plan.always.insert({true, 2, 5});

    Router every, sifted;
    every.entries = entries;
    sifted.entries = entries;
    DMXChangeSieve sieve;
    sieve.heldRowText = rowText;
    sieve.setPlan(plan);
    sifted.beforeEdgesMove = [&] { sieve.invalidate(); };
    // A DMX channel's rows fold per key only: no family pace.
    LogThrottle everyRows({{"sacn", LogThrottle::plainRows(), false}});

    int levels[4][6][2] = {};
    int universe = 1, channel = 1, iface = 0, stick = 0;
    platform::MonoTime now = start;
    std::vector<Outcome> expected, got;
    // What the receive queue handed on (changes, first frames), waiting for
    // the main thread's turn, in order.
    std::vector<std::function<void()>> waiting;
    const auto mainTurn = [&] {
        for (const auto& step : waiting) step();
        waiting.clear();
    };
    const auto compareFolded = [&] {
        mainTurn();
        const auto a = everyRows.due(now);
        const auto b = sieve.due(now);
        ASSERT_EQ(a, b) << "seed " << seed << " at " << expected.size();
    };

    for (int step = 0; step < 6000; ++step) {
        now += std::chrono::milliseconds(upTo(3) ? upTo(25) : upTo(400));
        const int roll = upTo(1000);
        if (roll < 5) {
            mainTurn();
            every.resetEdgeState();
            sifted.resetEdgeState();
            continue;
        }
        if (roll < 15) {
            mainTurn();
            const auto& id = entries[upTo(static_cast<int>(entries.size()))].id;
            every.resetEdgeState(id);
            sifted.resetEdgeState(id);
            continue;
        }
        // Each interface's desk fades its own levels; after a first frame
        // the same channel often changes again at once.
        const bool sticking = stick > 0;
        if (sticking) {
            --stick;
        } else {
            universe = 1 + upTo(3);
            channel = 1 + upTo(5);
            iface = upTo(4) ? 0 : 1;
        }
        int& level = levels[universe][channel][iface];
        level = upTo(4) && roll >= 30 && !sticking ? std::clamp(level + upTo(21) - 10, 0, 255) : upTo(256);
        const DMXChangeSieve::Change c{"sacn", universe, channel, level, iface ? "en1" : "en0", now};
        const std::string slot = slotOf(universe, c.iface);
        if (roll < 30) {
            // A first frame: the receive queue notes it, the main thread
            // primes the router with it on its turn; changes after it may be
            // sifted before then.
            stick = upTo(4);
            if (!slot.empty()) every.prime(inevent::Dmx{slot, channel, level});
            sieve.baseline(c);
            if (!slot.empty()) waiting.push_back([&sifted, slot, channel, level] {
                sifted.prime(inevent::Dmx{slot, channel, level});
            });
            continue;
        }

        Outcome e;
        e.fired = fire(every, c);
        if (!(universe == 1 && channel == 4))
            e.row = everyRows.decideLazily(DMXChangeSieve::rowKey(c), now, !e.fired.empty(), [c] { return rowText(c); });
        expected.push_back(e);
        got.push_back({});
        const std::size_t at = got.size() - 1;
        if (auto handed = sieve.sift(c)) {
            waiting.push_back([&, c, handed = *handed, at] {
                Outcome& o = got[at];
                o.fired = fire(sifted, c);
                if (c.universe == 1 && c.channel == 4) {
                    sieve.release(DMXChangeSieve::rowKey(c));
                    o.row = {};
                } else {
                    o.row = handed.row ? *handed.row
                                       : sieve.judge(DMXChangeSieve::rowKey(c), c.at, !o.fired.empty(),
                                                     [c] { return rowText(c); });
                }
            });
        } else {
            got.back().row = {false, 0};
        }
        // The main thread's turn comes after a burst of a few changes.
        if (!sticking && upTo(4) == 0) mainTurn();
        if (upTo(50) == 0) {
            compareFolded();
            if (testing::Test::HasFatalFailure()) return;
        }
    }
    compareFolded();
    ASSERT_EQ(expected.size(), got.size());
    std::size_t fires = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(expected[i], got[i]) << "seed " << seed << ", change " << i;
        fires += expected[i].fired.size();
    }
    // The streams are meant to cross the windows often.
    EXPECT_GT(fires, 50u) << "seed " << seed;
}

TEST(DMXChangeSieve, TheMainThreadFiresAndShowsWhatItWouldWithEveryChange) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        runSeed(seed);
        if (HasFatalFailure()) return;
    }
}

TEST(DMXChangeSieve, WhatGoesOnAndWhatStops) {
    DMXChangeSieve sieve;
    const auto change = [](int universe, int channel, int value, const char* iface, int ms) {
        return DMXChangeSieve::Change{"sacn", universe, channel, value, iface, start + std::chrono::milliseconds(ms)};
    };
    // Before any plan, everything goes on for the main thread to judge.
    EXPECT_EQ(sieve.sift(change(1, 1, 10, "en0", 0)), (DMXChangeSieve::Handed{true, std::nullopt}));
    sieve.release("sacn/1/1/en0");

    DMXChangeSieve::Plan plan;
    plan.windows[{true, 1, 1}] = {{200, 255}};
    plan.gate = DMXChangeSieve::Channel{true, 1, 2};
    sieve.setPlan(plan);
    const DMXChangeSieve::Handed edge{true, std::nullopt};
    struct Case {
        const char* what;
        DMXChangeSieve::Change change;
        std::optional<DMXChangeSieve::Handed> handed;
    };
    const Case cases[] = {
        {"a channel's first change after a plan", change(1, 1, 10, "en0", 0), edge},
        {"below the window still: held, the first one's row being shown", change(1, 1, 20, "en0", 10), std::nullopt},
        {"below the window still, after the row's window: shown, standing for two", change(1, 1, 30, "en0", 320),
         DMXChangeSieve::Handed{false, LogThrottle::Decision{true, 2}}},
        {"into the window", change(1, 1, 200, "en0", 330), edge},
        {"inside still: held", change(1, 1, 255, "en0", 340), std::nullopt},
        {"inside, from another interface", change(1, 1, 254, "en1", 350), edge},
        {"out of it", change(1, 1, 199, "en1", 360), edge},
        {"the gate's channel, every change", change(1, 2, 1, "en0", 370), edge},
        {"the gate's channel again", change(1, 2, 2, "en0", 380), edge},
        {"a channel no trigger watches: its first row", change(1, 3, 5, "en0", 390),
         DMXChangeSieve::Handed{false, LogThrottle::Decision{true, 1}}},
        {"the same, within the window", change(1, 3, 6, "en0", 400), std::nullopt},
        {"the same, after the window: shown, standing for two", change(1, 3, 7, "en0", 700),
         DMXChangeSieve::Handed{false, LogThrottle::Decision{true, 2}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sieve.sift(c.change), c.handed) << c.what;
        // The main thread takes what was handed on without a decision.
        if (c.handed && !c.handed->row) {
            if (c.change.channel == 2) sieve.release(DMXChangeSieve::rowKey(c.change));
            else sieve.judge(DMXChangeSieve::rowKey(c.change), c.change.at, false, [] { return std::string(); });
        }
    }
    // A reset of the router's edges: the next change of the channel goes on
    // even though it stays on the same side.
    sieve.invalidate();
    EXPECT_EQ(sieve.sift(change(1, 1, 198, "en1", 800)), edge);
    sieve.judge("sacn/1/1/en1", start + 800ms, false, [] { return std::string(); });
    EXPECT_EQ(sieve.sift(change(1, 1, 197, "en1", 810)), std::nullopt);

    // While a change of a key is on its way to the main thread, the key's
    // later changes follow it there, so they are judged in order.
    EXPECT_EQ(sieve.sift(change(1, 1, 230, "en1", 820)), edge);
    EXPECT_EQ(sieve.sift(change(1, 1, 231, "en1", 830)), (DMXChangeSieve::Handed{false, std::nullopt}));
    sieve.judge("sacn/1/1/en1", start + 820ms, true, [] { return std::string(); });
    sieve.judge("sacn/1/1/en1", start + 830ms, false, [] { return std::string(); });
    EXPECT_EQ(sieve.sift(change(1, 1, 232, "en1", 840)), std::nullopt);
}

// A show of many channels: a held row outlives a new plan, and keys
// forgotten after a long quiet (to bound what the sieve keeps) come back as
// new keys do, their channels' rows found again.
TEST(DMXChangeSieve, HeldRowsOutliveANewPlanAndForgottenKeysComeBack) {
    constexpr int channels = 300;  // more keys than are kept through a long quiet
    DMXChangeSieve sieve;
    sieve.heldRowText = [](const DMXChangeSieve::Change& c) {
        return "u" + std::to_string(c.universe) + "=" + std::to_string(c.value) + "@" + c.iface;
    };
    DMXChangeSieve::Plan plan;
    for (int u = 1; u <= channels; ++u) plan.windows[{true, u, 1}] = {{200, 255}};
    sieve.setPlan(plan);
    const auto at = [](std::chrono::milliseconds ms) { return start + ms; };
    const auto sift = [&](int u, int value, std::chrono::milliseconds ms) {
        return sieve.sift(DMXChangeSieve::Change{"sacn", u, 1, value, "en0", at(ms)});
    };
    const auto expectFolded = [&](std::chrono::milliseconds ms, int value, const char* what) {
        const auto folded = sieve.due(at(ms));
        ASSERT_EQ(folded.size(), static_cast<std::size_t>(channels)) << what;
        // By key, as the main thread merges them with the other streams.
        EXPECT_EQ(folded.front().key, "sacn/1/1/en0") << what;
        EXPECT_EQ(folded.back().key, "sacn/99/1/en0") << what;
        for (const auto& f : folded) {
            const auto u = f.key.substr(5, f.key.find('/', 5) - 5);
            EXPECT_EQ(f.row, "u" + u + "=" + std::to_string(value) + "@en0") << what;
            EXPECT_EQ(f.stands, 1) << what;
        }
    };

    for (int u = 1; u <= channels; ++u) {
        ASSERT_EQ(sift(u, 10, 0ms), (DMXChangeSieve::Handed{true, std::nullopt}));
        sieve.judge(DMXChangeSieve::rowKey({"sacn", u, 1, 10, "en0", at(0ms)}), at(0ms), false,
                    [] { return std::string("unused"); });
        ASSERT_EQ(sift(u, 11, 10ms), std::nullopt);
    }
    sieve.setPlan(plan);  // an edit of the show
    expectFolded(400ms, 11, "held before the new plan");

    // After the new plan each channel's first change goes on; it fires.
    for (int u = 1; u <= channels; ++u) {
        ASSERT_EQ(sift(u, 12, 500ms), (DMXChangeSieve::Handed{true, std::nullopt}));
        ASSERT_EQ(sieve.judge(DMXChangeSieve::rowKey({"sacn", u, 1, 12, "en0", at(500ms)}), at(500ms), true,
                              [] { return std::string("unused"); }),
                  (LogThrottle::Decision{true, 1}));
    }
    // A minute of quiet: the keys are forgotten, and come back as new keys.
    EXPECT_TRUE(sieve.due(at(61s)).empty());
    for (int u = 1; u <= channels; ++u) {
        ASSERT_EQ(sift(u, 13, 61s), (DMXChangeSieve::Handed{false, LogThrottle::Decision{true, 1}})) << u;
        ASSERT_EQ(sift(u, 14, 61s + 10ms), std::nullopt) << u;
    }
    expectFolded(61s + 400ms, 14, "held after the keys came back");
}

// A channel that moves every frame for an hour, below its trigger's window:
// its rows are held and shown once a window, and the list of rows the 1 s
// pass walks keeps that row once, however often it began holding again.
TEST(DMXChangeSieve, ARowHoldingEveryFrameForAnHourIsListedOnce) {
    DMXChangeSieve sieve;
    sieve.heldRowText = [](const DMXChangeSieve::Change& c) { return std::to_string(c.value); };
    DMXChangeSieve::Plan plan;
    plan.windows[{true, 1, 1}] = {{200, 255}};
    sieve.setPlan(plan);
    const auto frame = std::chrono::microseconds(1'000'000 / 44);
    std::size_t most = 0;
    auto nextTick = start + 1s;
    for (auto at = start; at < start + 1h; at += frame) {
        const int value = static_cast<int>((at - start) / frame % 100);
        const auto handed = sieve.sift(DMXChangeSieve::Change{"sacn", 1, 1, value, "en0", at});
        if (handed && !handed->row)
            sieve.judge("sacn/1/1/en0", at, false, [] { return std::string(); });
        if (at >= nextTick) {
            const auto folded = sieve.due(at);
            ASSERT_LE(folded.size(), 1u);
            most = std::max(most, sieve.rowsHolding());
            nextTick += 1s;
        }
    }
    EXPECT_EQ(most, 1u);
    EXPECT_EQ(sieve.rowsHolding(), 1u);
}

}  // namespace dmx_change_sieve_test
