/*
 * Sets a chip of fixed width 40 at the cell's left, centred vertically, with a stretch taking the
 * width left over.
 */
#include "ui/plate/FollowCellView.h"

#include "ui/plate/PlateCheck.h"

#include <QHBoxLayout>

FollowCellView::FollowCellView(const QString& ident, QWidget* parent)
    : QWidget(parent), chip_(new PlateCheck(QString(), this)) {
    chip_->setObjectName(ident);
    chip_->setFixedWidth(40);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 0, 0);
    row->addWidget(chip_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addStretch(1);
}
