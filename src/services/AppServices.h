#pragma once
// What every part of the application object shares, and the few calls that
// go up from a part to the rest of the program.
//
// The application object is made of parts, one per subsystem area, each in
// its own library. A part derives virtually from this class (and from the
// parts below it that it builds on), so the shared show state and these
// calls are its own members, and one object holds exactly one of each. The
// calls are answered by whichever part, or the shell, owns them; a part's
// tests answer them with a small fake instead.
//
// Main thread, unless a member says otherwise. A part's destructor never
// makes one of these calls: by then the parts above it are gone.
#include "beacon/HealthBeacon.h"
#include "model/MachineConfig.h"
#include "model/ParlaneDocument.h"
#include "model/Trigger.h"
#include "model/Uuid.h"
#include "net/NetInterface.h"
#include "platform/Clock.h"
#include "services/DeviceClientMaps.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class UserDefaults;
}

struct CameraLink;
class CameraClient;
class EosClient;
class GalaxyClient;
class HeloClient;
class HyperDeckClient;
class ModbusClient;
class PTZClient;
class VideohubClient;

class AppServices {
public:
    virtual ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    platform::UserDefaults& defaults() const { return *defaults_; }

    // Timers and queued work hold this instead of the object, and do nothing
    // once it has expired (the object is being taken apart).
    std::weak_ptr<void> lifetime() const { return lifetime_; }

    // ---- The shared show state
    ParlaneDocument doc;
    MachineConfig machine;  // this computer's record, read when the object is made
    std::vector<NetInterface> knownIfaces;
    // When this run began. The first moments after launch are a settling
    // time: interfaces and devices that come up late at boot are not
    // reported as faults before it ends.
    platform::MonoTime launchedAt = platform::monoNow();
    bool settling() const;
    // ENABLED or DISABLED, as the operator sees it. Only the master gate
    // switches it.
    bool enabled = false;
    // The health beacon every part reports to; its own lock makes it safe
    // from any queue.
    HealthBeacon beacon;

    // The live device clients by device name (a suspended device has none),
    // kept by the device orchestration, one map per kind of client: a kind's
    // registry entry (orchestration/DeviceKindRegistry.h) reaches its map
    // through `deviceClients.of<Client>()`. Shared: a list that waits keeps
    // the clients it started with.
    DeviceClientMaps deviceClients;
    // The maps of the kinds the rest of the program names, by their names.
    ClientMap<VideohubClient>& videohubs = deviceClients.of<VideohubClient>();
    ClientMap<HyperDeckClient>& hyperdecks = deviceClients.of<HyperDeckClient>();
    ClientMap<PTZClient>& ptzCameras = deviceClients.of<PTZClient>();
    ClientMap<HeloClient>& helos = deviceClients.of<HeloClient>();
    ClientMap<EosClient>& eosConsoles = deviceClients.of<EosClient>();
    ClientMap<GalaxyClient>& galaxies = deviceClients.of<GalaxyClient>();
    ClientMap<ModbusClient>& gpioBoxes = deviceClients.of<ModbusClient>();
    ClientMap<CameraClient>& cameras = deviceClients.of<CameraClient>();
    // Camera links the operator holds at a level of their own (link id →
    // level 0-255): DMX does not move them, and a DMX loss leaves them be.
    std::map<Uuid, int> manualOverrides;
    // The DMX level each camera link was last written at (link id → level
    // 0-255): where the camera stands when a link is taken by hand.
    std::map<Uuid, int> lastWrittenLevel;
    // The hub of route steps that name none: the first defined hub's client,
    // or any live one when the show defines none.
    std::shared_ptr<VideohubClient> primaryHub() const;

    // ---- Calls up to the rest of the program
    // One monitor row, and its line in the session log.
    virtual void addRow(const std::string& source, const std::string& proto, const std::string& message,
                        const std::string& triggered = {},
                        const std::optional<Trigger>& suggested = std::nullopt) = 0;
    // One line of the session log, without a row.
    virtual void log(const std::string& text) = 0;
    // Ends every edit of the show: it goes to be written, off the main thread.
    virtual void persist() = 0;
    virtual void refreshHeader() = 0;
    virtual void refreshRecall() = 0;
    // The one-line problem banner of the main window.
    virtual void refreshBanner() = 0;
    // Writes one camera link at a DMX level to its camera; the text of what
    // was written, none when nothing was.
    virtual std::optional<std::string> writeLink(const CameraLink& link, int level) = 0;
    // A cue fired: its row flashes, and sweeps for that long when its list
    // waits.
    virtual void markFired(const Uuid& id, std::int64_t sweepMs) = 0;
    // An inbound message the health beacon reports as the last one in, and
    // the Monitor's last-message field (by its protocol word, none for
    // none) shows.
    virtual void showLastMessage(const std::string& field, const std::string& beaconText,
                                 const std::string& label) = 0;
    // Fire the cues whose DMX level or GPIO input condition already holds
    // (onlySlot, onlyBox: just that alias or box).
    virtual void applyCurrentDMXState(const std::string& reason, const std::optional<std::string>& onlySlot) = 0;
    virtual void applyCurrentGPIOState(const std::string& reason, const std::optional<std::string>& onlyBox) = 0;
    // The settings into the running parts (send gate, OSC input, DMX, ...),
    // and the Settings tab shown afresh: after every change of the settings.
    virtual void applySettings() = 0;
    virtual void refreshSettingsUI() = 0;
    // Every alias and device name of every kind the show defines.
    virtual std::set<std::string> knownAliasNames() const = 0;

protected:
    // The application object, or a test's stand-in for it, makes this base
    // with the preferences store (a temporary one in tests). The default
    // form is only for the parts, which never make it themselves: the
    // language needs it to exist.
    AppServices();
    explicit AppServices(platform::UserDefaults& defaults);

    // The first thing the object's destructor does: queued work sees the
    // object as gone from here on.
    void endLifetime() { lifetime_.reset(); }

private:
    platform::UserDefaults* defaults_ = nullptr;
    std::shared_ptr<void> lifetime_ = std::make_shared<int>(0);
};
