/*
 * Lays text out once in the constructor, adding up the line heights, so that a caller can measure
 * first and later paint the same stored lines without breaking them again.
 */
#include "ui/mainwindow/RecallTileText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <QTextOption>

RecallTileText::RecallTileText(const QString& text, const QFont& font, double width, Break mode, Qt::Alignment align)
    : align_(align) {
    QStringList paragraphs = text.split(QLatin1Char('\n'));
    if (mode == Break::truncateTail) {
        const QFontMetricsF metrics(font);
        for (QString& p : paragraphs) p = metrics.elidedText(p, Qt::ElideRight, width);
    }
    // QTextLayout does not break at a line feed; the line separator starts a new line for each
    // paragraph, even under NoWrap.
    layout_.setText(paragraphs.join(QChar::LineSeparator));
    layout_.setFont(font);
    QTextOption option(align);
    option.setWrapMode(mode == Break::wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout_.setTextOption(option);
    layout_.beginLayout();
    for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height_));
        height_ += line.height();
    }
    layout_.endLayout();
}

void RecallTileText::draw(QPainter& p, const QRectF& box, const QColor& color) const {
    // Letter spacing also follows the last letter; half of it on each side
    // keeps centred text centred.
    const double shift = (align_ & Qt::AlignHCenter) ? layout_.font().letterSpacing() / 2 : 0;
    p.save();
    p.setPen(color);
    for (int i = 0; i < layout_.lineCount(); ++i) {
        const QTextLine line = layout_.lineAt(i);
        if (line.y() + line.height() > box.height() + 0.5 && i > 0) break;
        line.draw(&p, box.topLeft() + QPointF(shift, 0));
    }
    p.restore();
}
