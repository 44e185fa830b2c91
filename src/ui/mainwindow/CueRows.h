#pragma once
// The cue table's part of the application object: the display rows the
// table shows, the sections the operator folded, and switching a whole
// group on and off. It builds on the cue engine, whose router holds off the
// cues of a switched-off group. Main thread.
#include "engine/CueEngine.h"
#include "ui/mainwindow/CueDisplayRows.h"
#include "ui/mainwindow/RecallPick.h"

#include <QPointer>

#include <optional>
#include <set>
#include <string>
#include <vector>

class QTableView;

class CueRows : public virtual CueEngine {
public:
    CueRows();

    using CueDisplayRow = ::CueDisplayRow;
    // What the cue table shows, rebuilt by reloadCues before the table
    // reloads: cells, clicks and switches find their row here by number.
    std::vector<CueDisplayRow> cueDisplayRows;
    // Folded group names and camera keys; the operator's own, kept in the
    // preferences ("Parlane.collapsedGroups") across shows and launches.
    std::set<std::string> collapsedGroups;
    // The cue table, once the Cues tab is built; its model is a TableRows.
    QPointer<QTableView> cuesTable;
    // A cue the Recall tab waits for the operator to pick on the Cues tab.
    std::optional<RecallPick> pendingRecallPick;

    // After every change that can alter the table's rows.
    void reloadCues();
    // Whether the show has not switched the group off.
    bool groupEnabled(const std::string& group) const;
    // Switches a group: saved with the show, and the router's range state of
    // its cues starts again either way.
    void setGroup(const std::string& group, bool enabled);
    static std::string groupName(const CueEntry& entry);
    static std::string cameraGroupKey(const std::string& camera);
};
