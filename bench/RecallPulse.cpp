// One pulse tick of a full recall grid (12 × 16 = 192 tiles, every lamp
// breathing): the phase set on every tile and the grid painted, as the
// 15 Hz pulse clock costs the main thread while the Recall tab is shown.
// Drawn offscreen, in the plate's fonts at the default text scale.
#include "platform/UserDefaults.h"
#include "ui/mainwindow/RecallGridView.h"
#include "ui/plate/GridView.h"
#include "ui/plate/Plate.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

namespace RecallPulseBench {

static void BM_PulseTick192Tiles(benchmark::State& state) {
    RecallGrid grid;
    grid.rows = RecallGrid::maxRows;
    grid.cols = RecallGrid::maxCols;
    std::map<Uuid, RecallFace> faces;
    const char* colours[] = {"blue", "green", "amber", "red", "violet", "grey"};
    for (std::int64_t r = 0; r < grid.rows; ++r) {
        for (std::int64_t c = 0; c < grid.cols; ++c) {
            RecallButton b;
            b.row = r;
            b.col = c;
            grid.buttons.push_back(b);
            RecallFace f;
            f.title = "Camera " + std::to_string(r * grid.cols + c + 1) + " to program";
            f.word = "REC";
            f.tint = RecallFace::Tint::alarm;
            f.pulse = true;
            f.active = true;
            f.colour = colours[(r + c) % 6];
            if (c % 2 == 0) f.glyph = "\u25cf";
            faces[b.id] = f;
        }
    }
    GridView window;
    window.resize(1440, 900);
    RecallGridView view(&window);
    view.gridSource = [&] { return grid; };
    view.faceFor = [&](const RecallButton& b) { return faces.at(b.id); };
    view.resize(1440, 900);
    window.show();
    view.rebuild();
    if (!view.pulsing()) state.SkipWithError("the pulse did not start");
    // Every tile changes phase on a tick, so the whole grid is drawn: into
    // an image, as the window's backing store would be.
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.pulseTick();
        view.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_PulseTick192Tiles)->Unit(benchmark::kMillisecond);

}  // namespace RecallPulseBench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    platform::UserDefaults defaults(home.filePath("defaults.json").toStdString());
    Plate::useDefaults(defaults);
    QApplication::setStyle("Fusion");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
