// The cost of one Monitor row: addRow with the Monitor tab shown (offscreen)
// and its coalesced reloads running, beside addRow with no window; one
// reload of a full table (2,000 rows) with the visible rows drawn; one
// coalesced flush of a full table beside a repaint of it; and one
// keystroke in the find field over the most rows ever kept (2,256), beside a
// plain substring scan of the same texts. The session log is written as the
// program writes it, into a temporary home.
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QMainWindow>
#include <QTableView>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace MonitorRowsBench {

namespace {

std::unique_ptr<AppDelegate> makeApp(bool window) {
    auto app = std::make_unique<AppDelegate>(platform::UserDefaults::standard());
    app->setupLog();
    if (window) {
        app->setupWindow();
        app->window->resize(1040, 660);
        QApplication::processEvents();
    }
    return app;
}

const char* const kProtos[] = {"OSC", "MSC", "SEND", "system", "RULE", "FAULT", "MIDI", "VH"};

void addRows(benchmark::State& state, bool window) {
    auto app = makeApp(window);
    long long n = 0;
    for (auto _ : state) {
        app->addRow("desk", kProtos[n % 8], "/cue/" + std::to_string(n) + "/go", n % 3 ? "" : "▶ House to half");
        // The main loop's turn: a due reload runs here, as it would between
        // two datagrams.
        if (++n % 64 == 0) QApplication::processEvents();
    }
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_AddRowNoWindow(benchmark::State& state) { addRows(state, false); }
void BM_AddRowMonitorShown(benchmark::State& state) { addRows(state, true); }

void BM_Reload2000(benchmark::State& state) {
    auto app = makeApp(true);
    for (int i = 0; i < 2000; ++i) app->addRow("desk", kProtos[i % 8], "/cue/" + std::to_string(i) + "/go");
    QApplication::processEvents();
    for (auto _ : state) {
        app->reloadMonitor(true);
        app->scrollToNewestEdge();
        app->monitorTable->viewport()->repaint();
    }
}

// One coalesced flush of a full table as the program runs it at about 1,700
// rows a second: the 136 rows of 0.08 s join (their intake not timed), then
// the flush's reload, the follow to the newest edge and the main loop's
// turn that paints. Its floor: the same turn painting the same table with
// nothing changed.
std::unique_ptr<AppDelegate> fullTable(bool newestOnTop) {
    auto app = makeApp(true);
    if (app->newestOnTop != newestOnTop) app->toggleNewestEdge();
    for (int i = 0; i < 2000; ++i) app->addRow("desk", "DMX", "U" + std::to_string(i % 512 + 1) + "/1 = 137");
    QApplication::processEvents();
    return app;
}

void flushes(benchmark::State& state, bool newestOnTop) {
    auto app = fullTable(newestOnTop);
    long long n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 136; ++i, ++n)
            app->addRow("desk", n % 8 ? "DMX" : "SEND",
                        "U" + std::to_string(n % 512 + 1) + "/1 = " + std::to_string(n % 256),
                        n % 8 ? "" : "▶ House to half");
        state.ResumeTiming();
        app->reloadMonitor(false);
        if (app->shouldAutoScroll()) app->scrollToNewestEdge();
        QApplication::processEvents();
    }
}

void BM_Flush2000(benchmark::State& state) { flushes(state, false); }
void BM_Flush2000NewestOnTop(benchmark::State& state) { flushes(state, true); }

void BM_FlushFloorRepaint2000(benchmark::State& state) {
    auto app = fullTable(false);
    for (auto _ : state) {
        app->monitorTable->viewport()->update();
        QApplication::processEvents();
    }
}

// Rows of every field the find text is looked for in.
std::unique_ptr<AppDelegate> fullMonitor() {
    auto app = makeApp(true);
    for (int i = 0; i < 2256; ++i)
        app->addRow(i % 5 ? "desk" : "Stage Left", kProtos[i % 8],
                    "/eos/out/event/cue/1/" + std::to_string(i) + "/fire", i % 3 ? "" : "▶ House to half");
    QApplication::processEvents();
    return app;
}

void BM_FindKeystroke2256(benchmark::State& state) {
    auto app = fullMonitor();
    const QString typed[] = {"h", "ho", "hou", "House"};
    int n = 0;
    for (auto _ : state) {
        app->findEdited(typed[n++ % 4]);
        app->monitorTable->viewport()->repaint();
    }
}

void BM_PlainScan2256(benchmark::State& state) {
    auto app = fullMonitor();
    const std::string typed[] = {"h", "ho", "hou", "House"};
    int n = 0;
    for (auto _ : state) {
        const std::string& needle = typed[n++ % 4];
        std::size_t hits = 0;
        for (const auto& r : app->rows)
            for (const std::string* f : {&r.message, &r.source, &r.proto, &r.triggered})
                if (f->find(needle) != std::string::npos) {
                    ++hits;
                    break;
                }
        benchmark::DoNotOptimize(hits);
    }
}

}  // namespace

BENCHMARK(BM_AddRowNoWindow)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_AddRowMonitorShown)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Reload2000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Flush2000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Flush2000NewestOnTop)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlushFloorRepaint2000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindKeystroke2256)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainScan2256)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace MonitorRowsBench

int main(int argc, char** argv) {
    // A home of its own: the session log and the preferences go there.
    const auto home = std::filesystem::temp_directory_path() / ("parlane-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
