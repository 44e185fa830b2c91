/*
 * Paints a dashed, rounded outline with a centred plus sign and turns a left press into a call of
 * onAdd. The highlight flag is the only state: setting it schedules a repaint, and painting reads
 * it to choose the fill and colours.
 */
#include "ui/mainwindow/RecallEmptyView.h"

#include "ui/plate/Plate.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

RecallEmptyView::RecallEmptyView(QWidget* parent) : QWidget(parent) {}

void RecallEmptyView::setHighlighted(bool on) {
    highlighted_ = on;
    update();
}

void RecallEmptyView::mousePressEvent(QMouseEvent* event) {
    // The owner may rebuild the grid inside this call and retire this view, so nothing follows it.
    if (event->button() == Qt::LeftButton) onAdd();
}

void RecallEmptyView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset keeps the 1-pixel outline wholly inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    if (highlighted_) p.fillPath(path, Plate::cell());
    QPen dashes(highlighted_ ? Plate::ink() : Plate::frameLine(), 1);
    dashes.setDashPattern({3, 4});
    dashes.setDashOffset(0);
    p.strokePath(path, dashes);

    const auto plus = Plate::capsAttributes(13, highlighted_ ? Plate::ink() : Plate::mute());
    const QString text = QStringLiteral("+");
    const QSizeF s = QFontMetricsF(plus.font).size(Qt::TextSingleLine, text);
    p.setFont(plus.font);
    p.setPen(plus.color);
    const QRectF box(QRectF(rect()).center() - QPointF(s.width() / 2, s.height() / 2), s);
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}
