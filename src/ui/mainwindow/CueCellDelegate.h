#pragma once
// Draws the cue table's cells that hold no control: text, group and camera
// titles, the rules across header rows and the level chips. Cells with a
// control (switches, test buttons, manual override) are widgets of their own
// laid over the table.
#include "ui/mainwindow/CueCells.h"

#include <QStyledItemDelegate>

#include <functional>

class CueCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using CellAt = std::function<CueCells::Cell(int row, const QString& column)>;
    CueCellDelegate(CellAt cellAt, QStringList columnIDs, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CellAt cellAt_;
    QStringList ids_;
};
