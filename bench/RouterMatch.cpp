// The cost of matching one inbound event against the cue table: every
// message that reaches the show goes through Router::match on the main
// thread. Tables of 100, 1,000 and 10,000 entries mixing every trigger
// kind; the repeat memory holds more than 256 keys, so each match also
// prunes it.
//
// Each size is printed beside its floor, the bare work of an answer on this
// machine: one hash lookup by the event's key and a handle on each entry the
// router fired for that event (recorded from the router beforehand), shared
// with a table as the router hands its entries out.
#include "engine/Router.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace RouterMatchBench {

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

namespace {

void fill(Router& router, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) router.entries.push_back(entryFor(i));
    router.disabledGroups = {"FX"};
}

void routerMatch(benchmark::State& state, std::size_t n) {
    Router router;
    fill(router, n);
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

// The floor: what any router must do to answer, with nothing to find.
void answerFloor(benchmark::State& state, std::size_t n) {
    Router router;
    fill(router, n);
    const auto events = eventStream(n);
    // What the router fires for each event of the stream, as positions in
    // the table, after the same warm-up.
    std::vector<std::vector<std::size_t>> answers(events.size());
    auto now = start;
    for (std::size_t round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            const auto results = router.match(events[i], now);
            now += std::chrono::microseconds(250);
            if (round < 2) continue;
            for (const FireResult& r : results) {
                for (std::size_t at = 0; at < router.entries.size(); ++at) {
                    if (router.entries[at].id == r.entry->id) {
                        answers[i].push_back(at);
                        break;
                    }
                }
            }
        }
    }
    std::vector<std::string> keys;
    std::unordered_map<std::string, std::size_t> byKey;
    for (std::size_t i = 0; i < events.size(); ++i) {
        keys.push_back(events[i].signature());
        byKey.emplace(keys.back(), i);
    }
    const auto table = std::make_shared<const std::vector<CueEntry>>(router.entries.list());
    std::size_t next = 0, fired = 0;
    for (auto _ : state) {
        auto found = byKey.find(keys[next]);
        benchmark::DoNotOptimize(found);
        std::vector<FireResult> results;
        results.reserve(answers[next].size());
        for (std::size_t at : answers[next])
            results.push_back({FiredEntry(std::shared_ptr<const CueEntry>(table, &(*table)[at])), FireResult::Phase::fire});
        fired += results.size();
        benchmark::DoNotOptimize(results);
        next = (next + 1) % events.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["fired/event"] = static_cast<double>(fired) / static_cast<double>(state.iterations());
}

// An event no entry takes, with 300 remembered keys, all recent.
void matchNothing(benchmark::State& state, std::size_t n) {
    Router router;
    fill(router, n);
    router.disabledGroups.clear();
    CueEntry filler;
    filler.trigger = trigger::MidiNote{.note = 0, .device = "Fill"};
    router.entries.push_back(filler);
    for (std::int64_t k = 0; k < 300; ++k) router.match(inevent::MidiNote{0, 1 + k % 127, 1 + k / 127, "Fill"}, start);
    const InEvent miss = inevent::Osc{"/nothing/here"};
    for (auto _ : state) benchmark::DoNotOptimize(router.match(miss, start));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["keys"] = static_cast<double>(router.lastFiredCount());
}

} // namespace

}  // namespace RouterMatchBench

int main(int argc, char** argv) {
    using namespace RouterMatchBench;
    benchmark::Initialize(&argc, argv);
    // Each size beside its floor.
    for (std::size_t n : {100, 1000, 10000}) {
        const std::string size = "/" + std::to_string(n);
        benchmark::RegisterBenchmark(("BM_RouterMatch" + size).c_str(), routerMatch, n);
        benchmark::RegisterBenchmark(("BM_RouterMatchFloor" + size).c_str(), answerFloor, n);
    }
    for (std::size_t n : {100, 1000, 10000}) {
        benchmark::RegisterBenchmark(("BM_RouterMatchNothing/" + std::to_string(n)).c_str(), matchNothing, n);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
