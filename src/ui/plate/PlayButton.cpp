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

void PlayButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(dimming_.alpha);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (flashing_) p.fillRect(r, tint_);
    p.setPen(QPen(tint_, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    const double w = width(), h = height();
    QPainterPath triangle;
    triangle.moveTo(0.4 * w, 0.27 * h);
    triangle.lineTo(0.4 * w, 0.73 * h);
    triangle.lineTo(0.74 * w, 0.5 * h);
    triangle.closeSubpath();
    p.fillPath(triangle, flashing_ ? Plate::ground() : tint_);
}
