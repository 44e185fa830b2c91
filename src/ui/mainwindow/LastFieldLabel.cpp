#include "ui/mainwindow/LastFieldLabel.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Control characters of outside text would break the line; shown as spaces,
// the line stays one line. Worked out once per text, not at every paint:
// the pane's flash paints the line ten times a second.
QString oneLine(QString text) {
    for (auto& c : text)
        if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
    return text;
}

}  // namespace

LastFieldLabel::LastFieldLabel(const QString& text, QWidget* parent)
    : QWidget(parent), text_(text), line_(oneLine(text)) {
    // The line takes what width the window gives it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void LastFieldLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    line_ = oneLine(text);
    update();
}

void LastFieldLabel::setColor(const QColor& color) {
    color_ = color;
    update();
}

void LastFieldLabel::setFloor(int width) {
    floor_ = width;
    setMinimumWidth(width);
}

QSize LastFieldLabel::sizeHint() const { return {std::max(floor_, 200), fontMetrics().height()}; }

QSize LastFieldLabel::minimumSizeHint() const { return {floor_, fontMetrics().height()}; }

void LastFieldLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(color_);
    const QFontMetrics m(font());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               m.elidedText(line_, Qt::ElideRight, width()));
}
