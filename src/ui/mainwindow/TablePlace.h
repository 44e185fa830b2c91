#pragma once
// Where the operator left a table of rows: the row at its top edge and the
// selected row. The Monitor and the cue table keep theirs over a rebuild of
// the window; these move a new table there once it is laid out.
#include "model/Uuid.h"
#include "ui/mainwindow/CueDisplayRows.h"

#include <optional>

class CueRows;
class MonitorRows;
class QTableView;

namespace TablePlace {

// The row at the top edge of the table's viewport, or -1 for none.
int topRow(const QTableView* table);
// Scrolls the table so that `row` is at its top edge, or as near as the
// rows below it allow.
void putAtTop(QTableView* table, int row);
// The first selected row, or -1 for none.
int selectedRow(const QTableView* table);
// Selects the whole row and makes it current, without scrolling to it.
void selectQuietly(QTableView* table, int row);

// The Monitor's: the selected row, the row at the top edge, by identity,
// and whether the table stood at its newest edge (then it goes back there,
// to follow the rows that come).
struct Monitor {
    std::optional<Uuid> selected;
    std::optional<Uuid> top;
    bool atNewestEdge = true;
};
Monitor monitorPlace(const MonitorRows& monitor);
void showMonitorPlace(MonitorRows& monitor, const Monitor& place);

// The cue table's: the selected row and the row at the top edge by what
// they stand for, and how far below the top edge that row was (a group's
// header row stands for nothing that moves with it).
struct Cues {
    std::optional<CueDisplayRows::RowKey> selected;
    std::optional<CueDisplayRows::RowKey> top;
    int belowTop = 0;
};
Cues cuePlace(const CueRows& cues);
void showCuePlace(CueRows& cues, const Cues& place);

}  // namespace TablePlace
