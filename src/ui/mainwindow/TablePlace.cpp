// Where the operator left the Monitor's and the cue table's rows, taken
// from one table and given to the next: a rebuild of the window (a new look,
// a text scale, an alias added) makes new tables, and the operator's place
// in them must not move.
#include "ui/mainwindow/TablePlace.h"

#include "ui/mainwindow/CueRows.h"
#include "ui/mainwindow/MonitorRows.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <deque>
#include <vector>

namespace TablePlace {

int topRow(const QTableView* table) { return table ? table->rowAt(0) : -1; }

void putAtTop(QTableView* table, int row) {
    if (!table || row < 0 || row >= table->model()->rowCount()) return;
    // The scroll range as the rows and the viewport are now: a table just
    // made or reloaded has its layout still pending.
    table->doItemsLayout();
    // The table scrolls by pixels: a row's position is the value that puts
    // it at the top.
    table->verticalScrollBar()->setValue(table->verticalHeader()->sectionPosition(row));
}

int selectedRow(const QTableView* table) {
    if (!table || !table->selectionModel()) return -1;
    const auto rows = table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void selectQuietly(QTableView* table, int row) {
    if (!table || !table->selectionModel() || row < 0 || row >= table->model()->rowCount()) return;
    const QModelIndex at = table->model()->index(row, 0);
    const bool autoScroll = table->hasAutoScroll();
    table->setAutoScroll(false);
    table->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    table->setAutoScroll(autoScroll);
    table->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace TablePlace

namespace {

// The row of the displayed rows with that identity, newest first (a
// selection is most often among the newest).
int monitorRowOf(const std::deque<MonRow>& rows, const Uuid& uid) {
    for (std::size_t i = rows.size(); i-- > 0;)
        if (rows[i].uid == uid) return int(i);
    return -1;
}

const std::vector<CameraLink>& linksOf(const CueRows& cues) {
    static const std::vector<CameraLink> none;
    return cues.doc.settings.cameraLinks ? *cues.doc.settings.cameraLinks : none;
}

}  // namespace

namespace TablePlace {

Monitor monitorPlace(const MonitorRows& monitor) {
    Monitor place;
    QTableView* table = monitor.monitorTable;
    if (!table) return place;
    const auto& rows = monitor.displayedRows;
    const auto at = [&rows](int row) -> std::optional<Uuid> {
        if (row < 0 || std::size_t(row) >= rows.size()) return std::nullopt;
        return rows[std::size_t(row)].uid;
    };
    place.selected = at(selectedRow(table));
    place.top = at(topRow(table));
    const QScrollBar* bar = table->verticalScrollBar();
    place.atNewestEdge = monitor.newestOnTop ? bar->value() <= bar->minimum() : bar->value() >= bar->maximum();
    return place;
}

void showMonitorPlace(MonitorRows& monitor, const Monitor& place) {
    QTableView* table = monitor.monitorTable;
    if (!table) return;
    if (place.selected) selectQuietly(table, monitorRowOf(monitor.displayedRows, *place.selected));
    const int top = place.top ? monitorRowOf(monitor.displayedRows, *place.top) : -1;
    // A row trimmed away meanwhile leaves the table at the newest edge.
    if (place.atNewestEdge || top < 0) {
        table->doItemsLayout();
        monitor.scrollToNewestEdge();
    } else {
        putAtTop(table, top);
    }
}

Cues cuePlace(const CueRows& cues) {
    Cues place;
    QTableView* table = cues.cuesTable;
    if (!table) return place;
    const auto& rows = cues.cueDisplayRows;
    const auto& entries = cues.doc.entries;
    place.selected = CueDisplayRows::rowKey(rows, selectedRow(table), entries, linksOf(cues));
    const int top = topRow(table);
    for (int row = top; row >= 0 && std::size_t(row) < rows.size(); ++row)
        if (auto key = CueDisplayRows::rowKey(rows, row, entries, linksOf(cues))) {
            place.top = key;
            place.belowTop = row - top;
            break;
        }
    return place;
}

void showCuePlace(CueRows& cues, const Cues& place) {
    QTableView* table = cues.cuesTable;
    if (!table) return;
    const auto& rows = cues.cueDisplayRows;
    const auto& entries = cues.doc.entries;
    if (place.selected)
        if (const auto row = CueDisplayRows::rowOf(rows, *place.selected, entries, linksOf(cues)))
            selectQuietly(table, *row);
    if (place.top)
        if (const auto row = CueDisplayRows::rowOf(rows, *place.top, entries, linksOf(cues)))
            putAtTop(table, std::max(0, *row - place.belowTop));
}

}  // namespace TablePlace
