#pragma once
// The small square play button: an outline and a triangle in its tint,
// lit for a moment by flash(). Its action is QAbstractButton::clicked.
#include "ui/plate/PressDimming.h"

#include <QAbstractButton>
#include <QColor>
#include <QRectF>

class QPainter;

class PlayButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int flashMs = 180;

    explicit PlayButton(QWidget* parent = nullptr);

    // The plate's ok colour of the mode in force when the button was made,
    // unless set.
    QColor tint() const { return tint_; }
    void setTint(const QColor& tint);

    // Lit for 0.18 s. The end of an earlier flash also ends a later one.
    void flash();
    bool flashing() const { return flashing_; }

    double alpha() const { return dimming_.alpha; }
    void setAlpha(double alpha);
    double restingAlpha() const { return dimming_.restingAlpha; }
    bool pressed() const { return dimming_.pressed; }
    void highlight(bool on);

    QSize sizeHint() const override;

    // The button's drawing into a rectangle, as the widget draws itself:
    // for a table that draws its play buttons itself.
    static void paint(QPainter& painter, const QRectF& bounds, const QColor& tint, bool flashing, double alpha);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor tint_;
    bool flashing_ = false;
    PressDimming dimming_;
};
