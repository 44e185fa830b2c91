// The router's index by trigger key against the plain scan: on random tables
// and random streams of events, with the table edited along the way, both
// fire the same entries in the same order, drop the same repeats and keep
// the same edge state (missing and false both counting as outside).
#include "ScanRouter.h"
#include "engine/Router.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace router_index_test {

using namespace std::chrono_literals;

const platform::MonoTime start = platform::MonoTime{} + 1000h;
constexpr double endless = std::numeric_limits<double>::infinity();

// The ids held inside, in a fixed order: a missing id and a stored false
// both count as outside.
template <class States>
std::vector<std::string> insideIds(const States& states) {
    std::vector<std::string> ids;
    for (const auto& [id, inside] : states) {
        if (inside) ids.push_back(id.text());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Small pools of values, so that triggers and events meet often, with and
// without their optional fields.
struct Draw {
    std::mt19937 rng;

    int upTo(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    bool chance(int percent) { return upTo(100) < percent; }
    template <class T>
    T pick(std::initializer_list<T> values) {
        return *(values.begin() + upTo(static_cast<int>(values.size())));
    }
    std::string text(std::initializer_list<const char*> values) { return pick(values); }
    template <class T>
    std::optional<T> maybe(T value) {
        return chance(50) ? std::optional<T>(value) : std::nullopt;
    }
    std::optional<std::string> device() { return maybe(text({"A", "B"})); }
    std::optional<std::string> list() { return maybe(text({"1", "2"})); }
    std::optional<std::int64_t> channel() { return maybe<std::int64_t>(1 + upTo(2)); }

    Trigger trigger(int kind) {
        switch (kind) {
            case 0:
                return trigger::MscExact{text({"1", "2", "2.5", "02", "x"}), device(), list(),
                                         maybe<std::int64_t>(1 + upTo(2))};
            case 1:
                // Endless bounds, and reversed ones that hold no number. (A bound
                // that is not a number would make the entry unequal to itself.)
                return trigger::MscRange{pick({0.0, 1.0, 2.0, 2.5, 3.0, -endless}),
                                         pick({1.0, 2.0, 3.0, 5.0, endless}),
                                         maybe(chance(50)),
                                         device(),
                                         list(),
                                         maybe<std::int64_t>(1 + upTo(2))};
            case 2:
                return trigger::MidiNote{1 + upTo(3), channel(), device()};
            case 3:
                return trigger::MidiProgram{1 + upTo(3), channel(), device()};
            case 4:
                return trigger::MidiCC{1 + upTo(3), maybe<std::int64_t>(pick({0, 127})), channel(), device()};
            case 5:
                return trigger::OscAddress{text({"/a", "/b", "/c"})};
            case 6:
                return trigger::VideohubRoute{1 + upTo(2), maybe<std::int64_t>(1 + upTo(2)), maybe(chance(50)),
                                              device()};
            case 7:
                return trigger::DmxLevel{text({"A", "B"}), 1 + upTo(2), pick({0, 100, 200}),
                                         maybe<std::int64_t>(pick({150, 255}))};
            case 8:
                return trigger::EosCue{maybe<std::int64_t>(1 + upTo(2)), maybe(pick({1.0, 2.0, 2.5})), maybe(3.0),
                                       device()};
            case 9:
                return trigger::GpioInput{1 + upTo(2), maybe(chance(50)), device()};
            default:
                return trigger::Manual{};
        }
    }
    Trigger trigger() { return trigger(upTo(11)); }
    Trigger range() { return trigger(1); }

    CueEntry entry(int n) {
        CueEntry e;
        e.name = "e" + std::to_string(n);
        e.enabled = chance(90);
        e.trigger = trigger();
        e.actions = {action::LogMessage{"go"}};
        if (chance(40)) e.exitActions = {action::LogMessage{"out"}};
        e.group = maybe(text({"", " FX ", "Other"}));
        e.debounceMs = maybe<std::int64_t>(pick({0, 20, 100, -5}));
        return e;
    }

    std::vector<CueEntry> table() {
        std::vector<CueEntry> t;
        const int n = upTo(60);
        for (int i = 0; i < n; ++i) t.push_back(entry(i));
        return t;
    }

    // A desk's fader and keys at full tilt: many signatures in little time.
    InEvent burst() {
        const std::string alias = text({"A", "B"});
        if (chance(50)) return inevent::MidiNote{1 + upTo(3), 1 + upTo(127), 1 + upTo(2), alias};
        return inevent::MidiCC{1 + upTo(3), upTo(128), 1 + upTo(2), alias};
    }

    InEvent event() {
        const std::string alias = text({"A", "B"});
        switch (upTo(9)) {
            case 0:
                return inevent::Msc{text({"1", "2", "2.5", "02", "x", "3", "4", "-1", "0", "inf", "nan"}), alias,
                                    list(), maybe<std::int64_t>(1 + upTo(2))};
            // Velocities and values of many sizes give many signatures: the
            // repeat memory grows past the size at which it forgets.
            case 1:
                return inevent::MidiNote{1 + upTo(3), 1 + upTo(127), 1 + upTo(2), alias};
            case 2:
                return inevent::MidiProgram{1 + upTo(3), 1 + upTo(2), alias};
            case 3:
                return inevent::MidiCC{1 + upTo(3), pick({0, 127, upTo(128)}), 1 + upTo(2), alias};
            case 4:
                return inevent::Osc{text({"/a", "/b", "/c", "/d"})};
            case 5:
                return inevent::VhRoute{1 + upTo(2), 1 + upTo(2), chance(50), alias};
            case 6:
                return inevent::Dmx{alias, 1 + upTo(2), pick({0, 100, 150, 200, 255, upTo(256)})};
            case 7:
                return inevent::Eos{{1 + upTo(2), text({"1", "2", "2.5", "x"}), std::nullopt,
                                     pick({EosCue::Action::fire, EosCue::Action::stop}), std::nullopt},
                                    alias};
            default:
                return inevent::Gpio{1 + upTo(2), chance(50), alias};
        }
    }
};

// One change, made alike to the indexed table and to the scan's.
void editBoth(Router& indexed, ScanRouter& scan, Draw& draw) {
    const std::size_t n = scan.entries.size();
    switch (draw.upTo(9)) {
        case 0: {
            auto table = draw.table();
            indexed.entries = table;
            scan.entries = table;
            break;
        }
        case 1: {
            auto e = draw.entry(static_cast<int>(n));
            indexed.entries.push_back(e);
            scan.entries.push_back(e);
            break;
        }
        case 2:
            if (n == 0) break;
            {  // a second entry with the same id, as a hand-written show may hold
                const CueEntry copy = scan.entries[static_cast<std::size_t>(draw.upTo(static_cast<int>(n)))];
                indexed.entries.push_back(copy);
                scan.entries.push_back(copy);
            }
            break;
        case 3:
        case 4: {
            if (n == 0) break;
            // Half the time an entry held inside gets a new trigger, a range
            // half of those times: the operator edits a live cue, and a level
            // or an input held inside that becomes a range must be reached by
            // the next GO, wherever its number falls.
            std::vector<std::size_t> live;
            for (std::size_t k = 0; k < n; ++k) {
                auto state = scan.insideRange.find(scan.entries[k].id);
                if (state != scan.insideRange.end() && state->second) live.push_back(k);
            }
            const bool editLive = !live.empty() && draw.chance(50);
            const auto i = editLive ? live[static_cast<std::size_t>(draw.upTo(static_cast<int>(live.size())))]
                                    : static_cast<std::size_t>(draw.upTo(static_cast<int>(n)));
            CueEntry changed = scan.entries[i];
            const CueEntry fresh = draw.entry(0);
            switch (editLive ? 0 : draw.upTo(4)) {
                case 0:
                    changed.trigger = editLive && draw.chance(50) ? draw.range() : fresh.trigger;
                    break;
                case 1:
                    changed.enabled = !changed.enabled;
                    break;
                case 2:
                    changed.group = fresh.group;
                    break;
                default:
                    changed.debounceMs = fresh.debounceMs;
                    break;
            }
            indexed.entries.edit(i, [&](CueEntry& e) { e = changed; });
            scan.entries[i] = changed;
            break;
        }
        case 5:
            indexed.entries.clear();
            scan.entries.clear();
            break;
        case 6: {
            const std::string group = draw.text({"FX", "Other"});
            if (scan.disabledGroups.erase(group)) {
                indexed.disabledGroups.erase(group);
            } else {
                scan.disabledGroups.insert(group);
                indexed.disabledGroups.insert(group);
            }
            break;
        }
        case 7:
            indexed.debounceDefaultMs = scan.debounceDefaultMs = draw.pick<std::int64_t>({0, 50, 100, 2000, -1});
            break;
        default:
            if (draw.chance(30) || n == 0) {
                indexed.resetEdgeState();
                scan.resetEdgeState();
            } else {
                const Uuid id = scan.entries[static_cast<std::size_t>(draw.upTo(static_cast<int>(n)))].id;
                indexed.resetEdgeState(id);
                scan.resetEdgeState(id);
            }
            break;
    }
}

}  // namespace router_index_test

TEST(RouterIndex, SameMatchesAsThePlainScanOnRandomTablesAndEvents) {
    using namespace router_index_test;
    std::size_t fires = 0, dropped = 0, edits = 0, mostKeys = 0;
    for (unsigned seed = 1; seed <= 24; ++seed) {
        Draw draw{std::mt19937(seed)};
        Router indexed;
        ScanRouter scan;
        const auto table = draw.table();
        indexed.entries = table;
        scan.entries = table;
        auto now = start;
        for (int step = 0; step < 1500; ++step) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
            // Now and then a burst of matches, which fills the repeat
            // memory past the size at which it forgets; else gaps around
            // the windows, and edits.
            const bool bursting = step % 1000 < 600;
            const int what = bursting ? 100 : draw.upTo(100);
            if (what < 10) {
                editBoth(indexed, scan, draw);
                ++edits;
            } else if (what < 17) {
                const InEvent first = draw.event();
                indexed.prime(first);
                scan.prime(first);
            } else if (what < 22) {
                // Levels and inputs read as a function of where they are.
                auto level = [&](const std::string& slot, std::int64_t ch) -> std::optional<std::int64_t> {
                    if (slot == "B" && ch == 2) return std::nullopt;
                    return (step * 37 + ch * 100 + static_cast<int>(slot.size())) % 256;
                };
                auto gpio = [&](const std::string& device, std::int64_t input) -> std::optional<bool> {
                    if (device == "B") return std::nullopt;
                    return (step + input) % 2 == 0;
                };
                ASSERT_EQ(indexed.evaluateCurrent(level, gpio), scan.evaluateCurrent(level, gpio));
            } else {
                now +=
                    std::chrono::milliseconds(bursting ? draw.pick({0, 0, 0, 1}) : draw.pick({0, 1, 5, 20, 60, 150}));
                const InEvent event = bursting ? draw.burst() : draw.event();
                // Now and then an event stamped a little before the last one,
                // as when two listeners' messages are handled out of the
                // order they arrived in.
                const auto at = now - std::chrono::milliseconds(draw.pick({0, 0, 0, 0, 0, 0, 1, 3, 40}));
                const auto got = indexed.match(event, at);
                ASSERT_EQ(got, scan.match(event, at)) << event.signature();
                ASSERT_EQ(indexed.lastSuppressed, scan.lastSuppressed) << event.signature();
                // The memory answers alike for the keys of every entry the
                // event concerned, written as text.
                for (const auto& r : got) {
                    const std::string key = r.entry->id.text() + "|fire|" + event.signature();
                    ASSERT_EQ(indexed.lastFired(key), scan.lastFired(key)) << key;
                }
                for (const auto& r : scan.lastSuppressed) {
                    const std::string key = r.entry.id.text() + "|fire|" + event.signature();
                    ASSERT_EQ(indexed.lastFired(key), scan.lastFired(key)) << key;
                }
                fires += got.size();
                dropped += scan.lastSuppressed.size();
            }
            ASSERT_EQ(insideIds(indexed.insideRange.stored()), insideIds(scan.insideRange));
            ASSERT_EQ(indexed.lastFiredCount(), scan.lastFiredCount());
            mostKeys = std::max(mostKeys, scan.lastFiredCount());
        }
        ASSERT_EQ(indexed.entries, scan.entries);
    }
    // The streams reach every rule: fires, dropped repeats, edits, and a
    // repeat memory large enough to be pruned.
    EXPECT_GT(fires, 5'000u);
    EXPECT_GT(dropped, 100u);
    EXPECT_GT(edits, 500u);
    EXPECT_GT(mostKeys, Router::pruneAbove);
}
