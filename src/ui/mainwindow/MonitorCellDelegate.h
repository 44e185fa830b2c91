#pragma once
// Draws the Monitor table's cells: one line of mono text each, in the ink the
// row's protocol gives it.
#include "ui/mainwindow/MonRow.h"

#include <QStyledItemDelegate>

#include <functional>
#include <string>
#include <vector>

class MonitorCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The row a table row shows, or nullptr when the list has shrunk.
    using RowAt = std::function<const MonRow*(int row)>;
    MonitorCellDelegate(RowAt rowAt, QStringList columnIDs, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A message cut at its column shows whole as its tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    RowAt rowAt_;
    std::vector<std::string> ids_;  // asked for at every cell drawn
};
