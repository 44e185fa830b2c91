// The cost of matching one inbound event against the cue table: every
// message that reaches the show goes through Router::match on the main
// thread. Tables of 100, 1,000 and 10,000 entries mixing every trigger
// kind; the repeat memory holds more than 256 keys, so each match also
// prunes it.
#include "engine/Router.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

CueEntry entryFor(std::size_t i) {
    CueEntry e;
    e.name = "cue " + std::to_string(i);
    e.actions = {action::LogMessage{"go"}};
    const auto n = static_cast<std::int64_t>(i);
    switch (i % 10) {
    case 0: e.trigger = trigger::MscExact{.number = std::to_string(i), .device = "Desk"}; break;
    case 1: e.trigger = trigger::MscRange{.lo = double(n), .hi = double(n + 5)}; break;
    case 2: e.trigger = trigger::MidiNote{.note = n % 128, .channel = 1 + n % 16}; break;
    case 3: e.trigger = trigger::MidiCC{.cc = n % 128, .value = 127}; break;
    case 4: e.trigger = trigger::OscAddress{.address = "/cue/" + std::to_string(i) + "/go"}; break;
    case 5: e.trigger = trigger::VideohubRoute{.output = 1 + n % 40}; break;
    case 6:
        e.trigger = trigger::DmxLevel{.slot = "house", .channel = 1 + n % 512, .lo = 128, .hi = 255};
        e.exitActions = {action::LogMessage{"out"}};
        break;
    case 7: e.trigger = trigger::EosCue{.list = 1, .lo = double(n)}; break;
    case 8:
        e.trigger = trigger::GpioInput{.input = 1 + n % 16, .device = "Stage"};
        e.exitActions = {action::LogMessage{"open"}};
        break;
    default: e.trigger = trigger::Manual{}; break;
    }
    if (i % 50 == 0) e.group = "FX";
    if (i % 7 == 0) e.debounceMs = 250;
    return e;
}

// A stream of events of every kind, most of them hitting an entry, many
// with their own signature (velocities, levels), so that the repeat memory
// stays above its pruning threshold.
std::vector<InEvent> eventStream(std::size_t entries) {
    std::vector<InEvent> events;
    for (std::int64_t k = 0; k < 4096; ++k) {
        const std::int64_t i = k % static_cast<std::int64_t>(entries);
        switch (k % 8) {
        case 0: events.push_back(inevent::Msc{std::to_string(i - i % 10), "Desk", std::nullopt, 1}); break;
        case 1:
            events.push_back(inevent::MidiNote{(i - i % 10 + 2) % 128, 1 + k % 127, 1 + (i - i % 10 + 2) % 16, "Keys"});
            break;
        case 2: events.push_back(inevent::Osc{"/cue/" + std::to_string(i - i % 10 + 4) + "/go"}); break;
        case 3: events.push_back(inevent::Dmx{"house", 1 + (i - i % 10 + 6) % 512, (k * 37) % 256}); break;
        case 4: events.push_back(inevent::Gpio{1 + (i - i % 10 + 8) % 16, k % 16 < 8, "Stage"}); break;
        case 5: events.push_back(inevent::VhRoute{1 + k % 40, 1 + k % 12, true, "Hub"}); break;
        case 6:
            events.push_back(inevent::Eos{
                {1, std::to_string(i - i % 10 + 7), std::nullopt, EosCue::Action::fire, std::nullopt}, "Main"});
            break;
        default: events.push_back(inevent::Osc{"/nothing/here"}); break;
        }
    }
    return events;
}

const platform::MonoTime start = platform::MonoTime{} + std::chrono::hours(1000);

} // namespace

static void BM_RouterMatch(benchmark::State& state) {
    Router router;
    const auto n = static_cast<std::size_t>(state.range(0));
    for (std::size_t i = 0; i < n; ++i) router.entries.push_back(entryFor(i));
    router.disabledGroups = {"FX"};
    const auto events = eventStream(n);

    // Four events a millisecond, as in a burst of DMX changes: within the
    // one-second horizon hundreds of signatures stay remembered.
    auto now = start;
    std::size_t next = 0;
    for (std::size_t warm = 0; warm < 2 * events.size(); ++warm) {
        router.match(events[next], now);
        next = (next + 1) % events.size();
        now += std::chrono::microseconds(250);
    }
    std::size_t fired = 0;
    for (auto _ : state) {
        auto results = router.match(events[next], now);
        fired += results.size();
        benchmark::DoNotOptimize(results);
        next = (next + 1) % events.size();
        now += std::chrono::microseconds(250);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["keys"] = static_cast<double>(router.lastFiredCount());
    state.counters["fired/event"] = static_cast<double>(fired) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RouterMatch)->Arg(100)->Arg(1000)->Arg(10000);

// The floor: an event no entry takes, with 300 remembered keys, all recent.
static void BM_RouterMatchNothing(benchmark::State& state) {
    Router router;
    const auto n = static_cast<std::size_t>(state.range(0));
    for (std::size_t i = 0; i < n; ++i) router.entries.push_back(entryFor(i));
    CueEntry filler;
    filler.trigger = trigger::MidiNote{.note = 0, .device = "Fill"};
    router.entries.push_back(filler);
    for (std::int64_t k = 0; k < 300; ++k) router.match(inevent::MidiNote{0, 1 + k % 127, 1 + k / 127, "Fill"}, start);
    const InEvent miss = inevent::Osc{"/nothing/here"};
    for (auto _ : state) benchmark::DoNotOptimize(router.match(miss, start));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["keys"] = static_cast<double>(router.lastFiredCount());
}
BENCHMARK(BM_RouterMatchNothing)->Arg(100)->Arg(1000)->Arg(10000);

BENCHMARK_MAIN();
