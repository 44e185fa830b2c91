#pragma once
// The symbol of a relay contact: two terminals joined by a bar when the
// circuit is made, or by a blade raised towards the top of its box when it
// is open. Measured in strip units (the text scale over 1.25 points).
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace ContactGlyph {

// 26 × 12 units.
QSizeF size();
// Where the strokes go for a box whose top left is p: the two terminals and
// the far end of the bar or blade.
struct Strokes {
    QPointF left, right, tip;
};
Strokes strokes(bool closed, QPointF p);
// Draws the symbol with its top left at p.
void draw(QPainter& painter, bool closed, QPointF p, const QColor& color);

}  // namespace ContactGlyph
