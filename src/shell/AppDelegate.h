#pragma once
// The one application object. It is made of the parts of the subsystems
// (each declared and defined in its own folder and library) and adds the
// shell's own members: start-up, the ticks, quitting, the document and its
// backups, the session log, launch at login, stall reports and the house
// sheet. The main window, its menu and the tray item are the window frame's
// (shell/WindowFrame.h). It answers the calls the parts make of the rest of
// the program (docs/ARCHITECTURE.md draws them).
//
// It can be made in a test without any window: windows are built only by the
// start-up sequence.
#include "engine/DMXInput.h"
#include "engine/MIDIInput.h"
#include "engine/MainThreadWatch.h"
#include "engine/OSCInput.h"
#include "model/ParlaneDocument.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/LoginItem.h"
#include "platform/UserDefaults.h"
#include "shell/HelpWindow.h"
#include "shell/SessionLogs.h"
#include "shell/ShowSaves.h"
#include "shell/SupportReport.h"
#include "shell/WindowFrame.h"
#include "ui/editor/CueEditor.h"
#include "ui/mainwindow/CueRows.h"
#include "ui/mainwindow/MonitorRows.h"
#include "ui/mainwindow/RecallPage.h"

#include <QPointer>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QUrl;
class HouseSheet;

namespace platform {
class SingleInstance;
}  // namespace platform

// The parts are virtual bases: this class alone builds them, in the order
// of this list (each after the parts it builds on), and they go in the
// reverse. WindowFrame reaches the seven others, so the list looks
// redundant, but it sets that order: the inbound parts (OSC, MIDI, DMX)
// are built right after the engine, before the Monitor's rows, the device
// orchestration and every window part, and go after all of them. With
// WindowFrame alone, OSC and MIDI input would come after the Cues tab, the
// Recall page and the editor and go before them. docs/ARCHITECTURE.md
// ("Order of destruction") gives the whole order.
class AppDelegate : public virtual OSCInput,
                    public virtual MIDIInput,
                    public virtual DMXInput,
                    public virtual MonitorRows,
                    // ---- The Cues tab (ui/mainwindow/CueRows.h): cueDisplayRows,
                    // reloadCues, the groups, buildCuesView and the cue commands.
                    public virtual CueRows,
                    // ---- The Recall tab (ui/mainwindow/RecallPage.h): the page,
                    // EDIT, the press, faces and lamps, the button dialog.
                    public virtual RecallPage,
                    // ---- The cue editor (ui/editor/CueEditor.h): the sheet, its
                    // controls, Save and Cancel, inline alias creation.
                    public virtual CueEditor,
                    // ---- The main window's frame (shell/WindowFrame.h): the
                    // window and its tabs, header, banner, menu and tray item.
                    public virtual WindowFrame {
public:
    // Preferences come from the given store, so tests can give it a
    // temporary one.
    explicit AppDelegate(platform::UserDefaults& defaults = platform::UserDefaults::standard());
    ~AppDelegate() override;

    // ---- Application shell
    std::optional<std::filesystem::path> docURL;
    platform::WallTime launchedAtWall;  // names this launch's log files
    bool unsavedWarned = false;
    platform::MonoTime documentRetryUntil = platform::distantPastMono();
    int launchTicks = 0;
    bool backupDirty = false;
    platform::MonoTime lastBackupAt = platform::distantPastMono();
    std::optional<std::string> saveFailure;
    std::optional<std::string> saveFailureFile;
    int instanceLockFD = -1;
    std::optional<std::filesystem::path> documentRetryURL;
    struct LoadProblem {
        std::string message;
        std::string note;
    };
    std::optional<LoadProblem> launchLoadError;  // shown at the end of start-up
    bool fullPriorityActivity = false;
    std::unique_ptr<platform::TimerSource> backupTimer;  // the pending backup

    // Start-up (AppDelegateLaunch.cpp)
    static constexpr std::uint16_t defaultInstanceLockPort = 55057;
    std::uint16_t instanceLockPort = defaultInstanceLockPort;  // 127.0.0.1
    std::string instanceSocketPath;                            // where copies of this user find each other
    std::unique_ptr<platform::SingleInstance> instance;
    bool launched = false;  // start-up has built the window and loaded the show
    void applicationDidFinishLaunching();
    bool anotherInstanceIsRunning();
    bool acquireInstanceLock();
    static bool launchesIntoSetup(std::size_t cues, const std::optional<std::filesystem::path>& file,
                                  const std::optional<std::filesystem::path>& waitingFor);
    void holdFullPriority();
    void reportDanglingAliases();
    // The launch line of the session log; "?" stands for a missing value.
    static std::string upLine(const std::string& version, const std::string& build, std::size_t cues, bool enabled);
    // A modal alert: shows it, waits for the operator and answers the index
    // of the button pressed (-1 when it was closed otherwise).
    int runAlert(const std::string& message, const std::string& informative, const std::vector<std::string>& buttons,
                 bool critical);
    // Nothing shows an alert: the program runs without a display
    // (offscreen). A copy refused at launch then says why on stderr only and
    // quits at once instead of waiting on an answer nobody can give. Set by
    // main from the platform it runs on.
    bool noDisplay = false;
    // The refusal of a second copy: on stderr, and in an alert when there is
    // a display to show it.
    void refuseLaunch(const std::string& informative);

    // The supervision and display ticks (AppDelegateTicks.cpp)
    struct TickIntervals {
        std::chrono::milliseconds supervision{10'000};
        std::chrono::milliseconds display{1'000};
    };
    TickIntervals tickIntervals;
    std::vector<NetInterface> tickIfaces;  // the interfaces the last supervision tick saw
    std::unique_ptr<platform::TimerSource> ifaceCheckTimer;
    std::unique_ptr<platform::TimerSource> activityTimer;
    int modalDepth = 0;     // alerts of our own that are running their loop
    int baseLoopLevel = 0;  // the event-loop depth the ticks run at
    void startTicks();
    void supervisionTick();
    void displayTick();
    // supervise() on every device client, kind by kind: Videohub,
    // HyperDeck, GALAXY, PTZ, HELO, Eos console, GPIO box, camera.
    void superviseDeviceClients();
    // False inside a modal loop, before start-up has built the window and
    // the show, and once quitting has begun.
    bool ticksMayRun() const;
    // A sheet is up on the main window, or a field of it is being typed in.
    bool windowIsBusy() const;

    // Quitting (AppDelegateQuit.cpp)
    enum class TerminateReply { now, cancel };
    bool terminating = false;
    bool quitQuestionOpen = false;
    void terminate() override;          // every quit request: asks while ENABLED
    void terminateOnSignal(int signo);  // SIGTERM, SIGINT: no question
    TerminateReply applicationShouldTerminate();
    void applicationWillTerminate();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }

    // Launch at login (AppDelegateLoginItem.cpp)
    void syncLoginItem(bool remove) override;
    std::string loginItemStatusText() override;
    static std::string loginItemStatusText(platform::LoginItem::Status status, bool launchAtLogin);
    void openLoginItemsSettings() override;

    // The document lifecycle and the house sheet (AppDelegateDocument.cpp, AppDelegateHouseSheet.cpp)
    void loadLastDocument();
    // The launch message of a last document that could not be opened, given
    // the reason as the reader put it.
    static std::string couldNotOpenMessage(const std::string& fileName, std::string why);
    void retryPendingDocument();                    // on every supervision tick
    std::chrono::seconds documentRetryWindow{300};  // how long a document is awaited from launch
    void openDocument(const std::filesystem::path& url);
    void openDoc() override;
    void newDoc() override;
    // File → Save: the show's file holds the document as it is when this
    // returns (written, synced and renamed into place); without a file it
    // is Save As.
    void saveDoc() override;
    void saveDocAs() override;
    void confirmReplacingShow(const std::string& doing, const std::string& confirmTitle, std::function<void()> action);
    // The open and save panels. chooseFile, when set, answers in place of the
    // file dialog (tests); the answer is nothing when the operator cancelled.
    enum class FilePanel { open, save };
    using FileChosen = std::function<void(std::optional<std::filesystem::path>)>;
    std::function<void(FilePanel, FileChosen)> chooseFile;
    bool filePanelUp = false;
    void presentFilePanel(FilePanel kind, FileChosen done);
    // One house sheet at a time: a sheet asked for while another (or a file
    // panel) is up waits, with anything else that must not happen under a
    // sheet, and comes up once the one before has closed.
    QPointer<HouseSheet> confirmSheet;
    std::function<void()> confirmAction;
    std::deque<std::function<void()>> waitingForSheet;
    void houseSheet(const std::string& caption, const std::string& message, const std::optional<std::string>& note,
                    const std::optional<std::string>& confirmTitle, std::function<void()> action) override;
    void confirmCancelTapped();
    void confirmOKTapped();
    bool sheetIsUp() const override;  // a house sheet, a file panel or another sheet on the main window
    void whenNoSheet(std::function<void()> work) override;
    void runWaitingForSheet();

    // Saving after every edit and backups (AppDelegatePersist.cpp, AppDelegateBackups.cpp)
    // Ends every edit: a copy of the document goes to be written on the
    // save queue, the router follows the cue table, and a backup is noted.
    // What the write did is reported on a later turn of the main loop.
    void persist() override;
    // The writes of the show's file, made on first use, on a queue of their
    // own ("parlane.saves"): nothing else runs there, so no backup copy or
    // log pruning ever holds a save back.
    std::unique_ptr<ShowSaves> saves;
    ShowSaves& showSaves();
    platform::DispatchQueue& saveQueue();
    platform::QueuePtr saveWork;
    // Reports the writes done since the last report: a failure as a FAULT
    // row and the banner, the first success after one as "saving again: ".
    void deliverSaveResults();
    void reportSave(const ShowSaves::Result& result);
    // Waits until every save handed to the queue is written and reported:
    // at quit, and before the show is replaced or moved to another file.
    void flushSaves();
    // The router takes the show's cue table, disabled groups and debounce.
    void pushCueTable();
    void noteBackupNeeded();
    // Starts the copy a noted edit owes: on the shared background queue, or
    // here and now (at quit) when synchronously is true.
    void writeBackup(bool synchronously);
    // Waits for every copy already started on the background queue and
    // reports what it did; at quit nothing may end the process before they
    // are on disk.
    void finishBackups();
    // The least time between two backups; tests shorten it.
    std::chrono::milliseconds backupGap{60'000};
    // The shared background queue of utility work (backup copies, the
    // deleting of this launch's oldest log parts), made on first use. The
    // show's saves never wait behind it.
    platform::DispatchQueue& backgroundQueue();
    platform::QueuePtr backgroundWork;
    // Results of background copies on their way to the main queue; taken by
    // whichever comes first, the posted delivery or finishBackups().
    struct BackupOutbox;
    std::shared_ptr<BackupOutbox> backupOutbox;
    void deliverBackupResults();

    // ---- The frame's and the Settings part's questions, answered here.
    std::optional<std::filesystem::path> showFile() const override { return docURL; }
    void showBannerInputs(BannerChoice::Inputs& in) const override;

    // ---- Device browsing (AppDelegateDiscovery.cpp): Bonjour runs while
    // the Settings tab is on screen in a visible window.
    bool shouldBrowseForCameras() const;
    // Starts or stops browsing when the rule's answer changed.
    void updateCameraDiscovery() override;
    // The Settings part's question after the virtual-network switch:
    // browsing stops, then starts again if the rule wants it.
    void restartDeviceBrowsing() override;
    bool settingsWindowBusy() const override { return windowIsBusy(); }
    // ZeroTier network names for the interface list (AppDelegateTicks.cpp):
    // asked at start-up and by the supervision tick until some are known.
    bool zeroTierNamesKnown() const;
    void refreshZeroTierNames();
    // Session log (AppDelegateLogs.cpp)
    int logHandle = -1;
    std::optional<std::filesystem::path> currentLogURL;
    std::optional<std::string> logOpenError;
    std::optional<std::filesystem::path> logDirOverride;
    int logRollIndex = 0;
    long long logBytes = 0;
    long long logRollBytes = 20'000'000;  // a new part past this many counted bytes; tests shrink it
    bool logFaultSaid = false;  // a FAULT row said lines are not written; its end is said once
    bool logLineCut = false;    // the last write stopped inside its line
    // However long a launch runs, it keeps this many of its own parts.
    static constexpr int kLaunchPartsKept = 40;
    SessionLogs::LaunchParts logParts{kLaunchPartsKept};
    bool logRolling = false;  // a roll is saying what it deleted
    std::string logPrunedRow;  // what the launch pruned of older logs, until said
    int logPartsDeleting = 0;  // deletions of this launch's parts on their way
    // Lines stamped but not yet written: a main-loop turn's lines go to the
    // disk in one write at its end (a kill -9 loses at most those).
    std::string logPending;
    bool logFlushQueued = false;

    std::filesystem::path logDirURL() const;
    void setupLog();
    void log(const std::string& text) override;
    // Writes the lines stamped so far, in their order.
    void flushLog();
    std::filesystem::path newLogURL(int part) const;
    SessionLogs::Pruning pruneLogs();
    void reportLogState();
    // Says once that lines are not written (failure: why), and once that they are again.
    void noteLogState(const std::optional<std::string>& failure);
    void beginLogFile(const std::filesystem::path& url);
    // Deletes this launch's parts beyond its budget, away from the main
    // thread, and then says so in the part being written.
    void dropOldLaunchParts();
    void openLogFolder() override;
    void openLogFile() override;
    // Main-thread stall reports (AppDelegateStalls.cpp)
    std::shared_ptr<MainThreadWatch> mainWatch;
    // Set only when PARLANE_HOLD_TRACE_MS is: a finer watch that writes every
    // hold at or above that many ms to stderr, for the flood benchmark.
    std::shared_ptr<MainThreadWatch> holdTrace;
    platform::WallTime lastHeldRow = platform::distantPastWall();
    int heldSinceRow = 0;
    double heldSinceRowLongest = 0;
    void startMainThreadWatch();
    void startHoldTrace();
    void noteMainHeld(double held, platform::WallTime at);

    // ---- The support report (AppDelegateSupport.cpp): the snapshot of the
    // running program, its text, and the file written and shown.
    std::filesystem::path crashReportFolder{"/var/crash"};  // where apport leaves crash reports
    SupportReport::Snapshot supportSnapshot(platform::WallTime now) const;
    std::string supportReport(platform::WallTime now) const;
    void collectSupportReport() override;
    // The desktop folder when it is there, else the home folder.
    static std::filesystem::path supportReportFolder();

    // ---- The recall button dialog counts as a sheet, so that a late
    // document or a rebuild waits for it (AppDelegateHouseSheet.cpp).
    void recallDialogEnded() override;
    void editorSheetEnded() override;
    void heloPasswordDialogEnded() override;
    void linkSheetEnded() override;

    // ---- Help: the quick reference window, the manual, and handing files,
    // folders and addresses to the desktop (AppDelegateHelp.cpp)
    std::unique_ptr<HelpWindow> helpWindow;  // made by the first Quick Reference, dropped by a day/night switch
    // Where the manual is looked for from; none: this program's own folder.
    std::optional<std::filesystem::path> programFolder;
    // Whether the log folder, the log file and the autostart folder are
    // handed to the desktop; none: unless the program is shown offscreen,
    // where no desktop opens anything and nothing is said about it.
    std::optional<bool> desktopOpensFolders;
    void showHelp() override;
    void openManual() override;
    void closeHelpWindow() override;
    std::optional<std::filesystem::path> manualFile() const;
    // Hands the address to the desktop; one that cannot be opened, at once
    // or once the desktop has tried, is a FAULT row.
    void openOnDesktop(const QUrl& url);
    // The same for the program's own folders and files, where there is a desktop.
    void openFolderOrFile(const std::filesystem::path& path);
};
