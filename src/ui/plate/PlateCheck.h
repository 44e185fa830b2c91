#pragma once
// The on/off chip: a PlateButton that always looks like a normal toggle. A
// left press released inside it flips it and then, one event-loop turn
// later, sends its action (clicked, with the new state), so the receiver
// sees the new state and the modifier keys of that press (Ctrl tells a
// Ctrl-click from a plain click). A press released outside changes nothing.
// It can title itself "ON"/"OFF", draws a small activity dot, and hands a
// right-click to onSecondaryClick.
#include "model/WireReport.h"
#include "ui/plate/PlateButton.h"

#include <functional>

class PlateCheck : public PlateButton {
    Q_OBJECT
public:
    static constexpr double dotSize = 5;
    static constexpr double dotInset = 5;

    explicit PlateCheck(const QString& title, QWidget* parent = nullptr);
    // The same chip: the kind is kept but never changes the look.
    PlateCheck(const QString& title, Kind kind, QWidget* parent = nullptr);

    // Checked when on.
    Qt::CheckState state() const { return toggledOn() ? Qt::Checked : Qt::Unchecked; }
    void setState(Qt::CheckState state);

    WireActivity activity() const { return activity_; }
    void setActivity(WireActivity activity);

    bool autoOnOff() const { return autoOnOff_; }
    void setAutoOnOff(bool on);
    // With autoOnOff, titles the chip "ON" or "OFF" by its state.
    void renderOnOff();

    // Called on a right-click while the chip is enabled; without it the
    // click goes to whatever lies under the chip.
    std::function<void()> onSecondaryClick;
    Qt::KeyboardModifiers lastClickModifiers() const { return lastClickModifiers_; }

    // What a chip shows, for a table that draws its chips itself.
    struct Face {
        QString label;  // drawn upper-cased
        bool on = false;
        double alpha = 1.0;
        WireActivity activity = WireActivity::off;
        std::optional<QColor> stateTint;
    };
    // The chip's look for a face: a normal toggle, on or off.
    static PlateButtonLook lookOf(const Face& face);
    // A chip's drawing into a rectangle, as the widget draws itself.
    static void paint(QPainter& painter, const QRectF& bounds, const Face& face);
    // The activity dot over a chip: nothing while the activity is off.
    static void paintDot(QPainter& painter, const QRectF& bounds, WireActivity activity,
                         std::optional<QColor> stateTint, double alpha);

protected:
    Kind lookKind() const override { return Kind::normal; }

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void flipByHand();

    WireActivity activity_ = WireActivity::off;
    bool autoOnOff_ = false;
    bool tracking_ = false;  // a press is under way
    Qt::KeyboardModifiers lastClickModifiers_;
};
