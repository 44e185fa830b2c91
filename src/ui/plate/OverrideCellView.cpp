/*
 * Wires a chip and a slider to three optional callbacks and displays the state handed to show().
 * Nothing is reported until show() has given the cell a link. Slider signals pass through level(),
 * while dragging_ tells show() whether the knob may be moved.
 */
#include "ui/plate/OverrideCellView.h"

#include "ui/plate/PlateCheck.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QSlider>

OverrideCellView::OverrideCellView(QWidget* parent)
    : QWidget(parent), chip_(new PlateCheck("M", this)), slider_(new QSlider(Qt::Horizontal, this)) {
    chip_->setToolTip(QString::fromUtf8("take this link by hand — the desk is ignored until you give it back"));
    chip_->setFixedWidth(26);
    slider_->setRange(0, 255);
    slider_->setTracking(true);
    slider_->setToolTip(QString::fromUtf8(
        "this link's level by hand, 0–255. While M is on, the desk is ignored; while it is off, this follows the "
        "desk"));
    slider_->setGraphicsEffect(new QGraphicsOpacityEffect(slider_));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 4, 0);
    row->setSpacing(6);
    row->addWidget(chip_, 0, Qt::AlignVCenter);
    row->addWidget(slider_, 1, Qt::AlignVCenter);

    connect(chip_, &QAbstractButton::clicked, this, [this] {
        if (linkID_ && onTake) onTake(*linkID_);
    });
    // The operator's own moves only: show() sets the value without them.
    connect(slider_, &QSlider::sliderPressed, this, [this] {
        if (!linkID_) return;
        // Set before the callbacks run, so a show() called from inside them already leaves a held
        // knob alone.
        dragging_ = true;
        if (onDragChanged) onDragChanged(linkID_);
        level();
    });
    connect(slider_, &QSlider::actionTriggered, this, [this] { level(); });
    connect(slider_, &QSlider::sliderReleased, this, [this] {
        if (!linkID_) return;
        // The final level goes out while dragging_ is still set; only then is the drag reported as
        // over.
        level();
        dragging_ = false;
        if (onDragChanged) onDragChanged(std::nullopt);
    });
}

void OverrideCellView::level() {
    // The position the operator's action put the knob at (the value follows
    // it only after this signal).
    if (linkID_ && onLevel) onLevel(*linkID_, slider_->sliderPosition());
}

void OverrideCellView::show(const Uuid& id, int level, bool manual) {
    linkID_ = id;
    chip_->setToggledOn(manual);
    chip_->renderOnOff();
    slider_->setEnabled(manual);
    // The cast relies on the opacity effect installed in the constructor still being the slider's
    // effect.
    static_cast<QGraphicsOpacityEffect*>(slider_->graphicsEffect())->setOpacity(manual ? 1.0 : 0.35);
    // When the link is no longer manual, the slider follows the level even in mid-drag.
    if (!(manual && dragging_)) slider_->setValue(level);
}
