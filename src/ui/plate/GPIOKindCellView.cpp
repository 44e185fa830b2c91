#include "ui/plate/GPIOKindCellView.h"

#include "ui/plate/ElidingLabel.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateLabels.h"

#include <QHBoxLayout>

#include <cmath>
#include <utility>

GPIOKindCellView::GPIOKindCellView(Action action, double width, QWidget* parent)
    : QWidget(parent),
      chip_(new PlateCheck(QString(), this)),
      note_(new ElidingLabel(this)),
      action_(std::move(action)) {
    // The owner's title stays on the chip whatever its state.
    chip_->setObjectName(chipName);
    chip_->setAutoOnOff(false);
    chip_->setFixedWidth(static_cast<int>(std::lround(chipWidth(width))));

    note_->setFont(noteFont());
    QPalette ink = note_->palette();
    ink.setColor(QPalette::WindowText, Plate::inkFaint());
    note_->setPalette(ink);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(static_cast<int>(chipInset), 0, static_cast<int>(noteInset), 0);
    row->setSpacing(static_cast<int>(noteGap));
    row->addWidget(chip_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(note_, 1, Qt::AlignVCenter);

    // The chip sends clicked after the press is over, already showing its
    // new state; the tag is read then, so a cell reused for another row
    // reports the row it shows now.
    connect(chip_, &QAbstractButton::clicked, this, [this](bool on) {
        if (action_) action_(tag_, on);
    });
}

double GPIOKindCellView::chipWidth(double width) { return Plate::colW(width); }

QFont GPIOKindCellView::noteFont() { return Plate::mono(9.5); }

void GPIOKindCellView::setLabel(const QString& title) { chip_->setLabel(title); }

QString GPIOKindCellView::label() const { return chip_->text(); }

bool GPIOKindCellView::on() const { return chip_->toggledOn(); }

void GPIOKindCellView::setOn(bool on) { chip_->setState(on ? Qt::Checked : Qt::Unchecked); }

void GPIOKindCellView::setTip(const QString& tip) { chip_->setToolTip(PlateLabels::plainTip(tip)); }

void GPIOKindCellView::setNote(const QString& text) { note_->setText(text); }

QString GPIOKindCellView::noteText() const { return note_->text(); }
