#pragma once
// What the main window's two tables of rows (the Monitor's, the cue table's)
// share past the plate's ruled table: one row selected at a time and never
// edited, scrolled by the pixel with the bar always there, one line to a
// cell, the plate's selection kept bright; a header in faint capitals whose
// columns start at their own widths, the last taking what is left.
#include <QStringList>

#include <cstddef>
#include <vector>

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

// The header's capitals and the columns' widths (before the text-scale
// rule), in order.
void dressHeader(PlateHeaderView* header, const std::vector<double>& widths);
template <class Column, std::size_t N>
void dressHeader(PlateHeaderView* header, const Column (&columns)[N]) {
    std::vector<double> widths;
    for (const auto& c : columns) widths.push_back(c.width);
    dressHeader(header, widths);
}

}  // namespace RowTableLook
