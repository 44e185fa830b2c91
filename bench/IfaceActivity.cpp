// One refresh of the network page's activity: 20 interfaces with busy
// evidence (every protocol arriving, 64 universes and 16 senders heard on
// each, seven packet kinds counted on each), the evidence copied once and
// every row's dots and label decided, each label changed so every change is
// worked out whole. Beside it, the floor: the two copies alone that any
// refresh must take, one of the receiver's presence and one ledger
// snapshot. The aim is under twice the floor.
#include "ui/settings/IfaceActivity.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace IfaceActivityBench {

namespace {

using namespace std::chrono_literals;

constexpr int kBenchIfaces = 20;

std::string benchIfaceName(int i) { return "eth" + std::to_string(i); }

// A receiver and a ledger full of what a busy network leaves.
struct BusyWire {
    TxLedger ledger;
    DMXReceiver receiver{ledger};
    OSCArrivals osc;
    std::vector<NetInterface> known;
    std::vector<IfaceActivity::Row> rows;
    platform::MonoTime now = platform::monoNow();

    BusyWire() {
        const char* kinds[] = {TxKind::osc,        TxKind::artDmxLevels,  TxKind::artPoll,       TxKind::artPollReply,
                               TxKind::sacnLevels, TxKind::sacnDiscovery, TxKind::sacnTerminated};
        for (int i = 0; i < kBenchIfaces; ++i) {
            const std::string name = benchIfaceName(i);
            known.push_back(
                {name, "Wired connection " + std::to_string(i), "10.0." + std::to_string(i) + ".2", "255.255.255.0"});
            for (int u = 1; u <= 64; ++u) {
                receiver.notePresence(name, u, "10.0." + std::to_string(i) + "." + std::to_string(10 + u % 16),
                                      now - 1s);
                receiver.noteSACNPresence(name, u, false, now - 1s);
                receiver.noteSACNPresence(name, u, true, now - 2s);
            }
            for (int k = 0; k < 7; ++k)
                for (int n = 0; n <= k; ++n) ledger.note(name, kinds[k]);
            for (int s = 0; s < 6; ++s) osc.record(name, "10.0.0." + std::to_string(30 + s) + ":53000", now - 500ms);
            // A label that shows last second's words: every part changes.
            rows.push_back({name, IfaceActivity::RowSwitches{}, IfaceActivity::LabelLook{"\u00BB stale", {}, "stale"}});
        }
        ledger.note("", TxKind::osc);
    }
};

void BM_RefreshTwentyBusyInterfaces(benchmark::State& state) {
    BusyWire wire;
    IfaceActivity::TxSeen seen;
    const std::optional<std::string> line = std::string("sent via the default route: nothing");
    for (auto _ : state) {
        IfaceActivity::Evidence e;
        e.now = wire.now;
        e.presence = wire.receiver.presence();
        e.sent = wire.ledger.snapshot();
        auto r = IfaceActivity::refresh(wire.rows, e, wire.osc, line, seen);
        benchmark::DoNotOptimize(r);
    }
}

// The floor: one presence copy and one ledger snapshot.
void BM_FloorPresenceAndLedgerCopies(benchmark::State& state) {
    BusyWire wire;
    for (auto _ : state) {
        auto presence = wire.receiver.presence();
        auto sent = wire.ledger.snapshot();
        benchmark::DoNotOptimize(presence);
        benchmark::DoNotOptimize(sent);
    }
}

}  // namespace

BENCHMARK(BM_FloorPresenceAndLedgerCopies)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshTwentyBusyInterfaces)->Unit(benchmark::kMicrosecond);

}  // namespace IfaceActivityBench

BENCHMARK_MAIN();
