#pragma once
// Keeps a table's columns inside its width: at every change of the table's
// width, whenever the table comes on screen, and whenever a column is
// resized (by the operator's drag or by a restored layout), the columns are
// shared out again by ColumnFit. A resized column keeps the width it was
// given while the others make room, and the layout that results is the one
// the columns want from then on, so the operator's drags outlast any later
// change of the window's width.
#include "ui/mainwindow/ColumnFit.h"

#include <QObject>
#include <QPointer>

#include <cstddef>
#include <optional>
#include <vector>

class QHeaderView;
class QTableView;
class QWidget;

class FittedColumns : public QObject {
    Q_OBJECT
public:
    // Sizes the table's columns to what each wants, in logical order, and
    // keeps them fitted for the table's life (the fitter is the table's
    // child).
    static FittedColumns* install(QTableView* table, std::vector<ColumnFit::Column> columns);

    // The columns' present widths become what they want: after a layout
    // was restored.
    void takeWidths();
    // The columns shared out over the table's width now.
    void refit(std::optional<int> held = std::nullopt);
    const std::vector<ColumnFit::Column>& columns() const { return columns_; }
    // Which columns (by logical index) have nothing to show now: they keep
    // their least width and their room goes to the others.
    void setEmpty(const std::vector<bool>& empty);
    // The least width of each column (by logical index) now, and what it
    // keeps until every other has given (none: nothing more than its
    // least): what its texts or its controls cannot give up changed with
    // them.
    void setLeast(const std::vector<int>& least, const std::vector<int>& keep = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FittedColumns(QTableView* table, std::vector<ColumnFit::Column> columns);
    void resized(int logical, int newSize);
    // Whether a column gives its width to the others now.
    bool yields(std::size_t column) const;

    // Not the table itself: its parts outlive its own destructor, and the
    // viewport still sends events from its own.
    QPointer<QHeaderView> header_;
    QPointer<QWidget> viewport_;
    std::vector<ColumnFit::Column> columns_;
    bool fitting_ = false;
};
