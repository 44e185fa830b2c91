/*
 * Shows plain text in at most maxLines_ lines and ends the last one with an ellipsis when there is
 * more. linesAt() does the wrapping on which cut() and shownLines() rest, while clamp() holds the
 * height hints to the same number of lines. Uncut text is left to QLabel to paint; cut text is
 * painted here line by line, and its tooltip gives the whole text.
 */
#include "ui/plate/ClampedLabel.h"

#include "ui/plate/PlateLabels.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>

// At least one line, since shownLines() counts on there being a last line to cut.
ClampedLabel::ClampedLabel(int maxLines, QWidget* parent) : WrappedLabel(parent), maxLines_(std::max(1, maxLines)) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void ClampedLabel::setInk(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

QStringList ClampedLabel::linesAt(int width) const {
    QStringList out;
    const QString whole = text();
    for (const QString& paragraph : whole.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the next createLine(), which goes on where this line
            // ends. It is kept at 1 or more because a very small label can leave no width once its
            // margins are taken off.
            line.setLineWidth(std::max(1, width));
            out << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        if (paragraph.isEmpty()) out << QString();
    }
    return out;
}

QStringList ClampedLabel::shownLines() const {
    const int width = contentsRect().width() - 2 * margin();
    QStringList lines = linesAt(width);
    if (lines.size() <= maxLines_) return lines;
    // The last line shown holds the rest of the text, cut at the width.
    QString rest = lines.mid(maxLines_ - 1).join(QString());
    rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // With maxLines_ 3 and five wrapped lines, the first two stay as they are and the other three
    // go into the last one.
    lines = lines.mid(0, maxLines_ - 1);
    lines << fontMetrics().elidedText(rest.trimmed(), Qt::ElideRight, width);
    return lines;
}

// Must use the same width as shownLines(), or the label could be painted as cut when all its lines
// fit. The text is laid out again on each call.
bool ClampedLabel::cut() const { return linesAt(contentsRect().width() - 2 * margin()).size() > maxLines_; }

int ClampedLabel::clamp(int height) const {
    const QMargins m = contentsMargins();
    // Three lines at a spacing of 16 with no margins give at most 48; a shorter label keeps its
    // own height.
    const int most = maxLines_ * fontMetrics().lineSpacing() + m.top() + m.bottom() + 2 * margin();
    return std::min(height, most);
}

int ClampedLabel::heightForWidth(int width) const { return clamp(WrappedLabel::heightForWidth(width)); }

QSize ClampedLabel::sizeHint() const {
    const QSize s = QLabel::sizeHint();
    return {s.width(), clamp(s.height())};
}

QSize ClampedLabel::minimumSizeHint() const {
    const QSize s = QLabel::minimumSizeHint();
    return {s.width(), clamp(s.height())};
}

bool ClampedLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && cut()) {
        const QString own = toolTip();
        // The label's own tip follows the whole text after an empty line, unless it is empty or
        // merely repeats that text.
        QString tip = PlateLabels::plainTip(own.isEmpty() || own == text() ? text() : text() + QStringLiteral("\n\n") + own);
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this, rect());
        return true;
    }
    return QLabel::event(event);
}

void ClampedLabel::paintEvent(QPaintEvent* event) {
    if (!cut()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    // Taking the margin off each side gives the width at which shownLines() cuts. The rows step by
    // lineSpacing(), as clamp() counts them, so all of them fit the clamped height.
    const QRect inside = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int pitch = fontMetrics().lineSpacing();
    int y = inside.top();
    for (const QString& line : shownLines()) {
        style()->drawItemText(&p, QRect(inside.left(), y, inside.width(), pitch), Qt::AlignLeft | Qt::AlignTop,
                              palette(), isEnabled(), line.trimmed(), foregroundRole());
        y += pitch;
    }
}
