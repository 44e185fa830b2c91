#include "ui/plate/MonoCellView.h"

#include "ui/plate/Plate.h"

#include <QFontMetricsF>
#include <QPainter>

MonoCellView::MonoCellView(QWidget* parent) : QWidget(parent), color_(Plate::ink()) {}

void MonoCellView::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    update();
}

void MonoCellView::setColor(const QColor& color) {
    color_ = color;
    update();
}

void MonoCellView::setIndent(double indent) {
    if (indent == indent_) return;
    indent_ = indent;
    update();
}

void MonoCellView::draw(QPainter& p, const QRectF& bounds, const QString& text, const QColor& color,
                        double indent) {
    const auto a = Plate::textAttributes(Plate::rowFont(), color, {{}, {}, Qt::ElideRight});
    const QFontMetricsF m(a.font);
    const double lineHeight = m.ascent() + m.descent();
    const QRectF r(bounds.left() + indent + 2, bounds.top() + (bounds.height() - lineHeight) * 0.5,
                   bounds.width() - 4 - indent, lineHeight + 2);
    if (r.width() <= 0) return;
    p.save();
    p.setFont(a.font);
    p.setPen(a.color);
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m.elidedText(text, a.elide, r.width()));
    p.restore();
}

void MonoCellView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    draw(p, rect(), text_, color_, indent_);
}
