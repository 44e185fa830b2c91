#include "ui/plate/GridView.h"

#include "ui/plate/Plate.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// A square of the ground, eight grid steps a side, with the lines that fall
// in it (along its top and left edges and every step on), made once per
// look and pixel density. A repaint lays it over the region asked for
// instead of building a path across the whole widget; eight steps make few
// copies per repaint however wide the window.
constexpr int tileSteps = 8;

struct GroundTile {
    int step = 0;
    QRgb ground = 0;
    QRgb grid = 0;
    qreal dpr = 0;
    QPixmap pixmap;
};

const QPixmap& groundTile(int step, qreal dpr) {
    static GroundTile cached;
    const QRgb ground = Plate::ground().rgba();
    const QRgb grid = Plate::grid().rgba();
    if (!cached.pixmap.isNull() && cached.step == step && cached.ground == ground && cached.grid == grid &&
        cached.dpr == dpr) {
        return cached.pixmap;
    }
    const int length = step * tileSteps;
    const int side = qMax(1, qRound(length * dpr));
    QPixmap tile(side, side);
    tile.setDevicePixelRatio(dpr);
    {
        QPainter p(&tile);
        p.fillRect(QRect(0, 0, length, length), Plate::ground());
        // The lines as one shape, so the translucent grid colour lies once
        // on their crossings as on the rest of them.
        QPainterPath lines;
        lines.setFillRule(Qt::WindingFill);
        for (int at = 0; at < length; at += step) {
            lines.addRect(at, 0, 1, length);
            lines.addRect(0, at, length, 1);
        }
        p.fillPath(lines, Plate::grid());
    }
    cached = GroundTile{step, ground, grid, dpr, tile};
    return cached.pixmap;
}

} // namespace

GridView::GridView(QWidget* parent) : QWidget(parent) {}

std::vector<int> GridView::lines(int length, int step) {
    std::vector<int> at;
    if (step <= 0) return at;
    for (int x = 0; x <= length; x += step) at.push_back(x);
    return at;
}

void GridView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const int step = static_cast<int>(Plate::gridStep());
    const QPixmap& tile = groundTile(step, devicePixelRatioF());
    // The tiles lie edge to edge from the top-left corner. Each is laid
    // whole, clipped to one rectangle of the region: Qt copies an opaque
    // picture under a rectangular clip straight into the window, where a
    // tiled fill of a tall region goes row by row through its thread pool,
    // which the main thread then waits for.
    const int length = step * tileSteps;
    for (const QRect& r : event->region()) {
        p.setClipRect(r);
        for (int y = r.top() - r.top() % length; y <= r.bottom(); y += length)
            for (int x = r.left() - r.left() % length; x <= r.right(); x += length) p.drawPixmap(x, y, tile);
    }
}
