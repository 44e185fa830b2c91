// One tick of the fire flash over a desk's 512 cues firing at 225 a second,
// beside its floor; one tick over a large show (5,000 cues, 200 folded
// groups, 500 cues fading), beside a tick with nothing fading; and one
// refresh of the cue table's live rows (256 camera links, 512 cues on DMX
// levels). The Cues tab is shown offscreen, so the rows a tick repaints are
// the rows on screen, and a refresh makes the live rows' cells anew. Aims: a tick well under 2 ms (one every 0.1 s), a
// refresh under 5 ms (one every 0.25 s).
#include "CueTableApp.h"
#include "platform/UserDefaults.h"
#include "ui/mainwindow/CueRows.h"
#include "ui/mainwindow/FireFlash.h"
#include "ui/mainwindow/MonitorRows.h"
#include "ui/plate/Plate.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace CueFlashBench {

namespace {

platform::UserDefaults* gDefaults = nullptr;

struct FlashApp : CueTableApp {
    FlashApp() : AppServices(*gDefaults), CueTableApp(*gDefaults) {}
};

// The real Cues tab, on screen.
struct Shown {
    FlashApp app;
    Shown() {
        app.buildCuesView();
        app.cuesView->resize(1040, 660);
        app.cuesView->show();
    }
    ~Shown() { delete app.cuesView.data(); }
};

// 5,000 cues: 2,000 in 200 folded groups, 3,000 in 100 open ones; every
// tenth fading, starting a second before the ticks.
void flashShow(FlashApp& app, bool fading, platform::MonoTime t0) {
    for (int i = 0; i < 5000; ++i) {
        CueEntry e;
        e.name = "cue " + std::to_string(i);
        e.group = i < 2000 ? "folded " + std::to_string(i / 10) : "open " + std::to_string(i / 30);
        if (fading && i % 10 == 0) app.firedAt[e.id] = t0 - std::chrono::seconds(1);
        app.doc.entries.push_back(std::move(e));
    }
    for (int g = 0; g < 200; ++g) app.collapsedGroups.insert("folded " + std::to_string(g));
    app.reloadCues();
}

void tick(benchmark::State& state, bool fading) {
    Shown shown;
    const auto t0 = platform::monoNow();
    flashShow(shown.app, fading, t0);
    QApplication::processEvents();
    long long n = 0;
    for (auto _ : state) {
        // A little later each time, so the fading rows on screen change and
        // are repainted as on a real tick.
        shown.app.tickFlash(t0 + std::chrono::microseconds(++n % 100'000));
        if (fading && shown.app.firedAt.size() != 500) state.SkipWithError("the fades ended");
    }
    state.counters["rows"] = double(shown.app.cueDisplayRows.size());
}

// A desk in a long fade over 512 universes, one cue each, every cue fired
// again about every 2.3 s (225 fires a second): between two ticks of the
// flash at its 30 a second, 7 or 8 cues are marked, and every one of the 512
// rows is fading. The show's clock is simulated, 33 ms a tick.
constexpr int deskCues = 512;
constexpr int firesPerSecond = 225;
constexpr auto deskTick = std::chrono::microseconds(33'333);

void BM_TickFlash512CuesFiring(benchmark::State& state) {
    Shown shown;
    auto& app = shown.app;
    for (int i = 0; i < deskCues; ++i) {
        CueEntry e;
        e.name = "universe " + std::to_string(i + 1);
        app.doc.entries.push_back(std::move(e));
    }
    app.reloadCues();
    QApplication::processEvents();
    auto t = platform::monoNow();
    long long fired = 0;
    double owed = 0;
    auto fireUntil = [&](platform::MonoTime now) {
        owed += firesPerSecond * std::chrono::duration<double>(deskTick).count();
        for (; owed >= 1; owed -= 1) app.firedAt[app.doc.entries[std::size_t(fired++ % deskCues)].id] = now;
    };
    // Three seconds of fires before the first measured tick.
    for (int i = 0; i < 90; ++i) {
        t += deskTick;
        fireUntil(t);
        app.tickFlash(t);
    }
    for (auto _ : state) {
        t += deskTick;
        fireUntil(t);
        app.tickFlash(t);
    }
    state.counters["marks"] = double(app.firedAt.size());
}

// Its floor: the same ticks' bare work, each row's opacity from a plain
// list of the times its cue fired.
void BM_TickFlash512CuesFloor(benchmark::State& state) {
    std::vector<platform::MonoTime> firedAt(deskCues, platform::distantPastMono());
    std::vector<FireFlash::RowFlash> rows(deskCues);
    auto t = platform::monoNow();
    long long fired = 0;
    double owed = 0;
    for (auto _ : state) {
        t += deskTick;
        owed += firesPerSecond * std::chrono::duration<double>(deskTick).count();
        for (; owed >= 1; owed -= 1) firedAt[std::size_t(fired++ % deskCues)] = t;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const double left = FireFlash::fadeSeconds - std::chrono::duration<double>(t - firedAt[i]).count();
            rows[i].opacity = left > 0 ? left * FireFlash::peak / FireFlash::fadeSeconds : 0;
        }
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_TickFlash500Fading(benchmark::State& state) { tick(state, true); }
void BM_TickFlashNothingFading(benchmark::State& state) { tick(state, false); }

void BM_RefreshCameraRows(benchmark::State& state) {
    Shown shown;
    auto& app = shown.app;
    std::vector<CameraLink> links;
    for (int i = 0; i < 256; ++i) {
        CameraLink l;
        l.camera = "cam " + std::to_string(i / 16);
        l.slot = "U" + std::to_string(i % 4);
        l.channel = 1 + i;
        links.push_back(l);
    }
    app.doc.settings.cameraLinks = links;
    for (int i = 0; i < 512; ++i) {
        CueEntry e;
        e.trigger = trigger::DmxLevel{.slot = "U1", .channel = 1 + i, .lo = 10};
        app.doc.entries.push_back(std::move(e));
    }
    app.reloadCues();
    QApplication::processEvents();
    const bool paint = state.range(0);
    for (auto _ : state) {
        app.refreshCameraRows();
        // The repaint the reload asks for, as the main loop would run it.
        if (paint) QApplication::processEvents();
    }
}

}  // namespace

BENCHMARK(BM_TickFlash512CuesFiring)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickFlash512CuesFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickFlash500Fading)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickFlashNothingFading)->Unit(benchmark::kMicrosecond);
// 0: the refresh alone; 1: with the repaint of the table it asks for.
BENCHMARK(BM_RefreshCameraRows)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace CueFlashBench

int main(int argc, char** argv) { return runCueTableBenchmarks(argc, argv, CueFlashBench::gDefaults); }
