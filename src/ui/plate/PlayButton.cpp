/*
 * Keeps a tint, a flash flag and a press dimming, and hands them to the static paint, which needs
 * no widget. Each change of state asks for a repaint, and pressed and released drive the dimming.
 */
#include "ui/plate/PlayButton.h"

#include "ui/plate/Plate.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

PlayButton::PlayButton(QWidget* parent) : QAbstractButton(parent), tint_(Plate::ok()) {
    setText(QString());
    connect(this, &QAbstractButton::pressed, this, [this] { highlight(true); });
    connect(this, &QAbstractButton::released, this, [this] { highlight(false); });
}

void PlayButton::setTint(const QColor& tint) {
    tint_ = tint;
    update();
}

void PlayButton::flash() {
    flashing_ = true;
    update();
    QTimer::singleShot(flashMs, this, [self = QPointer<PlayButton>(this)] {
        if (!self) return;
        self->flashing_ = false;
        self->update();
    });
}

// An alpha set while the button is held lasts until the release, which returns to the alpha saved
// at the press.
void PlayButton::setAlpha(double alpha) {
    dimming_.alpha = alpha;
    update();
}

void PlayButton::highlight(bool on) {
    dimming_.highlight(on);
    update();
}

QSize PlayButton::sizeHint() const {
    const int side = static_cast<int>(Plate::chipH());
    return {side, side};
}

void PlayButton::paint(QPainter& p, const QRectF& bounds, const QColor& tint, bool flashing, double alpha) {
    p.save();
    // Multiplied, so an opacity already set on the caller's painter still counts.
    p.setOpacity(p.opacity() * alpha);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on whole pixels inside the bounds.
    const QRectF r = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    if (flashing) p.fillRect(r, tint);
    p.setPen(QPen(tint, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    const double x = bounds.left(), y = bounds.top(), w = bounds.width(), h = bounds.height();
    QPainterPath triangle;
    // In a 20 × 20 button the corners are (8, 5.4), (8, 14.6) and (14.8, 10).
    triangle.moveTo(x + 0.4 * w, y + 0.27 * h);
    triangle.lineTo(x + 0.4 * w, y + 0.73 * h);
    triangle.lineTo(x + 0.74 * w, y + 0.5 * h);
    triangle.closeSubpath();
    p.fillPath(triangle, flashing ? Plate::ground() : tint);
    p.restore();
}

void PlayButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), tint_, flashing_, dimming_.alpha);
}
