// The operator's notes in the show log, and the table's row menu.
#include "ui/mainwindow/MonitorRows.h"

#include "ui/mainwindow/TableRows.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateField.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>

namespace {

// Blanks and tabs off both ends; line breaks stay.
std::string trimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

void MonitorRows::postNote() {
    if (!noteField) return;
    std::string note = trimBlanks(noteField->text().toStdString());
    if (note.empty()) note = "\u2014 mark \u2014";
    noteField->clear();

    // Below the selected row, when it is still kept.
    std::optional<Uuid> selected;
    if (monitorTable) {
        const auto picked = monitorTable->selectionModel()->selectedRows();
        if (!picked.isEmpty() && std::size_t(picked.front().row()) < displayedRows.size())
            selected = displayedRows[std::size_t(picked.front().row())].uid;
    }
    auto after = selected ? std::find_if(rows.begin(), rows.end(), [&](const MonRow& r) { return r.uid == *selected; })
                          : rows.end();
    if (after == rows.end()) {
        addRow("operator", "NOTE", note);
        return;
    }
    // An inserted note is written and counted here: it does not go through
    // the row intake, so it is not counted against the row limit and waits
    // for no coalesced reload.
    const std::string afterTime = after->time;
    const MonRow row(Plate::clockRow(platform::wallNow()), "operator", "NOTE", MonitorText::bounded(note));
    rows.insert(after + 1, row);
    log("NOTE   operator (inserted after " + afterTime + ") \u2014 " + MonitorText::escapeControls(row.message));
    ++msgCount;
    // The view stays where the operator is reading.
    lastUserScroll = monitorClock();
    refillVisibleRows();
    reloadMonitor(true);
    if (monitorTable) monitorTable->clearSelection();
    refreshHeader();
}

void MonitorRows::menuNeedsUpdate(const QPoint& at) {
    menuRow.reset();
    if (monitorTable) {
        const QModelIndex index = monitorTable->indexAt(at);
        if (index.isValid() && std::size_t(index.row()) < displayedRows.size())
            menuRow = displayedRows[std::size_t(index.row())];
    }
    if (!monitorMenu || monitorMenu->actions().isEmpty()) return;
    monitorMenu->actions().front()->setEnabled(makeCueFromRow && menuRow && menuRow->suggestedTrigger);
}
