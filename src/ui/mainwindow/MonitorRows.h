#pragma once
// The Monitor part of the application object: the row store that is the
// one way every part of the program reports to the operator, the Monitor
// tab that shows it, and the flash marks of fired cues. Main thread.
#include "model/Trigger.h"
#include "model/Uuid.h"
#include "platform/Clock.h"
#include "services/AppServices.h"
#include "ui/mainwindow/FireFlash.h"
#include "ui/mainwindow/MonRow.h"
#include "ui/plate/DisplayPace.h"

#include <QMetaObject>
#include <QPointer>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class GPIOStripView;
class ModbusClient;
class PlateButton;
class PlateField;
class LastFieldLabel;
class QMenu;
class QPoint;
class QTableView;
class QTimer;
class QWidget;
class RecallGridView;

class MonitorRows : public virtual AppServices {
public:
    MonitorRows();
    ~MonitorRows() override;

    // One line of the last-message pane. The text is kept here and shown by
    // the line's label while the Monitor tab is built.
    struct LastField {
        LastField() = default;
        // The line's view, its caption and a label reading "—".
        explicit LastField(const QString& caption);
        std::string label;
        platform::MonoTime flashAt = platform::distantPastMono();  // the past: not flashing
        QPointer<QWidget> view;
        QPointer<LastFieldLabel> labelView;
        bool unshown = false;  // the label holds a text its view does not show yet
        // Keeps the text; the view shows it at the pane's pace.
        void show(std::string text);
    };
    // The pane's lines, and the fire flash, repaint at most about 30 times
    // a second however fast messages come: a change within a frame of the
    // last showing waits for the flash clock's next tick.
    DisplayPace panePace;
    DisplayPace flashPace;
    // Every line whose text changed shows it now.
    void showPaneLabels();
    void paneChanged(platform::MonoTime now);
    // Every kept row, oldest first; trimmed at the front (deques, so a trim
    // moves none of the rows that stay).
    std::deque<MonRow> rows;
    static constexpr std::size_t maxRows = 2000;
    long long msgCount = 0;
    // The kept rows that pass the filter, oldest first. Rows only join at
    // the end and leave at the front, except when refilled as a whole
    // (refillVisibleRows).
    std::deque<MonRow> visibleRows;
    // What the table shows: the visible rows as of the last reload, newest
    // first when newestOnTop. A reload after rows joined or were trimmed
    // moves only those rows into and out of the table, so the table keeps
    // the rest, their layout and the operator's selection.
    std::deque<MonRow> displayedRows;
    // The visible rows made again from every kept row; the next reload
    // shows them whole.
    void refillVisibleRows();
    std::string filterText;
    std::set<std::string> activeProtos;
    bool mappedOnly = false;
    bool logPaused = false;
    int heldRows = 0;
    std::map<std::string, LastField> lastFields;  // filled when the monitor view is built
    bool monitorFlushPending = false;
    bool newestOnTop = false;
    platform::MonoTime lastUserScroll = platform::distantPastMono();
    // The clock of the operator's scrolling and of the follow rule; tests
    // move it on.
    std::function<platform::MonoTime()> monitorClock = platform::monoNow;

    void addRow(const std::string& source, const std::string& proto, const std::string& message,
                const std::string& triggered = {}, const std::optional<Trigger>& suggested = std::nullopt) override;
    void showLastMessage(const std::string& field, const std::string& beaconText, const std::string& label) override;
    bool rowPasses(const MonRow& row) const;
    // The table shows the visible rows now, unless held (force shows them
    // anyway).
    void reloadMonitor(bool force);
    void scheduleMonitorFlush();
    // Whether the table follows its newest edge now: not while held, and
    // not for 12 s after the operator scrolled away from that edge.
    bool shouldAutoScroll() const;
    void scrollToNewestEdge();

    // ---- The fire flash: the marks of fired cues (when each began to fade,
    // and the sweeps of fired lists that wait: start, seconds) and the one
    // 0.1 s clock that fades the cue rows, the recall tiles and the pane's
    // lines. The clock runs only while something sweeps or fades.
    FireFlash::Fired firedAt;
    FireFlash::Sweeps sweep;
    std::unique_ptr<QTimer> flashTimer;
    void markFired(const Uuid& id, std::int64_t sweepMs) override;
    void startFlashClock();
    // One step of every flash as of `now`; the clock passes the time.
    void tickFlash();
    void tickFlash(platform::MonoTime now);
    // Every tile's level from the marks as they are now, once: for the
    // Recall tab coming back on screen, whose tiles no tick touched while
    // it was hidden.
    void refreshRecallFlash();
    // The recall grid while the Recall tab is on screen, else none; the
    // window answers.
    virtual RecallGridView* recallGridShown() = 0;
    // The cue table's rows as of `now`, last in every tick; the cue table
    // answers.
    virtual void flashCueRows(platform::MonoTime now) = 0;

    // ---- The Monitor tab (MonitorView.cpp), made again at every window
    // build; none before the first. The table is its own scroll view.
    void buildMonitorView();
    QPointer<QWidget> monitorView;
    QPointer<QTableView> monitorTable;
    QPointer<PlateField> filterField;
    std::vector<QPointer<PlateButton>> protoChips;
    QPointer<PlateButton> mappedChip;
    // Made here, placed in the window's header by the window.
    QPointer<PlateButton> holdButton, nowButton, clearLogButton, newestButton, universeBtn;
    // The "Universe…" button's command: one more live view of a received
    // universe; the Universe windows' part answers.
    virtual void showUniverseWindow() = 0;
    QPointer<QWidget> lastMsgPane;
    QPointer<PlateField> noteField;
    QMetaObject::Connection scrollObserver;  // the operator's scrolling of the table
    QPointer<GPIOStripView> gpioStrip;
    // The note field's placeholder for the table's selection.
    void monitorSelectionChanged();

    // ---- The filter's controls (MonitorFilterControls.cpp). The chips never
    // flip themselves: these handlers set them, then filter.
    void protoChipTapped(PlateButton* chip);
    void allProtosTapped();
    void rxTxTapped();
    void mappedTapped();
    void clearFilter();
    void findEdited(const QString& text);  // the operator's typing, never a set text
    // Takes the controls' states, refilters every kept row and reloads.
    void applyFilter();

    // ---- Hold, the newest edge and clearing (MonitorHold.cpp)
    void toggleHold();
    void jumpToNow();
    void toggleNewestEdge();
    void clearMonitorRows();

    // ---- Notes and the row menu (MonitorNotes.cpp)
    void postNote();
    // The row under the mouse when the table's menu last opened.
    std::optional<MonRow> menuRow;
    QPointer<QMenu> monitorMenu;
    // Notes the row at a point of the table's viewport and enables the
    // menu's item for a row that suggests a trigger.
    void menuNeedsUpdate(const QPoint& at);
    // The menu item's command, given by the window that makes cues; while
    // none is given the item stays greyed.
    std::function<void()> makeCueFromRow;

    // ---- The GPIO strip (MonitorGPIOStrip.cpp)
    QPointer<QTimer> gpioStripTimer;  // 0.1 s, only while the strip shows a box
    void refreshGPIOStrip();

private:
    // Where the visible and the displayed rows stand in the run of every
    // row that ever became visible since the last refill: the number of the
    // first visible row, and of the first and one past the last displayed.
    // A refill starts a new run.
    std::uint64_t visibleFirst_ = 0;
    std::uint64_t visibleRun_ = 0;
    std::uint64_t shownFirst_ = 0, shownEnd_ = 0, shownRun_ = 0;
    bool shownNewestOnTop_ = false;
    // The table shows the visible rows whole, the selected row kept by its
    // identity.
    void reloadWhole();
    // Only the rows trimmed since the last reload leave the table and only
    // those that joined come in; false when the table's rows are not a run
    // of the visible ones (then nothing is changed).
    bool reloadChanged();
};
