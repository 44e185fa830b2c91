#pragma once
// The cue table's part of the application object: the display rows the
// table shows, the sections the operator folded, switching a whole group on
// and off, the Cues tab with its table, the commands that add, remove,
// duplicate and edit cues; the rows' fire flash, Test Mode and the clock of
// the live camera rows. It builds on the DMX input, whose levels the level
// chips show, on the cue engine, whose router holds off the cues of a
// switched-off group, and on the Monitor part, which keeps the flash marks
// and the rows test firings write. Main thread.
#include "orchestration/DeviceOrchestration.h"
#include "model/ActionDSL.h"
#include "ui/mainwindow/CueCells.h"
#include "ui/mainwindow/CueDisplayRows.h"
#include "ui/mainwindow/FireFlash.h"
#include "ui/mainwindow/MonRow.h"
#include "ui/mainwindow/MonitorRows.h"
#include "ui/mainwindow/RecallPick.h"

#include <QPointer>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

class ElidingLabel;
class PlateButton;
class OverrideCellView;
class QPlainTextEdit;
class QTableView;
class QTimer;
class QWidget;

class CueRows : public virtual DeviceOrchestration, public virtual MonitorRows {
public:
    CueRows();
    ~CueRows() override;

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
    void reloadCues() override;
    // The cue table's columns with nothing to show give their width to the
    // others; asked again at every reload.
    void fitCueColumns();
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
    QPointer<QWidget> cuePickBanner;
    QPointer<ElidingLabel> cuePickLabel;
    // The camera whose DMX link sheet was asked for.
    std::optional<std::string> linkSheetCamera;

    // ---- Clicks and switches (CueTableActions.cpp). Each finds its row in
    // cueDisplayRows and does nothing for a row of another kind.
    // A click in the table, with the clicked column's identifier.
    void cuesTableClicked(int row, const std::string& column);
    // A group's switch flipped to `on` on its header row; with Ctrl held,
    // switching on also switches on every cue of the group that is off.
    void toggleGroupEnabled(int row, bool on, bool withCtrl = false);
    // A cue's switch flipped to `on` on its row.
    void toggleEntryEnabled(int row, bool on);
    std::string triggerListText(const Trigger& trigger) const;
    std::optional<std::size_t> entryIndex(int cueRow) const;
    // A pending recall pick takes a cue row; false when it does not (the
    // Recall part answers).
    virtual bool finishRecallPick(int cueRow) = 0;
    // The pick banner's Cancel (the Recall part answers).
    virtual void cancelRecallPickTapped() = 0;
    // Shows, hides and words the pick banner (the Recall part answers).
    virtual void refreshCuePickBanner() = 0;

    // ---- Commands (CueCommands.cpp)
    void addEntry();
    void removeEntry();
    void duplicateEntry();
    // The double-clicked row, else the selected one.
    void editSelected(std::optional<int> clickedRow = std::nullopt);
    void createCueFromRow(const std::optional<MonRow>& menuRow);
    // The camera-link sheet for linkSheetCamera, and the switches of a
    // camera link's row (tag: the link's index in the show) and of a
    // camera's header row (tag: the display row); each saves and applies
    // (the Settings part answers).
    virtual void presentLinkSheet() = 0;
    virtual void toggleCameraLink(int link, bool on) = 0;
    virtual void toggleCameraGroup(int row, bool on) = 0;
    // Opens the cue editor on the entry, a new one or a copy of one of the
    // table's (the editor part answers).
    virtual void presentEditor(const CueEntry& entry, bool isNew) = 0;
    // The confirmation sheet on the main window, and the Cues tab brought
    // forward: the window's (the shell answers).
    virtual void houseSheet(const std::string& caption, const std::string& message,
                            const std::optional<std::string>& note, const std::optional<std::string>& confirmTitle,
                            std::function<void()> action) = 0;
    virtual void showCuesTab() = 0;

    // What one cell of the cue table shows.
    CueCells::Cell cueCell(int row, const std::string& column) const;
    // A camera header's state words: "" when its camera answers.
    std::string cameraSuffix(const std::string& camera) const;

    // ---- The rows' fire flash (CueRowsFlash.cpp): what each display row
    // shows, set by every tick of the flash clock and cleared by every
    // rebuild. A tick works out the rows on screen and repaints those that
    // changed; a row painted outside them (scrolled into view since) is
    // worked out alone, as at that tick.
    std::vector<FireFlash::RowFlash> cueFlashes;  // from display row cueFlashFirst on
    std::size_t cueFlashFirst = 0;
    // The last tick's time; none since the last rebuild (every row dark).
    std::optional<platform::MonoTime> cueFlashTick;
    // The opacity of a row's flash, 0 for none.
    double cueRowFlash(std::size_t displayRow) const;
    // How far a row's sweep has grown (0…1); none: the flash fills the row.
    std::optional<double> cueRowFlashProgress(std::size_t displayRow) const;
    FireFlash::RowFlash cueRowFlashOf(std::size_t displayRow) const;
    void flashCueRows(platform::MonoTime now) override;

    // ---- Test Mode (CueRowsTestMode.cpp): fire a cue or an editor's step
    // by hand. Never saved: every launch starts out of it.
    bool testMode = false;
    QPointer<PlateButton> testModeButton;
    QPointer<PlateButton> editorTestChip;             // the open cue editor's chip
    std::function<void(bool)> editorTestModeChanged;  // the open cue editor hears each switch
    QPointer<QPlainTextEdit> testLogScroll;           // the test log, shown in Test Mode
    std::string testLog;                              // what it shows
    void toggleTestMode();
    void editorToggleTestMode() { toggleTestMode(); }
    void appendTestLog(const std::string& text);
    // The editor's test buttons: the built step or list, or why it failed.
    void runEditorTest(const std::variant<std::vector<Action>, DSLError>& built, const std::string& label);
    // A cue row's two test buttons, given the row (the table lights the
    // button that was clicked).
    void testRow(int row);
    void testRowExit(int row);

    // ---- The live rows' clock (CueRowsCameraClock.cpp): DMX-level cues
    // and camera links redrawn every 0.25 s while the Cues tab shows.
    std::unique_ptr<QTimer> cameraRowTimer;
    std::optional<Uuid> draggingOverride;  // the link whose manual slider the operator holds down
    void updateCameraRowClock();
    void refreshCameraRows();
    // Whether the Cues tab is the one on screen; the window answers.
    virtual bool cuesTabShowing() const = 0;

private:
    // The cues of each group, counted at every rebuild for the headers.
    std::map<std::string, std::size_t, std::less<>> cueGroupSizes;
    void fireTest(int row, bool exit);
    int selectedCueRow() const;
    // The camera links' override sliders, laid over their cells after every
    // reload, and the spacers' heights.
    void placeCueWidgets();
    // A live row's widgets brought up to date in place: a camera link's
    // override slider reads its level again.
    void refreshCueRowWidgets(int row);
    void showOverride(OverrideCellView& cell, const CameraLink& link);
};
