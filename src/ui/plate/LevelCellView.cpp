/*
 * Draws text inside a rounded outline, filled or not, with the static draw doing all the work from
 * its arguments. chipRect decides first whether the cell has room; when it has none, neither chip
 * nor text is drawn.
 */
#include "ui/plate/LevelCellView.h"

#include "ui/plate/Plate.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

LevelCellView::LevelCellView(QWidget* parent) : QWidget(parent), color_(Plate::ink()) {}

void LevelCellView::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    update();
}

void LevelCellView::setColor(const QColor& color) {
    color_ = color;
    update();
}

void LevelCellView::setFilled(bool filled) {
    filled_ = filled;
    update();
}

std::optional<QRectF> LevelCellView::chipRect(const QSizeF& cell) {
    // Rounded outward to whole pixels after an inset of 2 on each side. A cell of 60 by 20 gives a
    // chip of 56 by 16; one 8 wide leaves 4, which is too small.
    const QRectF r = QRectF(2, 2, cell.width() - 4, cell.height() - 4).toAlignedRect();
    if (r.width() <= 4 || r.height() <= 4) return std::nullopt;
    return r;
}

void LevelCellView::draw(QPainter& p, const QRectF& bounds, const QString& text, const QColor& color,
                         bool filled) {
    auto chip = chipRect(bounds.size());
    if (!chip) return;
    const QRectF r = chip->translated(bounds.topLeft());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset puts the centre of the one-wide pen inside the edge, so the outline
    // stays within the chip and its straight sides look sharp.
    shape.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    if (filled) p.fillPath(shape, Plate::withAlpha(color, 0.14));
    p.strokePath(shape, QPen(Plate::withAlpha(color, filled ? 0.75 : 0.35), 1));
    const QFont font = Plate::rowFont();
    const QFontMetricsF m(font);
    const double lineHeight = m.ascent() + m.descent();
    const QRectF t(r.left() + 2, r.top() + (r.height() - lineHeight) * 0.5, r.width() - 4, lineHeight + 2);
    p.setFont(font);
    p.setPen(color);
    // Elided to the text box, which is 4 narrower than the chip, so long text does not run over
    // the outline.
    p.drawText(t, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, m.elidedText(text, Qt::ElideRight, t.width()));
    p.restore();
}

void LevelCellView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    draw(p, rect(), text_, color_, filled_);
}
