// The main thread's work for one frame of a desk in a long fade: 64 sACN
// universes, each an alias with a cue watching its channel 1 (never
// reached), every watched channel changing in every frame. The frame's
// changes are handed over as the receive queue hands them (the DMX glue's
// hops, handleDMX, the rows, the last-message line) and the main loop then
// runs until they are all done, with the window shown offscreen on the
// Monitor tab, as the program runs.
//
// Beside it, in the same run: the same frame handed over as it was before,
// one hop to the main queue per changed channel; and the floor, the bare
// handing over: one hop that reads the frame's 64 levels.
//
// "main %" is the share of one core the main thread spends at 44 frames a
// second.
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QMainWindow>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace DMXMainThreadBench {

namespace {

constexpr int kUniverses = 64;
constexpr int kHz = 44;

// The benchmark check compiles this file in a batch with the others and
// renames each file's main function; the main queue keeps its name here.
#pragma push_macro("main")
#undef main
std::shared_ptr<platform::DispatchQueue> mainQueue() { return platform::DispatchQueue::main(); }
#pragma pop_macro("main")

std::unique_ptr<AppDelegate> makeApp() {
    auto app = std::make_unique<AppDelegate>(platform::UserDefaults::standard());
    app->setupLog();
    app->setupWindow();
    app->window->resize(1280, 800);
    app->window->show();
    app->wireDMXReceiver();
    for (int u = 1; u <= kUniverses; ++u) {
        DMXAlias a;
        a.name = "Load " + std::to_string(u);
        a.net = "sacn";
        a.universe = u;
        app->doc.settings.dmxAliases.push_back(a);
        CueEntry e;
        e.name = "load " + std::to_string(u);
        e.trigger = trigger::DmxLevel{.slot = a.name, .channel = 1, .lo = 200, .hi = 255};
        app->doc.entries.push_back(e);
    }
    app->router.entries = app->doc.entries;
    app->router.debounceDefaultMs = 0;
    QApplication::processEvents();
    return app;
}

// Runs the main loop until everything queued on the main queue before now
// has run.
void drain() {
    bool done = false;
    mainQueue()->async([&done] { done = true; });
    while (!done) QApplication::processEvents(QEventLoop::AllEvents);
}

template <typename HandOver>
void frames(benchmark::State& state, HandOver handOver) {
    auto app = makeApp();
    int frame = 0;
    const auto began = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const int level = frame++ % 101;  // below every cue's range
        handOver(*app, level);
        drain();
    }
    const double perFrame =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() / double(state.iterations());
    state.counters["main %"] = perFrame * kHz * 100;
}

void BM_FrameFloor(benchmark::State& state) {
    frames(state, [](AppDelegate&, int level) {
        mainQueue()->async([level] {
            std::array<int, kUniverses> levels;
            levels.fill(level);
            int sum = 0;
            for (int v : levels) sum += v;
            benchmark::DoNotOptimize(sum);
        });
    });
}

void BM_FrameBatchedHops(benchmark::State& state) {
    frames(state, [](AppDelegate& app, int level) {
        for (int u = 1; u <= kUniverses; ++u) app.dmxRx.onChange("sacn", u, 1, level, "lo");
    });
}

void BM_FrameHopPerChannelBefore(benchmark::State& state) {
    frames(state, [](AppDelegate& app, int level) {
        for (int u = 1; u <= kUniverses; ++u)
            mainQueue()->async([&app, u, level] { app.handleDMX("sacn", u, 1, level, "lo"); });
    });
}

} // namespace

BENCHMARK(BM_FrameFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameBatchedHops)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameHopPerChannelBefore)->Unit(benchmark::kMicrosecond);

}  // namespace DMXMainThreadBench

int main(int argc, char** argv) {
    // A home of its own: the session log and the preferences go there.
    const auto home = std::filesystem::temp_directory_path() / ("parlane-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int status = 0;
    {
        QApplication qt(argc, argv);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return status;
}
