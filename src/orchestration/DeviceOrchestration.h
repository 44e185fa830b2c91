#pragma once
// The device clients' part of the application object: the reconcile of each
// device kind, the only place a client is made (its maps stay on the
// services, beside primaryHub()); the callbacks each client reports
// through, hopped to the main queue; the settling hold of the first 30 s;
// and the status pass every second. Main thread. What the views above
// show of it they are told through the hooks at the end.
#include "devices/discovery/CameraDiscovery.h"
#include "engine/DMXInput.h"
#include "orchestration/DeviceFactories.h"
#include "orchestration/DeviceStatus.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class DeviceFeed;
class ModbusClient;
class SettlingHold;

class DeviceOrchestration : public virtual DMXInput {
public:
    ~DeviceOrchestration() override;

    // ---- The reconciles, in the order applySettings runs them, each written
    // in its kind's file (kinds/) and reached through its registry entry.
    // Virtual so a test of the Settings tab can count them instead.
    virtual void reconcileVideohubs();
    virtual void reconcileHyperDecks();
    virtual void reconcileGalaxies();
    virtual void reconcilePTZ();
    virtual void reconcileHELO();
    virtual void reconcileEos();
    virtual void reconcileGPIO();
    virtual void reconcileCameras();
    // Every kind's reconcile, in the order an apply runs them
    // (`applyOrder`).
    void reconcileEveryKind();
    // Drops every device client reached through a virtual or switched-off
    // interface, before the settings that switched virtual networks off
    // are applied.
    virtual void dropVirtuallyRoutedClients();

    // ---- The registry's own state (the maps are on the services)
    // How clients are made and steered; a test puts fakes in.
    DeviceFactories deviceFactories = DeviceFactories::live();
    // Eos definitions already told they share an address with an earlier
    // console: each is told once per run.
    std::set<std::string> eosDuplicateAddressNoted;
    // Cameras whose links were re-sent since they connected; a camera's
    // name leaves when its client is torn down.
    std::set<std::string> camerasSeenConnected;
    // What each GPIO box's client was made with: a box whose definition
    // now reads otherwise gets a new client. Only for the client named.
    struct GPIOBoxMade {
        std::weak_ptr<ModbusClient> client;
        std::string host;
        std::int64_t unit = 0;
        std::int64_t inputs = 0;
        std::int64_t relays = 0;
        bool standard = false;
        double pollMs = 0;
    };
    std::map<std::string, GPIOBoxMade> gpioBoxesMade;
    // A box's client on its way out, with the address and unit it was made
    // for.
    struct GPIOBoxGoing {
        std::shared_ptr<ModbusClient> client;
        std::string name;
        std::string host;
        std::int64_t unit = 0;
    };
    // Ends a box's client that has left the map: a live client for the same
    // box takes over the offs it cannot send, else each is said as a relay
    // that may be left on, with why the client went, and kept below.
    void endGPIOBox(const GPIOBoxGoing& gone);
    // Offs a box's client could neither send nor hand on as it ended (each
    // said as maybe left on), kept by box, its host text and unit, for the
    // next client made for that box: un-suspended, added again, its host
    // set back, or named by the next show, since the relay is on the box
    // whatever the show. At most gpioOwedBoxesKept boxes, the oldest let go
    // first.
    struct GPIOOwedOffs {
        std::string host;
        std::int64_t unit = 0;
        std::set<int> relays;  // 0-based
    };
    std::vector<GPIOOwedOffs> gpioOwedOffs;
    static constexpr std::size_t gpioOwedBoxesKept = 64;
    // Offs left on by a client of the box at host and unit: a client of that
    // box made since takes them, else they wait in gpioOwedOffs.
    void keepGPIOOffs(const std::string& host, std::int64_t unit, const std::set<int>& relays);
    // Every box client made, weakly: one still ending from an edit is out of
    // the map but still switching its relays off, and the quit waits for it.
    std::vector<std::weak_ptr<ModbusClient>> gpioClientsMade;
    // At quit, once it is said: every device client stops sending at once,
    // what it had queued dropped, but a GPIO box's client first switches
    // off the relays it left on. `ended` is called on the main queue once
    // every box's client has ended, those still ending from an edit made
    // before the quit too (a bounded wait of 3 s), at once when there is
    // none; the main thread is not held meanwhile.
    void endClientsForQuit(std::function<void()> ended);
    // Set by the shell while another show's settings are applied: the boxes
    // that go, go with the show.
    bool replacingShow = false;

    // ---- Devices found on the network: memory only, one entry a host,
    // never cleared. The MAC-following pass and the discovery's callbacks
    // fill them; the Settings tab's found list and menus show them.
    // A read of the ARP table is under way: the supervision tick starts no
    // second one.
    bool arpBusy = false;
    // Devices of catalogue makers seen in the last ARP table.
    std::vector<FoundDevice> arpFound;
    // Devices that answered a probe (after Bonjour or a sweep), and the
    // PTZOptics cameras the ARP table shows.
    std::vector<CameraDiscovery::Found> discovered;
    // Devices announcing a catalogue product's Bonjour type, resolved.
    std::vector<FoundDevice> bonjourFound;
    // The one discovery, made with the application object; never replaced
    // but by a test, before anything starts.
    std::shared_ptr<CameraDiscovery> discovery = std::make_shared<CameraDiscovery>();

    // ---- Device events
    // The settling holds of the clients' event lines, weakly: each is owned
    // by its client's event callback and goes with it.
    std::vector<std::weak_ptr<SettlingHold>> settlingHolds;
    // An event callback for one client whose lines become rows under the
    // source: "FAULT" for kinds starting with "fault", else the kind's word
    // in the map, else the default word. Timing faults wait while the
    // devices settle after launch.
    // The lines reach the main thread through the client's feed and the
    // rows go through the row throttle in the device's family (each kind of
    // line and text folded apart).
    using EventLine = std::function<void(const std::string& kind, const std::string& text)>;
    EventLine deviceEvent(const std::shared_ptr<DeviceFeed>& feed, const std::string& family,
                          const std::string& source, const std::string& proto,
                          const std::map<std::string, std::string>& kindMap = {});
    // The bounded hand-off of one client to the main thread (DeviceFeed.h),
    // whose left-out counts are FAULT rows under the source, naming `name`.
    std::shared_ptr<DeviceFeed> deviceFeed(const std::string& family, const std::string& source,
                                           const std::string& name, const std::string& replacedWhat = {});
    // A client's event line as a row, folded in the device's family; a
    // line of a state stands for `lines` of its lines (DeviceFeed).
    void deviceRow(const std::string& family, const std::string& kind, const std::string& source,
                   const std::string& proto, const std::string& text, int lines = 1);
    // A client's session-log line, folded as its rows are: the same line
    // again within the throttle's window is counted, and written with its
    // count once the window has passed. A line that tells the device's state
    // (DeviceStateKey::ofLogLine, given as `state`) folds under that state
    // whatever words the device put in it, standing for `lines` of its lines,
    // and is never held back by the pace of new lines: its latest is written
    // a window later at most.
    void deviceLogLine(const std::string& family, const std::string& text, int lines = 1,
                       const std::optional<std::string>& state = std::nullopt);
    // A client's session-log line, brought through its feed: a state's
    // line in the feed's room for states, any other in its stream.
    void postDeviceLogLine(const std::shared_ptr<DeviceFeed>& feed, const std::string& family, const std::string& text);
    void flushDeviceLogLines();
    LogThrottle deviceLogLines;
    bool deviceLogFlushArmed = false;
    std::size_t deviceLogLinesHeld = 0;  // lines held back so far
    // Every timing fault still held is written once the settling time is
    // over. Each tick of the camera-loss timer ends here.
    void closeSettlingWindow() override;
    // A box's first complete read after it connected: its inputs prime the
    // router, and the first one of a run fires what the box's state meets.
    void gpioBaseline(const std::string& box, const std::vector<bool>& inputs);

    // ---- The status pass: every second, after each apply and at each
    // change of a client's state. In order: the recall faces, the beacon's
    // deck list, the status lines (one time for every DMX line), the
    // summary, the header, the state cells and the alias category marks.
    virtual void refreshDeviceStatus();
    // The state words of one client, and whether it does what the show
    // expects, each from one snapshot of the client. They read only the
    // client, so the Monitor strip and the Settings cells call them too.
    // Device texts in them are made one line.
    static DeviceStatus::StateText hubStateText(const VideohubClient& client);
    static DeviceStatus::StateText deckStateText(const HyperDeckClient& client);
    static std::optional<DeckMedia::State> deckMedia(const HyperDeckClient& client);
    static DeviceStatus::Colour deckColour(const HyperDeckClient& client);
    static DeviceStatus::StateText galaxyStateText(const GalaxyClient& client);
    static DeviceStatus::StateText ptzStateText(const PTZClient& client);
    static DeviceStatus::StateText heloStateText(const HeloClient& client);
    static DeviceStatus::Colour heloStateColour(const HeloClient& client);
    static DeviceStatus::StateText eosStateText(const EosClient& client);
    static DeviceStatus::StateText gpioStateText(const ModbusClient& client);

    // ---- Camera links at run time: DMX levels drive camera settings, and
    // the operator can take a link by hand (CameraLinkTracking*.cpp). None
    // of this state is saved: a relaunch gives every link back to the desk.
    // One level of one link to its camera, while ENABLED; the text of what
    // was written, none when nothing was (off, not valid, no such alias, no
    // live camera). Records the level in lastWrittenLevel.
    std::optional<std::string> writeLink(const CameraLink& link, int level) override;
    // The level a link stands at: its manual level, else the level arriving
    // on its channel however old, else none.
    std::optional<int> effectiveLevel(const CameraLink& link) const;
    // Flips a link between tracking the desk and taken by hand.
    void toggleManual(const Uuid& link);
    // Takes a link by hand where it stands (nothing is sent), or gives it
    // back to the desk (the arriving level is sent).
    void setManual(const Uuid& link, bool on);
    // The level of a link taken by hand, sent at once; nothing for a link
    // the desk drives.
    void setManualLevel(const Uuid& link, int level);
    // Sends a link's manual level to its camera.
    void applyManual(const Uuid& link);
    // After any change of a camera client's state: a camera that has just
    // connected gets every link of its own sent once.
    void cameraCameBack(const std::string& name);

    // ---- Hooks: the views above this part that the status pass refreshes.
    // The recall faces, while the Recall tab is on screen.
    virtual void refreshRecallFaces() = 0;
    // The tint of the alias categories whose devices are not connected.
    virtual void refreshAliasCategoryMarks() = 0;
    // The cue table's rows again: a camera's state shows in its section.
    virtual void reloadCues() = 0;
    // The GPIO views (the Monitor's strip, the GPIO window) after the boxes
    // were reconciled.
    virtual void refreshGPIOViews() = 0;
    // The devices summary line and its tooltip (empty: none).
    virtual void showDeviceSummary(const std::string& text, const std::string& tooltip) = 0;
    // The state column of every device table, but the row being typed in.
    virtual void refreshDeviceStateCells() = 0;
    // The camera-link sheet, when one is open, shows the links again.
    virtual void reloadLinkSheet() = 0;

private:
    // The callbacks each kind's client is made with (its file in kinds/).
    DeviceFactories::HubCallbacks hubCallbacks(const std::string& name);
    DeviceFactories::Callbacks deckCallbacks(const std::string& name);
    DeviceFactories::GalaxyCallbacks galaxyCallbacks(const std::string& name);
    DeviceFactories::Callbacks ptzCallbacks(const std::string& name);
    HeloClient::Callbacks heloCallbacks(const std::string& name);
    EosClient::Callbacks eosCallbacks(const std::string& name);
    ModbusClient::Callbacks gpioCallbacks(const GPIOBoxDef& def);
    DeviceFactories::Callbacks cameraCallbacks(const std::string& name);
    // The Eos definitions admitted: not suspended, a host, and an address
    // no earlier admitted console holds (the others are told once).
    std::vector<const EosDef*> admittedEos();
};
