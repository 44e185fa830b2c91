/*
 * Paints one relay's circuit state from a three-valued optional. setClosed stores a changed value
 * and asks for a repaint, and paintEvent draws from the stored value alone, leaving early with a
 * dash while it is absent, so the later dereferences have a value.
 */
#include "ui/windows/GPIOCircuitCellView.h"

#include "ui/mainwindow/ContactGlyph.h"
#include "ui/plate/Plate.h"

#include <QPainter>

GPIOCircuitCellView::GPIOCircuitCellView(QWidget* parent) : QWidget(parent) { setObjectName("gpiocircuit"); }

void GPIOCircuitCellView::setClosed(std::optional<bool> closed) {
    if (closed == closed_) return;
    closed_ = closed;
    ++redrawsAsked;
    update();
}

std::optional<std::string> GPIOCircuitCellView::word(const std::optional<bool>& closed) {
    if (!closed) return std::nullopt;
    return *closed ? "CLOSED" : "open";
}

double GPIOCircuitCellView::wordX() { return ContactGlyph::size().width() + margin + 8; }

void GPIOCircuitCellView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFont font = Plate::rowFont();
    const QFontMetricsF fm(font);
    const double m = height() / 2.0;
    p.setFont(font);
    const auto drawWord = [&](double x, const QString& text, const QColor& color) {
        p.setPen(color);
        // The width stops at zero: in a cell 30 wide, a word starting at x = 40 gets an empty
        // rectangle instead of one of width -10.
        p.drawText(QRectF(x, m - fm.height() / 2, std::max(width() - x, 0.0), fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    };
    if (!closed_) {
        drawWord(margin, QStringLiteral("\u2014"), Plate::inkFaint());
        return;
    }
    const QColor color = *closed_ ? Plate::ink() : Plate::inkFaint();
    ContactGlyph::draw(p, *closed_, QPointF(margin, m - ContactGlyph::size().height() / 2), color);
    drawWord(wordX(), QString::fromStdString(*word(closed_)), color);
}
