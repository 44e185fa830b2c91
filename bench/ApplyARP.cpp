// One reading of the ARP table applied at a supervision tick, in the common
// case: 1,000 neighbours, 100 followed definitions of the seven kinds, and
// nothing to learn or move (half the devices answer with their MAC known,
// the other half are silent with their MAC still at their own address, so
// each of those looks its MAC up in the table). Ten neighbours belong to a
// catalogue maker, so the found list is compared each time. Target: 1 ms.
// Its floor: the same definitions each looked up by name among the answering
// clients and by address in the table, and one walk of the table's MACs,
// which any pass has to do. Measured here (8 cores shared with other
// builds, optimised): 311 us against a floor of 11 us; most of the rest is
// the catalogue's naming of the makers of the table's 1,000 MACs.
#include "shell/AppDelegate.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace ApplyARPBench {

namespace {

std::filesystem::path arpBenchHome() {
    static const auto home =
        std::filesystem::temp_directory_path() / ("parlane-bench-arp-" + std::to_string(::getpid()));
    return home;
}

std::string arpBenchHex(int n) {
    char text[3];
    std::snprintf(text, sizeof text, "%02x", n & 0xff);
    return text;
}

// Neighbour i: 10.1.<i / 250>.<i % 250 + 1> (text data; nothing is sent).
std::string arpBenchAddress(int i) {
    return "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
}

std::string arpBenchMAC(int i) {
    // The first ten are Blackmagic's prefix, a catalogue maker.
    const std::string prefix = i < 10 ? "7c:2e:0d" : "02:00:00";
    return prefix + ":00:" + arpBenchHex(i >> 8) + ":" + arpBenchHex(i);
}

struct ARPBench {
    MACFollow::Table table;
    MACFollow::Reached reached;
    std::vector<std::pair<std::string, std::string>> defs;  // name, address
};

// Definition k sits at neighbour 100 + k with that neighbour's MAC.
template <class Def>
std::vector<Def> arpBenchDefs(ARPBench& bench, const std::string& prefix, int count, int& next) {
    std::vector<Def> out;
    for (int i = 0; i < count; ++i, ++next) {
        Def d;
        d.name = prefix + " " + std::to_string(i + 1);
        d.host = arpBenchAddress(100 + next);
        d.mac = arpBenchMAC(100 + next);
        if (next % 2 == 0) bench.reached.insert(d.name);
        bench.defs.emplace_back(d.name, d.host);
        out.push_back(d);
    }
    return out;
}

void arpBenchShow(Settings& s, ARPBench& bench) {
    for (int i = 0; i < 1000; ++i) bench.table[arpBenchAddress(i)] = arpBenchMAC(i);
    int next = 0;
    s.cameras = arpBenchDefs<CameraDef>(bench, "Camera", 15, next);
    s.videohubs = arpBenchDefs<VideohubDef>(bench, "Hub", 15, next);
    s.hyperdecks = arpBenchDefs<HyperDeckDef>(bench, "Deck", 15, next);
    s.galaxies = arpBenchDefs<GalaxyDevice>(bench, "Galaxy", 15, next);
    s.ptzCameras = arpBenchDefs<PTZDef>(bench, "PTZ", 15, next);
    s.eosConsoles = arpBenchDefs<EosDef>(bench, "Eos", 15, next);
    s.helos = arpBenchDefs<HeloDef>(bench, "HELO", 10, next);
}

struct ARPBenchApp {
    platform::UserDefaults defaults{(arpBenchHome() / "defaults.json").string()};
    std::unique_ptr<AppDelegate> app = std::make_unique<AppDelegate>(defaults);
    ARPBench bench;
    ARPBenchApp() { arpBenchShow(app->doc.settings, bench); }
};

ARPBenchApp& arpBenchApp() {
    static ARPBenchApp* made = new ARPBenchApp;  // lives until the process ends
    return *made;
}

void BM_FloorLookupsOfTheSameTable(benchmark::State& state) {
    const ARPBench& b = arpBenchApp().bench;
    for (auto _ : state) {
        std::size_t n = 0;
        for (const auto& [name, address] : b.defs) {
            n += b.reached.contains(name) ? 1 : 0;
            n += b.table.find(address) != b.table.end() ? 1 : 0;
        }
        for (const auto& [address, mac] : b.table) n += mac[1] == 'c' ? 1 : 0;
        benchmark::DoNotOptimize(n);
    }
}

void BM_ApplyARPNothingToChange(benchmark::State& state) {
    ARPBenchApp& a = arpBenchApp();
    a.app->applyARP(a.bench.table, a.bench.reached);  // the found list as it will stay
    const Settings before = a.app->doc.settings;
    for (auto _ : state) a.app->applyARP(a.bench.table, a.bench.reached);
    if (!(a.app->doc.settings == before) || a.app->arpFound.size() != 10)
        state.SkipWithError("the table changed the show or the found list");
}

}  // namespace

BENCHMARK(BM_FloorLookupsOfTheSameTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApplyARPNothingToChange)->Unit(benchmark::kMicrosecond);

}  // namespace ApplyARPBench

int main(int argc, char** argv) {
    using namespace ApplyARPBench;
    const auto home = arpBenchHome();
    std::filesystem::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home / ".local/state").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
