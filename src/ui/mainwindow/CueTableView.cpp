#include "ui/mainwindow/CueTableView.h"

#include <QPaintEvent>
#include <QPainter>

CueTableView::CueTableView(QWidget* parent) : QTableView(parent) {}

void CueTableView::paintEvent(QPaintEvent* event) {
    if (dressRow) {
        QPainter p(viewport());
        FlashRowView::paintRows(p, *this, event->rect(), [this](int row) -> const FlashRowView* {
            scratch_ = FlashRowView{};
            dressRow(row, scratch_);
            return &scratch_;
        });
    }
    QTableView::paintEvent(event);
}

QItemSelectionModel::SelectionFlags CueTableView::selectionCommand(const QModelIndex& index,
                                                                   const QEvent* event) const {
    if (index.isValid() && canSelect && !canSelect(index.row())) return QItemSelectionModel::NoUpdate;
    return QTableView::selectionCommand(index, event);
}
