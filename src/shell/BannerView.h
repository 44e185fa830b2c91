#pragma once
// The ground of the one-line banner: the cell colour inside a one-point
// frame whose colour says how urgent the banner's problem is.
#include "ui/plate/Plate.h"

#include <QColor>
#include <QPainter>
#include <QWidget>

class BannerView : public QWidget {
    Q_OBJECT
public:
    explicit BannerView(QWidget* parent = nullptr) : QWidget(parent) {}

    QColor borderColor() const { return border_; }
    // The banner is refreshed every second: an unchanged colour paints nothing.
    void setBorderColor(const QColor& color) {
        if (color == border_) return;
        border_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Plate::cell());
        p.setPen(QPen(border_, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    QColor border_ = Plate::frameLine();
};
