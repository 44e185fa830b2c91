// What a Universe window costs the main thread while a desk moves every
// channel of its universe 44 times a second (all lit, "% + 0-255", every
// change mark up): a feeder thread writes the frame under a lock as the
// receiver does; the window ticks 15 times a second, copying the frame and
// painting the whole grid. Beside it in the same run, the floor: the same
// feeder and main loop without a window. Printed per text scale: the main
// thread's share of one core in each, the difference, and the tick's p50 and
// p99 (tick and paint).
//
// Then the Monitor page's GPIO strip: its tick over 8 boxes of 32 channels
// whose state does not change (the blocks built and handed to the strip),
// beside building the blocks alone, and how many repaints the strip asked
// for after the first (nothing changed: none).
#include "platform/UserDefaults.h"
#include "ui/mainwindow/GPIOStripView.h"
#include "ui/mainwindow/GPIOView.h"
#include "ui/plate/Plate.h"
#include "ui/windows/UniverseGridView.h"
#include "ui/windows/UniverseWindowController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include <time.h>

namespace UniverseWindowBench {

namespace {

constexpr int kHz = 44;
constexpr double kSeconds = 4.0;

double threadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// A desk on its own thread: every level moves in every frame.
struct Desk {
    std::mutex m;
    DMXReceiver::Frame frame;
    std::atomic<bool> running{true};
    std::thread thread;

    Desk() {
        thread = std::thread([this] {
            auto next = std::chrono::steady_clock::now();
            std::uint8_t step = 0;
            while (running) {
                next += std::chrono::microseconds(1000000 / kHz);
                std::this_thread::sleep_until(next);
                ++step;
                const double now = DMXReceiver::referenceSeconds(platform::wallNow());
                std::lock_guard l(m);
                for (std::size_t i = 0; i < 512; ++i) {
                    frame.levels[i] = static_cast<std::uint8_t>((i + step) % 255 + 1);
                    frame.changedAt[i] = now;
                }
                frame.lastFrame = platform::monoNow();
                ++frame.frames;
            }
        });
    }
    ~Desk() {
        running = false;
        thread.join();
    }
    DMXReceiver::Frame copy() {
        std::lock_guard l(m);
        return frame;
    }
};

struct Run {
    double share = 0;
    std::vector<double> ticksMs;
};

// The main loop for kSeconds with the desk sending, with or without a window.
Run run(bool withWindow) {
    Desk desk;
    std::shared_ptr<UniverseWindowController> c;
    Run r;
    QTimer ticker;
    if (withWindow) {
        c = std::make_shared<UniverseWindowController>();
        const DMXReceiver::Observed entry{"sacn", 1, "lo"};
        c->universes = [entry] { return std::vector<DMXReceiver::Observed>{entry}; };
        c->frameFor = [&desk](const DMXReceiver::Observed&) { return std::optional(desk.copy()); };
        c->show();
        // The window's own tick, timed with the paint it asks for.
        c->timer->stop();
        ticker.setInterval(1000 / 15);
        QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
            QElapsedTimer t;
            t.start();
            c->tick();
            c->grid->repaint();
            r.ticksMs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        });
        ticker.start();
    }
    QApplication::processEvents();
    const double cpu0 = threadCpu();
    const auto wall0 = std::chrono::steady_clock::now();
    QTimer::singleShot(static_cast<int>(kSeconds * 1000), qApp, [] { QApplication::exit(0); });
    QApplication::exec();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    r.share = (threadCpu() - cpu0) / wall * 100;
    if (c) c->window->close();
    return r;
}

GPIOBoxDef benchBox(int i) {
    GPIOBoxDef b;
    b.name = "Box " + std::to_string(i);
    b.host = "127.0.0.1";
    b.inputs = 16;
    b.relays = 16;
    b.inputChannels = std::vector<GPIOChannel>(16);
    b.relayChannels = std::vector<GPIOChannel>(16);
    for (int n = 0; n < 16; ++n) {
        (*b.inputChannels)[static_cast<std::size_t>(n)].onMonitor = true;
        (*b.inputChannels)[static_cast<std::size_t>(n)].name = "in " + std::to_string(n + 1);
        (*b.relayChannels)[static_cast<std::size_t>(n)].onMonitor = true;
        if (n % 3 == 0) (*b.relayChannels)[static_cast<std::size_t>(n)].contact = "nc";
    }
    return b;
}

}  // namespace

}  // namespace UniverseWindowBench

int main(int argc, char** argv) {
    using namespace UniverseWindowBench;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto home = std::filesystem::temp_directory_path() / ("parlane-bench-universe-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    platform::UserDefaults store(home / "defaults.json");
    QApplication app(argc, argv);
    Plate::useDefaults(store);
    QApplication::setStyle("Fusion");

    std::printf("Universe window, 512 levels changing at %d Hz, %.0f s a run\n", kHz, kSeconds);
    std::printf("%-6s %14s %14s %10s %12s %12s\n", "scale", "floor main %", "window main %", "beyond", "tick p50 ms",
                "tick p99 ms");
    for (const double scale : {1.25, 2.0}) {
        Plate::setScale(scale);
        const Run floor = run(false);
        const Run window = run(true);
        std::printf("%-6.2f %14.2f %14.2f %10.2f %12.2f %12.2f\n", scale, floor.share, window.share,
                    window.share - floor.share, percentile(window.ticksMs, 0.5), percentile(window.ticksMs, 0.99));
    }

    Plate::setScale(1.25);
    std::vector<GPIOBoxDef> boxes;
    for (int i = 0; i < 8; ++i) boxes.push_back(benchBox(i));
    GPIOLive live{std::vector<bool>(16, true), std::vector<bool>(16, false), "connected", true};
    GPIOStripView strip;
    strip.heightConstraint = GPIOStripView::height();
    strip.resize(1280, 60);
    strip.show();
    const auto blocksNow = [&] {
        std::vector<GPIOStripBlock> blocks;
        for (const auto& b : boxes) blocks.push_back(GPIOView::block(b, live));
        return blocks;
    };
    strip.setBlocks(blocksNow());
    QApplication::processEvents();
    const int redrawsBefore = strip.redrawsAsked;
    std::vector<double> tickUs, buildUs;
    std::size_t kept = 0;  // keeps the floor's blocks from being optimised away
    for (int i = 0; i < 2000; ++i) {
        QElapsedTimer t;
        t.start();
        const auto built = blocksNow();
        buildUs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e3);
        kept += built.size();
        t.restart();
        strip.setBlocks(blocksNow());
        QApplication::processEvents();
        tickUs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e3);
    }
    std::printf("\nMonitor GPIO strip, 8 boxes of 32 channels, nothing changing, 2000 ticks\n");
    std::printf("%-22s %10s %10s\n", "", "p50 us", "p99 us");
    std::printf("%-22s %10.1f %10.1f\n", "floor: blocks built", percentile(buildUs, 0.5), percentile(buildUs, 0.99));
    std::printf("%-22s %10.1f %10.1f\n", "strip tick", percentile(tickUs, 0.5), percentile(tickUs, 0.99));
    std::printf("repaints asked after the first: %d (blocks kept %zu)\n", strip.redrawsAsked - redrawsBefore, kept);
    std::filesystem::remove_all(home);
    return 0;
}
