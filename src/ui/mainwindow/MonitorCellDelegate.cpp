/*
 * Turns a table position into a drawn cell or a tooltip. The row number goes through rowAt_ to a
 * MonRow and the column number through ids_ to a column id, then MonitorCells::cell gives the text
 * and ink for both. Painting and the tooltip share that path, so they agree on the text.
 */
#include "ui/mainwindow/MonitorCellDelegate.h"

#include "ui/mainwindow/MonitorCells.h"
#include "ui/plate/MonoCellView.h"
#include "ui/plate/Plate.h"

#include <QPainter>

MonitorCellDelegate::MonitorCellDelegate(RowAt rowAt, QStringList columnIDs, QObject* parent)
    : QStyledItemDelegate(parent), rowAt_(std::move(rowAt)) {
    for (const QString& id : columnIDs) ids_.push_back(id.toStdString());
}

bool MonitorCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    const MonRow* row = index.isValid() ? rowAt_(index.row()) : nullptr;
    if (row) {
        // The cast makes a negative column a huge number, so it fails the bounds test too. The
        // empty id that results gets the message text from MonitorCells::cell.
        const auto column = std::size_t(index.column()) < ids_.size()
                                ? std::string_view(ids_[std::size_t(index.column())])
                                : std::string_view();
        // When showWholeText returns false, the event goes on to the base class, as it does
        // without a row.
        if (MonoCellView::showWholeText(event, view, option.rect,
                                        QString::fromStdString(MonitorCells::cell(*row, column).text)))
            return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void MonitorCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const MonRow* row = rowAt_(index.row());
    if (!row) return;
    // The selection is already under the cell: the table lays it lightly
    // across the row, and a selected row's inks are ones that read on it.
    const auto column = std::size_t(index.column()) < ids_.size() ? std::string_view(ids_[std::size_t(index.column())])
                                                                  : std::string_view();
    const auto c = MonitorCells::cell(*row, column);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    MonoCellView::draw(*painter, option.rect, QString::fromStdString(c.text), cellInkColor(c.ink, selected), 0);
}
