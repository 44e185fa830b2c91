#include "ui/plate/PlateBox.h"

#include <QPainter>

PlateBox::PlateBox(QColor fill, QColor line, QWidget* parent) : QFrame(parent), fill_(fill), line_(line) {
    line_.setAlphaF(1.0F);
    // A plain 1 px frame: the contents sit inside the line, where the box's
    // layout puts them.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
}

void PlateBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect r = rect();
    if (fill_.alpha() > 0) painter.fillRect(r, fill_);
    // The line in whole device-independent pixels, each edge as a strip, so
    // it is one pixel wide at every scale and corners are not drawn twice.
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), line_);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), line_);
    painter.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), line_);
    painter.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), line_);
}
