// The plate's ground repainted over one changed line (a last-message line,
// 1000 × 24) and over the whole of a 1280 × 800 window: drawn from its
// cached tile, beside the shape of every grid line across the whole widget
// filled at every repaint (as it was drawn before), beside the floor: the
// region filled with the plain ground colour, the least any repaint of it
// does. Offscreen, into an image, as the window's backing store is drawn.
#include "platform/UserDefaults.h"
#include "ui/plate/GridView.h"
#include "ui/plate/Plate.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace GroundPaintBench {

namespace {

// The ground as it was drawn before the tile.
class WholeShapeGround : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.fillRect(event->rect(), Plate::ground());
        const int step = static_cast<int>(Plate::gridStep());
        QPainterPath grid;
        grid.setFillRule(Qt::WindingFill);
        for (int x : GridView::lines(width(), step)) grid.addRect(x, 0, 1, height());
        for (int y : GridView::lines(height(), step)) grid.addRect(0, y, width(), 1);
        p.fillPath(grid, Plate::grid());
    }
};

// The floor: the region filled, no grid.
class PlainGround : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.fillRect(event->rect(), Plate::ground());
    }
};

const QSize kWindow(1280, 800);
const QRect kLine(140, 312, 1000, 24);

template <typename View>
void repaint(benchmark::State& state) {
    View view;
    view.resize(kWindow);
    const QRegion region = state.range(0) ? QRegion(QRect(QPoint(0, 0), kWindow)) : QRegion(kLine);
    QImage image(kWindow, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    for (auto _ : state) {
        view.render(&image, region.boundingRect().topLeft(), region, QWidget::RenderFlags());
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(state.range(0) ? "whole window" : "one line");
}

void BM_GroundFloor(benchmark::State& state) { repaint<PlainGround>(state); }
void BM_GroundTiled(benchmark::State& state) { repaint<GridView>(state); }
void BM_GroundWholeShapeBefore(benchmark::State& state) { repaint<WholeShapeGround>(state); }

} // namespace

// Interleaved, so each figure sits beside its floor.
BENCHMARK(BM_GroundFloor)->Arg(0);
BENCHMARK(BM_GroundTiled)->Arg(0);
BENCHMARK(BM_GroundWholeShapeBefore)->Arg(0);
BENCHMARK(BM_GroundFloor)->Arg(1);
BENCHMARK(BM_GroundTiled)->Arg(1);
BENCHMARK(BM_GroundWholeShapeBefore)->Arg(1);

}  // namespace GroundPaintBench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QTemporaryDir home;
    platform::UserDefaults store(home.filePath("defaults.json").toStdString());
    Plate::useDefaults(store);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
