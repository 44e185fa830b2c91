#include "ui/plate/MonoCellView.h"

#include "ui/plate/Plate.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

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

// The text starts 2 in from the cell's edge after the indent, and ends
// 2 before the other edge.
constexpr double kInset = 2;

double MonoCellView::fittingWidth(const QString& text, double indent) {
    return std::ceil(QFontMetricsF(Plate::rowFont()).horizontalAdvance(text)) + indent + 2 * kInset;
}

QString MonoCellView::shownText(const QString& text, double width, double indent) {
    return QFontMetricsF(Plate::rowFont()).elidedText(text, Qt::ElideRight, width - indent - 2 * kInset);
}

bool MonoCellView::fitsUnmeasured(const QString& text, const QFont& font, const QFontMetricsF& m, double width) {
    if (font.letterSpacing() != 0 || font.wordSpacing() != 0) return false;
    if (double(text.size()) * (m.maxWidth() + 1) > width) return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    return true;
}

void MonoCellView::draw(QPainter& p, const QRectF& bounds, const QString& text, const QColor& color, double indent) {
    const auto a = Plate::textAttributes(Plate::rowFont(), color, {{}, {}, Qt::ElideRight});
    const QFontMetricsF m(a.font);
    const double lineHeight = m.ascent() + m.descent();
    const QRectF r(bounds.left() + indent + kInset, bounds.top() + (bounds.height() - lineHeight) * 0.5,
                   bounds.width() - 2 * kInset - indent, lineHeight + 2);
    if (r.width() <= 0) return;
    p.save();
    p.setFont(a.font);
    p.setPen(a.color);
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               fitsUnmeasured(text, a.font, m, r.width()) ? text : m.elidedText(text, a.elide, r.width()));
    p.restore();
}

void MonoCellView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    draw(p, rect(), text_, color_, indent_);
}
