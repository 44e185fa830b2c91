#pragma once
// A scroll area inside another: at its top and bottom limits, and when all
// of its content fits, it leaves the wheel to the scroll area around it.
#include <QScrollArea>

class NestedScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit NestedScrollView(QWidget* parent = nullptr) : QScrollArea(parent) {}

    // Whether a wheel movement goes to the enclosing scroller: when the
    // content fits, or when it moves up (deltaY > 0) at the top or down
    // (deltaY < 0) at the bottom.
    static bool passesUp(double deltaY, bool atTop, bool atBottom, bool contentFits);

protected:
    void wheelEvent(QWheelEvent* event) override;
};
