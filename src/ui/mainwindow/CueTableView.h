#pragma once
// The cue table's view. Qt has no row views: each row's background (the
// fire flash and the rail of a row inside a section) is painted from state
// before the cells, and rows the table says cannot be selected are never
// selected by a click or a key. The controls its delegate draws in the cells
// (switches, test buttons) take their presses first: a click on one neither
// selects nor folds its row. A double-click on a row that acts on a single
// click (a header folds) acts once.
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
    std::function<bool(int row)> actsOnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Whether a control drawn in the cell under the pointer took the event.
    bool controlTakes(QMouseEvent* event);

    mutable FlashRowView scratch_;
};
