/*
 * Draws a label's text as a single elided line and builds its tooltip from the same elision.
 * Painting and tipShown both go through shown(), so what counts as cut is exactly what is on the
 * screen at the present width.
 */
#include "ui/plate/ElidingLabel.h"

#include "ui/plate/PlateLabels.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

ElidingLabel::ElidingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString ElidingLabel::shown() const {
    // One line: a line break in the text would otherwise start a second.
    QString line = text();
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return fontMetrics().elidedText(line, Qt::ElideRight, contentsRect().width());
}

QString ElidingLabel::tipShown() const {
    const QString own = toolTip();
    QString line = text();
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Compared with the flattened line, not text(): a line break turned into a space does not by
    // itself count as a cut.
    if (shown() == line) return own;
    if (own.isEmpty() || own == text()) return PlateLabels::plainTip(text());
    // The label's own tip may be markup already: the whole text joins it
    // escaped, as markup too.
    if (Qt::mightBeRichText(own))
        return QStringLiteral("<span style=\"white-space: pre-wrap\">") + text().toHtmlEscaped() +
               QStringLiteral("</span><br><br>") + own;
    return PlateLabels::plainTip(text() + QStringLiteral("\n\n") + own);
}

bool ElidingLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const QString tip = tipShown();
        auto* help = static_cast<QHelpEvent*>(event);
        if (tip.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), tip, this, rect());
        // Handled here even when the tip is empty; passing it on would let QLabel show the label's
        // own tip instead.
        return true;
    }
    return QLabel::event(event);
}

// A zero width lets a layout squeeze the label below its text's length.
QSize ElidingLabel::minimumSizeHint() const { return QSize(0, QLabel::minimumSizeHint().height()); }

void ElidingLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    style()->drawItemText(&p, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown(), foregroundRole());
}
