#include "ui/plate/GridView.h"

#include "ui/plate/Plate.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// One grid step of the ground with its line along the top and the left
// edge, made once per look and pixel density. A repaint lays it over the
// region asked for instead of building a path across the whole widget.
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
    const int side = qMax(1, qRound(step * dpr));
    QPixmap tile(side, side);
    tile.setDevicePixelRatio(dpr);
    {
        QPainter p(&tile);
        p.fillRect(QRect(0, 0, step, step), Plate::ground());
        // The two lines as one shape, so the translucent grid colour lies
        // once on their crossing as on the rest of them.
        QPainterPath lines;
        lines.setFillRule(Qt::WindingFill);
        lines.addRect(0, 0, 1, step);
        lines.addRect(0, 0, step, 1);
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
    // The lines fall every step from the top-left corner, so a rectangle
    // starts that far into the tile.
    for (const QRect& r : event->region())
        p.drawTiledPixmap(r, tile, QPoint(r.x() % step, r.y() % step));
}
