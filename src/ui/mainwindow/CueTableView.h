#pragma once
// The cue table's view. Qt has no row views: each row's background (the
// fire flash and the rail of a row inside a section) is painted from state
// before the cells, and rows the table says cannot be selected are never
// selected by a click or a key.
#include "ui/plate/FlashRowView.h"

#include <QTableView>

#include <functional>

class CueTableView : public QTableView {
    Q_OBJECT
public:
    explicit CueTableView(QWidget* parent = nullptr);

    // Dresses the background of one row: its rail and its flash.
    std::function<void(int row, FlashRowView& view)> dressRow;
    std::function<bool(int row)> canSelect;

protected:
    void paintEvent(QPaintEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    mutable FlashRowView scratch_;
};
