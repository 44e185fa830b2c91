// What the GPIO window's 0.1 s tick costs the main thread over 8 boxes of 32
// channels (16 inputs, 16 relays, named, on the Monitor strip, some relays
// normally closed) whose state does not change: the overview's blocks and
// the shown box's rows built, the three live columns of its tables
// reloaded and any repaint the window asked for done. Beside it in the same
// run, the floor: the blocks and rows built alone. Printed at text scales
// 1.25 and 2.0: p50 and p99 of each, and the overview's repaints after the
// first (nothing changed: none).
#include "platform/UserDefaults.h"
#include "ui/mainwindow/GPIOStripView.h"
#include "ui/mainwindow/GPIOView.h"
#include "ui/plate/Plate.h"
#include "ui/windows/GPIOWindowController.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <unistd.h>

namespace GPIOWindowBench {

namespace {

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

GPIOBoxDef benchBox(int i) {
    GPIOBoxDef b;
    b.name = "Box " + std::to_string(i);
    b.host = "127.0.0.1:" + std::to_string(1502 + i);
    b.inputs = 16;
    b.relays = 16;
    b.inputChannels = std::vector<GPIOChannel>(16);
    b.relayChannels = std::vector<GPIOChannel>(16);
    for (std::size_t n = 0; n < 16; ++n) {
        (*b.inputChannels)[n].onMonitor = true;
        (*b.inputChannels)[n].name = "in " + std::to_string(n + 1);
        (*b.inputChannels)[n].debounceMs = 10 + static_cast<std::int64_t>(n);
        (*b.relayChannels)[n].onMonitor = true;
        (*b.relayChannels)[n].name = "out " + std::to_string(n + 1);
        if (n % 3 == 0) (*b.relayChannels)[n].contact = "nc";
    }
    return b;
}

}  // namespace

}  // namespace GPIOWindowBench

int main(int argc, char** argv) {
    using namespace GPIOWindowBench;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto home = std::filesystem::temp_directory_path() / ("parlane-bench-gpio-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    platform::UserDefaults store(home / "defaults.json");
    QApplication app(argc, argv);
    Plate::useDefaults(store);
    QApplication::setStyle("Fusion");

    std::vector<GPIOBoxDef> boxes;
    for (int i = 0; i < 8; ++i) boxes.push_back(benchBox(i));
    std::vector<bool> inputs(16), relays(16);
    for (std::size_t n = 0; n < 16; ++n) {
        inputs[n] = n % 2 == 0;
        relays[n] = n % 4 == 0;
    }
    const GPIOLive live{inputs, relays, "connected", true};
    constexpr int kTicks = 2000;

    std::printf("GPIO window tick, 8 boxes of 32 channels, nothing changing, %d ticks (target: tick p99 <= 1 ms)\n",
                kTicks);
    std::printf("%-6s %-30s %10s %10s\n", "scale", "", "p50 us", "p99 us");
    for (const double scale : {1.25, 2.0}) {
        Plate::setScale(scale);
        auto c = std::make_shared<GPIOWindowController>();
        c->boxes = [&] { return boxes; };
        c->live = [&](const std::string&) { return std::optional<GPIOLive>(live); };
        c->show(std::nullopt);
        c->timer->stop();  // ticked by hand below
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        c->tick();
        QApplication::processEvents();
        const int redrawsBefore = c->overview->redrawsAsked;
        const int tablesBefore = c->tableReloads;

        std::vector<double> tickUs, floorUs;
        std::size_t kept = 0;  // keeps the floor's work from being optimised away
        for (int i = 0; i < kTicks; ++i) {
            QElapsedTimer t;
            t.start();
            std::vector<GPIOStripBlock> blocks;
            for (const auto& b : boxes) blocks.push_back(GPIOView::block(b, live));
            const auto in = GPIOView::inputRows(boxes[0], live.inputs);
            const auto out = GPIOView::relayRows(boxes[0], live.relays);
            floorUs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e3);
            kept += blocks.size() + in.size() + out.size();

            t.restart();
            c->tick();
            QApplication::processEvents();
            tickUs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e3);
        }
        std::printf("%-6.2f %-30s %10.1f %10.1f\n", scale, "floor: blocks and rows built", percentile(floorUs, 0.5),
                    percentile(floorUs, 0.99));
        std::printf("%-6.2f %-30s %10.1f %10.1f   %s\n", scale, "window tick", percentile(tickUs, 0.5),
                    percentile(tickUs, 0.99), percentile(tickUs, 0.99) <= 1000 ? "within 1 ms" : "OVER 1 ms");
        std::printf("       overview repaints after the first: %d; whole tables reloaded: %d (kept %zu)\n",
                    c->overview->redrawsAsked - redrawsBefore, c->tableReloads - tablesBefore, kept);
        c->window->close();
    }
    std::filesystem::remove_all(home);
    return 0;
}
