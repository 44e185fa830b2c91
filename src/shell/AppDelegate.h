#pragma once
// The one application object. It owns, for the life of the process, the show
// document, this machine's record, the router, every listener, sender and
// device client, the action queue and the windows. The class is declared
// here, grouped by subsystem; each subsystem defines its own members in its
// own folder, in files named after what they hold.
//
// It can be made in a test without any window: windows are built only by the
// start-up sequence.
#include "beacon/HealthBeacon.h"
#include "dmx/DMXSender.h"
#include "engine/MIDIOut.h"
#include "engine/OSCSender.h"
#include "engine/Router.h"
#include "engine/MSCCodec.h"
#include "engine/SysEx7Assembler.h"
#include "engine/MainThreadWatch.h"
#include "engine/EosCueEvent.h"
#include "engine/OSCTCPListener.h"
#include "model/OSCArrivals.h"
#include "dmx/NetInterface.h"
#include "model/MachineConfig.h"
#include "model/LogThrottle.h"
#include "model/MachineConfig.h"
#include "model/OSCArrivals.h"
#include "model/ParlaneDocument.h"
#include "model/RemoteEvent.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Midi.h"
#include "platform/UserDefaults.h"
#include "platform/LoginItem.h"
#include "ui/mainwindow/MonRow.h"

#include <QPointer>

#include <chrono>
#include <deque>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

class VideohubClient;
class HyperDeckClient;
class PTZClient;
class HeloClient;
class GalaxyClient;
class ModbusClient;
class QCheckBox;
class QComboBox;
class QLabel;
class QMainWindow;
class HouseSheet;

namespace platform {
class SingleInstance;
}

class AppDelegate {
public:
    // Preferences come from the given store, so tests can give it a
    // temporary one.
    explicit AppDelegate(platform::UserDefaults& defaults = platform::UserDefaults::standard());
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    platform::UserDefaults& defaults() { return defaults_; }

    // Timers and queued work hold this instead of the object, and do nothing
    // once it has expired (the object is gone).
    std::weak_ptr<void> lifetime() const { return lifetime_; }

    // ---- Application shell
    ParlaneDocument doc;
    std::optional<std::filesystem::path> docURL;
    MachineConfig machine;  // this computer's record, read when the object is made
    std::vector<NetInterface> knownIfaces;
    platform::MonoTime launchedAt;
    platform::WallTime launchedAtWall;  // names this launch's log files
    bool unsavedWarned = false;
    int selectedTab = 0;  // 0 Monitor, 1 Cues, 2 Settings, 3 Recall
    std::optional<std::string> bannerFault;
    bool bannerWarn = false;
    bool faultBlinkOn = false;
    std::optional<std::string> lastDotKey;
    bool hardwareChangePending = false;
    bool showWindowOnSetup = true;
    bool activateOnSetup = true;
    platform::MonoTime documentRetryUntil = platform::distantPastMono();
    int launchTicks = 0;
    bool backupDirty = false;
    platform::MonoTime lastBackupAt = platform::distantPastMono();
    std::optional<std::string> bannerText;
    std::optional<std::string> saveFailure;
    std::optional<std::string> saveFailureFile;
    int instanceLockFD = -1;
    QPointer<QMainWindow> window;  // built by start-up; closing it only hides it
    std::optional<std::filesystem::path> documentRetryURL;
    struct LoadProblem {
        std::string message;
        std::string note;
    };
    std::optional<LoadProblem> launchLoadError;  // shown at the end of start-up
    bool fullPriorityActivity = false;
    bool discoveryBrowsing = false;
    std::vector<std::string> lastMissingIfaces;
    std::unique_ptr<platform::TimerSource> backupTimer;  // the pending backup
    // Settings controls of the login options, made by the Settings tab.
    QPointer<QCheckBox> loginCheck;
    QPointer<QLabel> loginStatusLabel;
    QPointer<QComboBox> launchModePopup;

    // Start-up (AppDelegateLaunch.cpp)
    static constexpr std::uint16_t defaultInstanceLockPort = 55057;
    std::uint16_t instanceLockPort = defaultInstanceLockPort;  // 127.0.0.1
    std::string instanceSocketPath;  // where copies of this user find each other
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
    static std::string upLine(const std::string& version, const std::string& build, std::size_t cues,
                              bool enabled);
    // A modal alert: shows it, waits for the operator and answers the index
    // of the button pressed (-1 when it was closed otherwise).
    int runAlert(const std::string& message, const std::string& informative, const std::vector<std::string>& buttons,
                 bool critical);

    // The supervision and display ticks (AppDelegateTicks.cpp)
    struct TickIntervals {
        std::chrono::milliseconds supervision{10'000};
        std::chrono::milliseconds display{1'000};
    };
    TickIntervals tickIntervals;
    std::unique_ptr<platform::TimerSource> ifaceCheckTimer;
    std::unique_ptr<platform::TimerSource> activityTimer;
    int modalDepth = 0;      // alerts of our own that are running their loop
    int baseLoopLevel = 0;   // the event-loop depth the ticks run at
    void startTicks();
    void supervisionTick();
    void displayTick();
    // False inside a modal loop, before start-up has built the window and
    // the show, and once quitting has begun.
    bool ticksMayRun() const;
    // A sheet is up on the main window, or a field of it is being typed in.
    bool windowIsBusy() const;

    // Quitting (AppDelegateQuit.cpp)
    enum class TerminateReply { now, cancel };
    bool terminating = false;
    bool quitQuestionOpen = false;
    void terminate();                   // every quit request: asks while ENABLED
    void terminateOnSignal(int signo);  // SIGTERM, SIGINT: no question
    TerminateReply applicationShouldTerminate();
    void applicationWillTerminate();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }

    // Launch at login (AppDelegateLoginItem.cpp)
    void syncLoginItem(bool remove);
    std::string loginItemStatusText();
    static std::string loginItemStatusText(platform::LoginItem::Status status, bool launchAtLogin);
    void openLoginItemsSettings();

    // The document lifecycle and the house sheet (AppDelegateDocument.cpp, AppDelegateHouseSheet.cpp)
    void loadLastDocument();
    // The launch message of a last document that could not be opened, given
    // the reason as the reader put it.
    static std::string couldNotOpenMessage(const std::string& fileName, std::string why);
    void retryPendingDocument();  // on every supervision tick
    std::chrono::seconds documentRetryWindow{300};  // how long a document is awaited from launch
    void openDocument(const std::filesystem::path& url);
    void openDoc();
    void newDoc();
    void saveDoc();
    void saveDocAs();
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
                    const std::optional<std::string>& confirmTitle, std::function<void()> action);
    void confirmCancelTapped();
    void confirmOKTapped();
    bool sheetIsUp() const;  // a house sheet, a file panel or another sheet on the main window
    void whenNoSheet(std::function<void()> work);
    void runWaitingForSheet();

    // Saving after every edit and backups (AppDelegatePersist.cpp, AppDelegateBackups.cpp)
    // Ends every edit: the document is written at once, the router follows
    // the cue table, and a backup is noted.
    void persist();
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
    // The shared background queue of utility work (backup copies), made on
    // first use.
    platform::DispatchQueue& backgroundQueue();
    platform::QueuePtr backgroundWork;
    // Results of background copies on their way to the main queue; taken by
    // whichever comes first, the posted delivery or finishBackups().
    struct BackupOutbox;
    std::shared_ptr<BackupOutbox> backupOutbox;
    void deliverBackupResults();

    // The main window until its own tabs are built (AppDelegateWindow.cpp)
    void setupWindow();
    void rebuildUI();
    void tabChanged();
    void showWindow();

    // Called by start-up and the ticks; each belongs to the subsystem its
    // comment names and stands in AppDelegatePending.cpp until that is built.
    void setupMenu();                     // main menu
    void setupStatusItem();               // menu-bar item
    void applySettings();                 // settings into the running parts
    void reloadCues();                    // cue table
    void refreshSettingsUI();             // Settings tab
    void showSettings(const std::string& sub);
    std::set<std::string> knownAliasNames() const;
    void applyDMXConfig();                // DMX configuration
    void followCameraMACs();              // device orchestration
    void refreshScanInterfaces();
    void updateCameraDiscovery();
    void refreshDeviceStatus();
    void refreshIfaceActivity();          // Settings network page
    void refreshBanner();                 // banner
    bool zeroTierNamesKnown() const;      // ZeroTier network names
    void refreshZeroTierNames();
    // Session log (AppDelegateLogs.cpp)
    int logHandle = -1;
    std::optional<std::filesystem::path> currentLogURL;
    std::optional<std::string> logOpenError;
    std::optional<std::filesystem::path> logDirOverride;
    int logRollIndex = 0;
    long long logBytes = 0;
    std::optional<std::string> logWriteError;  // first failed write, for the operator
    long long logRollBytes = 20'000'000;       // a new part past this many counted bytes

    std::filesystem::path logDirURL() const;
    void setupLog();
    void log(const std::string& text);
    std::filesystem::path newLogURL(int part) const;
    void pruneLogs();
    void beginLogFile(const std::filesystem::path& url);
    void openLogFolder();
    void openLogFile();
    // Main-thread stall reports (AppDelegateStalls.cpp)
    std::shared_ptr<MainThreadWatch> mainWatch;
    platform::WallTime lastHeldRow = platform::distantPastWall();
    int heldSinceRow = 0;
    double heldSinceRowLongest = 0;
    void startMainThreadWatch();
    void noteMainHeld(double held, platform::WallTime at);

    // ---- Cue engine: the master gate and the action queue (AppDelegateGate.cpp)
    Router router;
    bool enabled = false;              // main thread
    std::mutex gateLock;               // guards gateEnabled
    bool gateEnabled = false;          // read by steps on the action queue
    platform::QueuePtr actionQueue;    // "parlane.actions"
    bool gateOpen();
    void setGate(bool on);
    void setEnabled(bool on);
    void enableCmd();
    void disableCmd();
    void toggleEnable();
    // The show's remote enable/disable trigger that this event matches:
    // true to enable, false to disable, nothing when neither matches.
    std::optional<bool> remoteHit(const RemoteEvent& event) const;
    std::optional<platform::MonoTime> handlingArrival;
    std::set<std::string> appliedStateSlots;
    std::set<std::string> appliedStateBoxes;

    // ---- Cue engine: the match core and the action runner
    // (AppDelegateMatching.cpp, AppDelegateActions.cpp)
    // The senders, used from the action queue only. Start-up makes the MIDI
    // output from the show's MIDI-out name; until then MIDI steps say so.
    std::shared_ptr<MIDIOut> midiOut;
    std::shared_ptr<OSCSender> oscSender = std::make_shared<OSCSender>();
    // The live device clients by device name (a suspended device has none),
    // kept by the device orchestration. Shared: a list that waits keeps the
    // clients it started with.
    std::map<std::string, std::shared_ptr<VideohubClient>> videohubs;
    std::map<std::string, std::shared_ptr<HyperDeckClient>> hyperdecks;
    std::map<std::string, std::shared_ptr<PTZClient>> ptzCameras;
    std::map<std::string, std::shared_ptr<HeloClient>> helos;
    std::map<std::string, std::shared_ptr<GalaxyClient>> galaxies;
    std::map<std::string, std::shared_ptr<ModbusClient>> gpioBoxes;
    // The hub of route steps that name none: the first defined hub's client,
    // or any live one when the show defines none.
    std::shared_ptr<VideohubClient> primaryHub() const;

    // Runs a handler with handlingArrival set to the message's arrival time,
    // so the router matches it as of then; the old value comes back after.
    template <class Body>
    decltype(auto) handling(std::optional<platform::MonoTime> arrivedAt, Body&& body) {
        struct Restore {
            AppDelegate& app;
            std::optional<platform::MonoTime> saved;
            ~Restore() { app.handlingArrival = saved; }
        } restore{*this, handlingArrival};
        handlingArrival = arrivedAt;
        return std::forward<Body>(body)();
    }
    // The entries an event fires, and the triggered text of its row. Repeats
    // the router dropped get their "rule" rows first, before the caller
    // writes the event's own row.
    std::pair<std::vector<FireResult>, std::string> matchesFor(const InEvent& event);
    std::string triggeredText(const std::vector<FireResult>& results) const;
    // Flashes every fired entry and, while ENABLED, runs its list.
    void runMatches(const std::vector<FireResult>& results);
    // The DMX aliases any entry sets a level on.
    static std::set<std::string> dmxSendingSlots(const std::vector<CueEntry>& entries);
    // Port texts of a hub's output or input (counted from 1) for rows.
    std::string vhOutText(const std::string& hub, std::int64_t port) const;
    std::string vhInText(const std::string& hub, std::int64_t port) const;
    static std::string vhPortText(std::int64_t port, const std::optional<std::string>& label,
                                  const std::string& generic);
    // The milliseconds of every wait of a list, summed without overflow.
    static std::int64_t totalWaitMs(const std::vector<Action>& actions);

    // Runs an action list on the action queue, step by step; every step
    // writes one row with the context as its source. A list fired by hand or
    // as a test sends while the show is DISABLED (DMX levels excepted). The
    // completion, when given, is called once on the main queue with the
    // log of the run.
    using RunCompletion = std::function<void(const std::vector<std::string>& log)>;
    void execute(std::vector<Action> actions, std::string context, bool byHand, RunCompletion completion = {},
                 bool test = false);
    static std::string noMSCDeviceID(const std::optional<std::string>& alias);

    // The cue table's flash marks: when each entry last fired, and the
    // sweeps of fired entries whose lists wait (start, seconds).
    std::map<Uuid, platform::MonoTime> firedAt;
    std::map<Uuid, std::pair<platform::MonoTime, double>> sweep;
    void markFired(const Uuid& id, std::int64_t sweepMs);

    // ---- Cue engine: MIDI input and MSC reception (AppDelegateMIDIInput.cpp,
    // AppDelegateMSC.cpp)
    // An alias that receives on the port a message came from, with the name
    // it is reported and matched under (the port's name when its own is empty).
    struct MIDICandidate {
        MIDIAlias alias;
        std::string name;
    };
    std::shared_ptr<platform::MidiSystem> midiSystem;  // the system setupMIDI() listens to
    platform::MidiClientRef client = 0;
    platform::MidiPortRef inPort = 0;
    std::set<platform::MidiEndpointRef> connected;                // never shrinks
    std::map<platform::MidiEndpointRef, std::string> sourceNames;  // names as first seen
    std::map<platform::MidiEndpointRef, SysEx7Assembler> assemblers;
    std::set<std::string> midiDeafWarned;
    void setupMIDI();
    void connectSources();
    // A MIDI endpoint's name as first seen, "?" when it has none.
    std::string endpointName(platform::MidiEndpointRef endpoint);
    // The first alias of the show wired to this input port, receiving or not.
    std::optional<std::pair<MIDIAlias, MIDIBinding>> midiAlias(const std::string& portName) const;
    // The aliases that receive on this input port, in show order.
    std::vector<MIDICandidate> midiCandidates(const std::string& portName) const;
    // One received packet of universal MIDI packet words, on the main thread.
    void handle(const std::vector<std::uint32_t>& words, platform::MidiEndpointRef source);
    void handleMSCPayload(const std::vector<std::uint8_t>& payload, const std::vector<MIDICandidate>& candidates);
    void handleMSCGo(const MSCGo& go, const std::string& device);

    // ---- Cue engine: DMX, Videohub, Eos and GPIO inbound handlers (AppDelegateInbound.cpp)
    // The side of the remote DMX gate channel last acted on (true: above 127).
    std::optional<bool> remoteDMXLast;
    void wireVideohub();
    void handleDMX(const std::string& net, std::int64_t universe, std::int64_t channel, std::int64_t value,
                   const std::string& iface);
    // The first levels of a universe the DMX receiver sees.
    void handleDMXBaseline(const std::string& net, std::int64_t universe, std::int64_t channel,
                           std::int64_t value, const std::string& iface);
    // A note or fault of the DMX receiver.
    void handleDMXReceiverEvent(const std::string& kind, const std::string& text);
    void handleVideohubRoute(const std::string& device, std::int64_t output, std::int64_t input, bool external);
    void handleEosCue(const EosCue::Event& event, const std::string& device,
                      const std::vector<FireResult>& alsoFired);
    void handleGPIOInput(const std::string& box, std::int64_t input, bool closed);
    // The DMX alias a universe received on an interface belongs to.
    std::optional<DMXAlias> dmxSlot(const std::string& net, std::int64_t universe, const std::string& iface) const;
    // Drives the camera settings linked to a DMX channel; the text of what it wrote.
    std::string cameraTrack(const std::optional<std::string>& slot, std::int64_t channel, std::int64_t value);

    // ---- Cue engine: OSC input (AppDelegateOSCPackets.cpp, AppDelegateOSCInput.cpp)
    OSCArrivals oscArrivals;
    std::set<std::string> eosDuplicateRouteNoted;
    // One bound UDP socket and its read source on the main queue; closing
    // it stops the source before the socket goes.
    struct OSCInSocket {
        int fd = -1;
        std::unique_ptr<platform::ReadSource> source;
        OSCInSocket() = default;
        OSCInSocket(const OSCInSocket&) = delete;
        OSCInSocket& operator=(const OSCInSocket&) = delete;
        ~OSCInSocket();
    };
    std::map<std::string, std::unique_ptr<OSCInSocket>> oscInUDP;        // by interface name
    std::map<std::string, std::unique_ptr<OSCTCPListener>> oscInTCP;     // by interface name
    std::optional<std::vector<std::string>> oscInCurrent;  // the bind key of what is open
    bool oscInBindFailed = false;
    std::set<std::string> oscInFaultNoted;
    // Bytes read per datagram; a datagram that does not fit is refused whole.
    std::size_t oscInReadBuffer = 65535;
    QPointer<QLabel> remoteOSCStatusLabel;  // set by the settings window

    // Every OSC packet received, over UDP (no reply) or TCP (reply answers on
    // the same connection). depth is 0 for a packet as received.
    void handleOSCPacket(std::span<const std::uint8_t> packet, const std::string& host, std::uint16_t port,
                         int depth, const std::string& iface, const OSCTCPListener::Reply& reply = {});
    // Whether the show's Eos console of that name has a live, connected
    // client of its own (which then carries its cue events).
    bool eosClientConnected(const std::string& console) const;

    void configureOSCIn();
    static std::vector<std::string> oscBindKey(bool enabled, std::uint16_t port, const std::vector<NetInterface>& ifaces,
                                               bool tcp, const std::string& framing = "auto");
    std::vector<NetInterface> oscInInterfaces() const;
    std::string remoteOSCStatus() const;
    void showRemoteOSCStatus();

    // ---- DMX networking
    DMXSender dmxTx;
    int lastPresenceCount = -1;
    // Fire the cues whose DMX or GPIO condition already holds. Filled in with
    // the DMX receiver and the GPIO boxes; until then there is no state.
    void applyCurrentDMXState(const std::string& reason, const std::optional<std::string>& onlySlot);
    void applyCurrentGPIOState(const std::string& reason, const std::optional<std::string>& onlyBox);

    // ---- Window chrome: filled in with the main window
    void refreshHeader();
    void refreshRecall();

    // ---- Health beacon
    HealthBeacon beacon;

    // ---- Main window: the Monitor's rows (AppDelegateMonitor.cpp)
    struct LastField {
        std::string label;
        platform::MonoTime flashAt = platform::distantPastMono();
    };
    LogThrottle logThrottle;
    std::vector<MonRow> rows;
    static constexpr std::size_t maxRows = 2000;
    long long msgCount = 0;
    std::vector<MonRow> visibleRows;
    std::vector<MonRow> displayedRows;
    std::string filterText;
    std::set<std::string> activeProtos;
    bool mappedOnly = false;
    bool logPaused = false;
    int heldRows = 0;
    std::map<std::string, LastField> lastFields;  // filled when the monitor view is built
    bool monitorFlushPending = false;
    bool flashClockRunning = false;

    void addRow(const std::string& source, const std::string& proto, const std::string& message,
                const std::string& triggered = {}, const std::optional<Trigger>& suggested = std::nullopt);
    void flushFoldedRows();
    bool rowPasses(const MonRow& row) const;
    void reloadMonitor(bool force);
    void scheduleMonitorFlush();
    void startFlashClock();

    bool newestOnTop = false;
    std::set<std::string> collapsedGroups;
    platform::MonoTime lastUserScroll = platform::distantPastMono();

private:
    void bindOSCIn(const std::vector<NetInterface>& ifaces);
    void closeOSCIn();
    void readOSCDatagram(int fd, const std::string& iface);
    void switchGate(bool on);
    platform::UserDefaults& defaults_;
    std::shared_ptr<void> lifetime_ = std::make_shared<int>(0);
};
