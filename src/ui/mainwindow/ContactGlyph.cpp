/*
 * Works out and paints the contact symbol, with every measure a multiple of one unit taken from
 * the plate's scale. The painting takes its points from strokes, so the geometry is set in one
 * place.
 */
#include "ui/mainwindow/ContactGlyph.h"

#include "ui/plate/Plate.h"

#include <QPainter>
#include <QPen>

namespace ContactGlyph {

namespace {
double contactUnit() { return Plate::scale() / 1.25; }
}  // namespace

QSizeF size() { return {26 * contactUnit(), 12 * contactUnit()}; }

// Closed, the tip is the right terminal itself. Open, it lies at 21, 0 units, 9 above the
// terminals and 2 short of the right one.
Strokes strokes(bool closed, QPointF p) {
    const double u = contactUnit();
    const QPointF l(p.x() + 3 * u, p.y() + 9 * u);
    const QPointF r(p.x() + 23 * u, p.y() + 9 * u);
    return {l, r, closed ? r : QPointF(p.x() + 21 * u, p.y())};
}

void draw(QPainter& painter, bool closed, QPointF p, const QColor& color) {
    const double u = contactUnit();
    const Strokes s = strokes(closed, p);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The 2.5 is a radius: the left dot spans 0.5 to 5.5 units across and reaches down to 11.5,
    // inside the 26 by 12 box.
    painter.drawEllipse(s.left, 2.5 * u, 2.5 * u);
    painter.drawEllipse(s.right, 2.5 * u, 2.5 * u);
    QPen pen(color, 1.5 * u);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLine(s.left, s.tip);
    painter.restore();
}

}  // namespace ContactGlyph
