#pragma once
// What the main window's two tables of rows (the Monitor's, the cue table's)
// share past the plate's ruled table: one row selected at a time and never
// edited, scrolled by the pixel with the bar always there, one line to a
// cell, the plate's selection laid lightly under the row and kept when the
// keyboard is elsewhere; a header in faint capitals, and columns that share
// the table's width (the flexible ones take what it gains and give what it
// loses) so none ends outside it.
#include "ui/mainwindow/ColumnFit.h"

#include <QStringList>

#include <cstddef>
#include <vector>

class FittedColumns;
class PlateHeaderView;
class QTableView;

namespace RowTableLook {

// The columns' identifiers, and their titles in capitals for the header.
struct ColumnNames {
    QStringList ids;
    QStringList titles;
};
template <class Column, std::size_t N>
ColumnNames names(const Column (&columns)[N]) {
    ColumnNames out;
    for (const auto& c : columns) {
        out.ids << c.id;
        out.titles << QString(c.title).toUpper();
    }
    return out;
}

// The rows' behaviour and the selection's colours; after the plate's
// ruleTable.
void dressTable(QTableView* table);

// A column's wanted and least widths at the text scale of the moment.
ColumnFit::Column scaledColumn(double width, double minWidth, bool flexible);
template <class Column, std::size_t N>
std::vector<ColumnFit::Column> scaledColumns(const Column (&columns)[N]) {
    std::vector<ColumnFit::Column> out;
    for (const auto& c : columns) out.push_back(scaledColumn(c.width, c.minWidth, c.flexible));
    return out;
}

// The header's capitals, and the columns (in order, at their scaled widths)
// kept inside the table's width from now on.
FittedColumns* dressHeader(PlateHeaderView* header, QTableView* table, std::vector<ColumnFit::Column> columns);

}  // namespace RowTableLook
