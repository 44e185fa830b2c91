#pragma once
// The cue table's part of the application object: the display rows the
// table shows, the sections the operator folded, switching a whole group on
// and off, the Cues tab with its table, and the commands that add, remove,
// duplicate and edit cues. It builds on the DMX input, whose levels the
// level chips show, and on the cue engine, whose router holds off the cues
// of a switched-off group. Main thread.
#include "engine/DMXInput.h"
#include "ui/mainwindow/CueCells.h"
#include "ui/mainwindow/CueDisplayRows.h"
#include "ui/mainwindow/MonRow.h"
#include "ui/mainwindow/RecallPick.h"

#include <QPointer>

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class ElidingLabel;
class PlateButton;
class PlateCheck;
class QTableView;
class QWidget;

class CueRows : public virtual DMXInput {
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

    // After every change that can alter the table's rows.
    void reloadCues();
    // Whether the show has not switched the group off.
    bool groupEnabled(const std::string& group) const;
    // Switches a group: saved with the show, and the router's range state of
    // its cues starts again either way.
    void setGroup(const std::string& group, bool enabled);
    static std::string groupName(const CueEntry& entry);
    static std::string cameraGroupKey(const std::string& camera);

    // ---- The Cues tab (CueView.cpp), made again at every window build.
    void buildCuesView();
    QPointer<QWidget> cuesView;
    QPointer<PlateButton> testModeButton;
    QPointer<QWidget> testLogScroll;  // the test log (a QPlainTextEdit); shown in Test Mode
    QPointer<QWidget> cuePickBanner;
    QPointer<ElidingLabel> cuePickLabel;
    bool testMode = false;
    // The camera link whose manual slider the operator holds down.
    std::optional<Uuid> draggingOverride;
    // The camera whose DMX link sheet was asked for.
    std::optional<std::string> linkSheetCamera;
    std::optional<RecallPick> pendingRecallPick;

    // ---- Clicks and switches (CueTableActions.cpp). Each finds its row in
    // cueDisplayRows and does nothing for a row of another kind.
    // A click in the table, with the clicked column's identifier.
    void cuesTableClicked(int row, const std::string& column);
    void toggleGroupEnabled(PlateCheck* sender);
    void toggleEntryEnabled(PlateCheck* sender);
    std::string triggerListText(const Trigger& trigger) const;
    std::optional<std::size_t> entryIndex(int cueRow) const;
    // A pending recall pick takes a cue row; false when it does not.
    bool finishRecallPick(int cueRow);

    // ---- Commands (CueCommands.cpp)
    void addEntry();
    void removeEntry();
    void duplicateEntry();
    // The double-clicked row, else the selected one.
    void editSelected(std::optional<int> clickedRow = std::nullopt);
    void createCueFromRow(const std::optional<MonRow>& menuRow);
    // Opens the cue editor; until it is built the request is only noted.
    struct EditorRequest {
        CueEntry entry;
        bool isNew;
    };
    std::vector<EditorRequest> editorRequests;
    void presentEditor(const CueEntry& entry, bool isNew);
    // The confirmation sheet on the main window, and the Cues tab brought
    // forward: the window's (the shell answers).
    virtual void houseSheet(const std::string& caption, const std::string& message,
                            const std::optional<std::string>& note, const std::optional<std::string>& confirmTitle,
                            std::function<void()> action) = 0;
    virtual void showCuesTab() = 0;

    // ---- Row painting. How brightly a row flashes now (0: not at all),
    // answered by the fire flash.
    double cueRowFlash(std::size_t displayRow) const;
    // The test buttons of a cue row in Test Mode.
    void testRow(int row);
    void testRowExit(int row);

    // What one cell of the cue table shows.
    CueCells::Cell cueCell(int row, const std::string& column) const;
    // A camera header's state words: "" when its camera answers.
    std::string cameraSuffix(const std::string& camera) const;

private:
    int selectedCueRow() const;
    // The table's switches, test buttons and override sliders, laid over
    // their cells after every reload, and the spacers' heights.
    void placeCueWidgets();
};
