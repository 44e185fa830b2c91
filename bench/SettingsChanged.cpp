// One operator edit on the Settings tab of a large show (2,000 cues, 50
// devices): settingsChanged() reads the controls back, saves, applies and
// sums up, beside persist() alone (the save it contains) on the same show in
// the same run. What settingsChanged adds to the save is the difference.
// Both are also taken in turn, pair by pair, for figures a loaded machine
// sways less. The show and the preferences live in a temporary home; every
// device and destination is on 127.0.0.1.
#include "WindowBenchApp.h"

#include "shell/AppDelegate.h"

#include <QApplication>
#include <QMainWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace SettingsChangedBench {

namespace {

constexpr int kBenchCues = 2000;
constexpr int kBenchDevicesPerKind = 10;  // five kinds: 50 devices

std::filesystem::path benchHome() {
    static const auto home = windowbench::home("settings");
    return home;
}

// A device definition of any kind with its name and address.
template <class Def>
Def benchDevice(const std::string& name, const std::string& host) {
    Def def;
    def.name = name;
    def.host = host;
    return def;
}

ParlaneDocument largeShow() {
    ParlaneDocument d;
    auto& s = d.settings;
    s.oscDestinations = {windowbench::lights()};
    RemoteTrigger note;
    note.kind = RemoteTrigger::Kind::note;
    note.number = 60;
    note.channel = 1;
    s.remoteEnableMIDI = note;
    std::vector<VideohubDef> hubs;
    std::vector<HyperDeckDef> decks;
    std::vector<PTZDef> ptz;
    std::vector<GalaxyDevice> galaxies;
    std::vector<EosDef> consoles;
    for (int i = 0; i < kBenchDevicesPerKind; ++i) {
        const std::string n = std::to_string(i + 1);
        hubs.push_back(benchDevice<VideohubDef>("Router " + n, "127.0.0.1:1"));
        decks.push_back(benchDevice<HyperDeckDef>("Deck " + n, "127.0.0.1:1"));
        ptz.push_back(benchDevice<PTZDef>("Camera " + n, "127.0.0.1:1"));
        galaxies.push_back(benchDevice<GalaxyDevice>("Galaxy " + n, "127.0.0.1"));
        galaxies.back().port = 1;
        consoles.push_back(benchDevice<EosDef>("Console " + n, "127.0.0.1:1"));
    }
    s.videohubs = hubs;
    s.hyperdecks = decks;
    s.ptzCameras = ptz;
    s.galaxies = galaxies;
    s.eosConsoles = consoles;
    for (int i = 0; i < kBenchCues; ++i) {
        CueEntry e;
        e.name = "Cue " + std::to_string(i);
        e.group = "Act " + std::to_string(i / 200 + 1);
        e.trigger = trigger::OscAddress{"/cue/" + std::to_string(i) + "/go"};
        e.actions = {
            action::OscSend{.dest = "Lights", .address = "/eos/cue/" + std::to_string(i) + "/fire", .args = {}},
            action::LogMessage{.text = "cue " + std::to_string(i)}};
        d.entries.push_back(std::move(e));
    }
    return d;
}

// The program with the large show open from a file and its window built, the
// Settings tab filled as after a launch.
struct SettingsBenchApp : windowbench::WindowApp {
    SettingsBenchApp()
        : WindowApp(
              benchHome() / "defaults.json",
              [](AppDelegate& app) {
                  app.doc = largeShow();
                  app.docURL = benchHome() / "Large.parlane";
              },
              QSize(1040, 660)) {
        app->refreshSettingsUI();
        app->settingsChanged();  // the first edit stores the shown defaults
        QApplication::processEvents();
    }
};

SettingsBenchApp& settingsBenchApp() {
    static SettingsBenchApp* made = new SettingsBenchApp;  // lives until the process ends
    return *made;
}

void BM_PersistAlone(benchmark::State& state) {
    auto& app = *settingsBenchApp().app;
    for (auto _ : state) app.persist();
    state.counters["cues"] = double(app.doc.entries.size());
}

void BM_SettingsChanged(benchmark::State& state) {
    auto& app = *settingsBenchApp().app;
    if (!app.settingsUIReady) state.SkipWithError("the settings controls were not filled");
    for (auto _ : state) app.settingsChanged();
    state.counters["cues"] = double(app.doc.entries.size());
}

// Both measured in one run; the difference is printed after them.
struct SettingsBenchReporter : benchmark::ConsoleReporter {
    double persistMs = 0, changedMs = 0;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            const double ms = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMillisecond ? 1 : 1e-3);
            if (r.benchmark_name().find("BM_PersistAlone") == 0) persistMs = ms;
            if (r.benchmark_name().find("BM_SettingsChanged") == 0) changedMs = ms;
        }
    }
};

// The two taken in turn, one pair after another, so that a load the shared
// machine puts on one stretch of the run weighs on both alike: the medians
// of each and of the pairs' differences.
struct SettingsBenchPairs {
    double persistMs, changedMs, addedMs;
};
SettingsBenchPairs settingsBenchPairs(int pairs) {
    auto& app = *settingsBenchApp().app;
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::vector<double> persist, changed, added;
    for (int i = 0; i < pairs; ++i) {
        const auto t0 = Clock::now();
        app.persist();
        const auto t1 = Clock::now();
        app.settingsChanged();
        const auto t2 = Clock::now();
        persist.push_back(ms(t1 - t0));
        changed.push_back(ms(t2 - t1));
        added.push_back(ms(t2 - t1) - ms(t1 - t0));
    }
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    return {median(persist), median(changed), median(added)};
}

}  // namespace

BENCHMARK(BM_PersistAlone)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SettingsChanged)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace SettingsChangedBench

int main(int argc, char** argv) {
    using namespace SettingsChangedBench;
    const auto home = benchHome();
    windowbench::useHome(home, windowbench::Platform::offscreenAlways);
    QApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    SettingsBenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf(
        "\nfloor, persist() alone:       %8.2f ms\nsettingsChanged():            %8.2f ms\n"
        "added by settingsChanged():   %8.2f ms (aim: at most 10 ms)\n",
        reporter.persistMs, reporter.changedMs, reporter.changedMs - reporter.persistMs);
    const auto pairs = settingsBenchPairs(100);
    std::printf(
        "\n100 pairs taken in turn, medians:\nfloor, persist() alone:       %8.2f ms\n"
        "settingsChanged():            %8.2f ms\nadded by settingsChanged():   %8.2f ms (aim: at most 10 ms)\n",
        pairs.persistMs, pairs.changedMs, pairs.addedMs);
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
