#include "ui/mainwindow/GPIOStripView.h"

#include "ui/plate/Plate.h"

#include <QPainter>

namespace GPIOView {

GPIOBlock block(const GPIOBoxDef& box, const std::optional<GPIOLive>& live) {
    if (live) return {box.name, live->stateText, live->good};
    if (box.suspended == true) return {box.name, "suspended", false};
    if (box.host.empty()) return {box.name, "no address", false};
    return {box.name, "starting", false};
}

}  // namespace GPIOView

GPIOStripView::GPIOStripView(QWidget* parent) : QWidget(parent) {
    setObjectName("gpioStrip");
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void GPIOStripView::setBlocks(std::vector<GPIOBlock> blocks) {
    if (blocks == blocks_) return;
    blocks_ = std::move(blocks);
    update();
}

void GPIOStripView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int gap = 8;
    int x = 0;
    for (const auto& b : blocks_) {
        const QString name = QString::fromStdString(b.name).toUpper();
        const QString state = QString::fromStdString(b.text);
        p.setFont(Plate::mono(10, QFont::DemiBold));
        const int w =
            std::max(p.fontMetrics().horizontalAdvance(name), QFontMetrics(Plate::mono(9.5)).horizontalAdvance(state)) +
            20;
        const QRect r(x, 0, w, height - 1);
        p.setPen(Plate::frameLine());
        p.setBrush(Plate::cell());
        p.drawRect(r);
        p.setPen(Plate::ink());
        p.drawText(r.adjusted(10, 4, -10, -height / 2), Qt::AlignLeft | Qt::AlignVCenter, name);
        p.setFont(Plate::mono(9.5));
        p.setPen(b.good ? Plate::ok() : Plate::warn());
        p.drawText(r.adjusted(10, height / 2, -10, -4), Qt::AlignLeft | Qt::AlignVCenter, state);
        x += w + gap;
    }
}
