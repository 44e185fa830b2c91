/*
 * Draws a title and the rule after it through static functions that take everything as arguments,
 * so the widget's paintEvent only passes its stored title and state. attrs supplies the font for
 * both measuring and drawing, which keeps the rule's start in step with the title.
 */
#include "ui/plate/GroupHeaderCellView.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

GroupHeaderCellView::GroupHeaderCellView(QWidget* parent) : QWidget(parent) {}

void GroupHeaderCellView::setTitle(const QString& title) {
    title_ = title;
    update();
}

void GroupHeaderCellView::setOn(bool on) {
    on_ = on;
    update();
}

Plate::TextAttributes GroupHeaderCellView::attrs(bool on) {
    return {Plate::mono(Plate::large() ? 15 : 11.5, QFont::DemiBold), on ? Plate::ink() : Plate::mute()};
}

// The 2 matches the title's inset in drawTitle and 12 is the gap: a title 100 wide starts its rule
// at 114.
double GroupHeaderCellView::ruleStart(const QString& title, bool on) {
    return QFontMetricsF(attrs(on).font).horizontalAdvance(title) + 2 + 12;
}

// Start counts from the left of bounds. With bounds 200 wide and start 114, the strip is 82 long
// and ends at 196.
void GroupHeaderCellView::drawRule(QPainter& p, const QRectF& bounds, double start, bool on) {
    const double end = bounds.width() - 4;
    if (start >= end) return;
    // A one-point line, as a one-point-high strip of the row.
    const double y = bounds.top() + std::floor(bounds.height() * 0.5);
    p.fillRect(QRectF(bounds.left() + start, y, end - start, 1),
               on ? Plate::frameLine() : Plate::withAlpha(Plate::mute(), 0.5));
}

void GroupHeaderCellView::drawTitle(QPainter& p, const QRectF& bounds, const QString& title, bool on) {
    const auto a = attrs(on);
    const QFontMetricsF m(a.font);
    const double lineHeight = m.ascent() + m.descent();
    p.save();
    p.setFont(a.font);
    p.setPen(a.color);
    // A point given to drawText is the baseline, so the ascent is added to the top of the centred
    // line.
    p.drawText(QPointF(bounds.left() + 2, bounds.top() + (bounds.height() - lineHeight) * 0.5 + m.ascent()), title);
    p.restore();
}

void GroupHeaderCellView::draw(QPainter& p, const QRectF& bounds, const QString& title, bool on) {
    drawTitle(p, bounds, title, on);
    drawRule(p, bounds, ruleStart(title, on), on);
}

void GroupHeaderCellView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    draw(p, rect(), title_, on_);
}
