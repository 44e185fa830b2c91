#pragma once
// The manual-override cell of a camera link: an "M" chip that takes the
// link by hand and a 0–255 slider for its level. The cell only reports; its
// owner applies a change and shows the result back through show().
#include "model/Uuid.h"

#include <QWidget>

#include <functional>
#include <optional>

class PlateCheck;
class QSlider;

class OverrideCellView : public QWidget {
public:
    explicit OverrideCellView(QWidget* parent = nullptr);

    PlateCheck* chip() const { return chip_; }
    QSlider* slider() const { return slider_; }
    std::optional<Uuid> linkID() const { return linkID_; }
    bool dragging() const { return dragging_; }

    // Every level the operator sets, while the link is taken by hand.
    std::function<void(const Uuid& link, int level)> onLevel;
    // The chip was flipped (it already shows its new state).
    std::function<void(const Uuid& link)> onTake;
    // The link whose slider is held down; nothing once it is let go.
    std::function<void(const std::optional<Uuid>& link)> onDragChanged;

    // Shows one link's state. While taken by hand and held by the operator
    // the slider keeps its place, so a refresh does not pull the knob from
    // under the hand.
    void show(const Uuid& id, int level, bool manual);
    using QWidget::show;

private:
    void level();

    PlateCheck* chip_;
    QSlider* slider_;
    std::optional<Uuid> linkID_;
    bool dragging_ = false;
};
