#include "ui/mainwindow/CueTableView.h"

#include <QAbstractItemDelegate>
#include <QMouseEvent>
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

bool CueTableView::controlTakes(QMouseEvent* event) {
    // Asked also off the cells: a press under way ends wherever it is let go.
    const QModelIndex index = indexAt(event->position().toPoint());
    QAbstractItemDelegate* delegate = index.isValid() ? itemDelegateForIndex(index) : itemDelegate();
    if (!delegate || !model()) return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = index.isValid() ? visualRect(index) : QRect();
    return delegate->editorEvent(event, model(), option, index);
}

void CueTableView::mousePressEvent(QMouseEvent* event) {
    if (!controlTakes(event)) QTableView::mousePressEvent(event);
}

void CueTableView::mouseMoveEvent(QMouseEvent* event) {
    if (!controlTakes(event)) QTableView::mouseMoveEvent(event);
}

void CueTableView::mouseReleaseEvent(QMouseEvent* event) {
    if (!controlTakes(event)) QTableView::mouseReleaseEvent(event);
}

void CueTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (controlTakes(event)) return;
    // The first click has acted already, and the reload it made has let go
    // of the pressed row, so Qt would take this one for a new click: only
    // the double-click itself is said.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && actsOnClick && actsOnClick(index.row())) {
        event->accept();
        Q_EMIT doubleClicked(index);
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}
