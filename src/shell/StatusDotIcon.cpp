#include "shell/StatusDotIcon.h"

#include <QPainter>

namespace StatusDotIcon {

namespace {
QPixmap disc(const QColor& colour, int pixels, double diameter) {
    QPixmap out(pixels, pixels);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const double inset = (pixels - diameter) / 2.0;
    p.drawEllipse(QRectF(inset, inset, diameter, diameter));
    return out;
}
}  // namespace

// The dot fills most of the icon, as a bullet fills a line of text.
QPixmap pixmap(const QColor& colour, int pixels) { return disc(colour, pixels, pixels * 0.64); }

QPixmap mark(const QColor& colour) { return disc(colour, 16, 8); }

}  // namespace StatusDotIcon
