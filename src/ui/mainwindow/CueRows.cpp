#include "ui/mainwindow/CueRows.h"

#include "platform/UserDefaults.h"
#include "ui/mainwindow/FittedColumns.h"
#include "ui/mainwindow/TableRows.h"

#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <string_view>

CueRows::CueRows() {
    if (auto groups = defaults().stringArray("Parlane.collapsedGroups"))
        collapsedGroups.insert(groups->begin(), groups->end());
}

CueRows::~CueRows() {
    // A tab never placed in a window (a test's) goes with the rows it shows.
    if (cuesView && !cuesView->parent()) delete cuesView.data();
}

std::string CueRows::groupName(const CueEntry& entry) { return std::string(entry.groupName()); }

std::string CueRows::cameraGroupKey(const std::string& camera) { return CueDisplayRows::cameraGroupKey(camera); }

void CueRows::reloadCues() {
    static const std::vector<CameraLink> none;
    const auto& links = doc.settings.cameraLinks ? *doc.settings.cameraLinks : none;
    // The selection is the operator's: a reload finds the selected cue,
    // camera or link again wherever it moved, and never scrolls to it.
    std::optional<CueDisplayRows::RowKey> selected;
    if (cuesTable) selected = CueDisplayRows::rowKey(cueDisplayRows, selectedCueRow(), doc.entries, links);
    // Rebuilt before the table hears of it: the table asks by row number.
    cueDisplayRows = CueDisplayRows::build(doc.entries, links, collapsedGroups);
    cueGroupSizes = CueCells::groupSizes(doc.entries);
    // Rows start without a flash; the next tick of a running clock gives
    // them theirs.
    cueFlashes.clear();
    cueFlashFirst = 0;
    cueFlashTick.reset();
    if (cuesTable)
        if (auto* model = qobject_cast<TableRows*>(cuesTable->model())) {
            QScrollBar* bar = cuesTable->verticalScrollBar();
            const int scrolled = bar->value();
            model->reload();
            fitCueColumns();
            placeCueWidgets();
            if (const auto row = selected ? CueDisplayRows::rowOf(cueDisplayRows, *selected, doc.entries, links)
                                          : std::nullopt) {
                const QModelIndex at = model->index(*row, 0);
                // The current row too, for the keys, without the scroll a
                // new current row brings.
                const bool autoScroll = cuesTable->hasAutoScroll();
                cuesTable->setAutoScroll(false);
                cuesTable->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
                cuesTable->setAutoScroll(autoScroll);
                cuesTable->selectionModel()->select(at,
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            }
            bar->setValue(scrolled);
        }
    updateCameraRowClock();
    refreshRecall();
}

void CueRows::fitCueColumns() {
    auto* fitted = cuesTable ? cuesTable->findChild<FittedColumns*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!fitted) return;
    // The test buttons' column stands only in Test Mode: outside it, it
    // holds nothing, has no title to keep, and its room is the texts'.
    bool shownChanged = false;
    for (int c = 0; c < int(std::size(CueCells::columns)); ++c)
        if (std::string_view(CueCells::columns[c].id) == "test" && cuesTable->isColumnHidden(c) == testMode) {
            cuesTable->setColumnHidden(c, !testMode);
            shownChanged = true;
        }
    std::vector<bool> empty;
    const int rows = int(cueDisplayRows.size());
    for (const auto& column : CueCells::columns) {
        bool none = true;
        for (int r = 0; r < rows && none; ++r) none = !CueCells::shows(cueCell(r, column.id));
        empty.push_back(none);
    }
    fitted->setEmpty(empty);
    if (shownChanged) fitted->refit();
}

bool CueRows::groupEnabled(const std::string& group) const {
    const auto& off = doc.disabledGroups;
    return !off || std::find(off->begin(), off->end(), group) == off->end();
}

void CueRows::setGroup(const std::string& group, bool enabled) {
    std::set<std::string> off;
    if (doc.disabledGroups) off.insert(doc.disabledGroups->begin(), doc.disabledGroups->end());
    if (enabled) off.erase(group);
    else off.insert(group);
    if (off.empty()) doc.disabledGroups.reset();
    else doc.disabledGroups = std::vector<std::string>(off.begin(), off.end());

    for (const auto& entry : doc.entries)
        if (entry.groupName() == group) router.resetEdgeState(entry.id);
    persist();
    reloadCues();
    addRow("\u2014", "system",
           "group '" + group + "' " + (enabled ? "enabled" : "DISABLED \u2014 its cues will not fire"));
}
