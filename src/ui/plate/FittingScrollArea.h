#pragma once
// A scroll area that asks for all its contents need, up to the most it is
// allowed: the window around it grows to hold the contents while the screen
// has room, and beyond that the contents scroll inside, so whatever stands
// outside the area (a window's buttons) stays on the screen.
#include <QScrollArea>

class FittingScrollArea : public QScrollArea {
public:
    explicit FittingScrollArea(QWidget* parent = nullptr);

    // The most the area asks for; unbounded until set.
    void setMost(QSize most);
    QSize most() const { return most_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSize asked(QSize contents) const;
    QSize most_{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};
