#pragma once
// The device kinds as the device clients' part knows them: one entry a
// kind, naming its client, its map on the services and how its clients are
// made. A kind's map is `app.deviceClients.template of<Client>()`
// (services/DeviceClientMaps.h); the eight kinds the rest of the program
// names reach theirs by the name the services bind to it. Everything else
// the part does for a kind is written in the kind's own file
// (orchestration/kinds/<Kind>Kind.cpp), which defines the hooks its entry
// declares:
//
//   live       puts the kind's live makers into the makers the part uses
//              (a test puts fakes in their place);
//   reconcile  makes, keeps and tears down the kind's clients after the
//              show (the eight kinds the program began with keep a method
//              of `DeviceOrchestration` each, which the Settings tab's tests
//              count by name: their hook calls it);
//   stateText  the status line's words of one of its clients, and whether
//              it does what the show expects, from one snapshot; a null
//              pointer for a kind whose state is said in its own cells and
//              rows only (cameras).
//
// A kind with no entry here fails to compile wherever the kinds are walked
// (orchestration/DeviceKindClients.h).
#include "devices/show/EosClient.h"
#include "devices/show/GalaxyClient.h"
#include "devices/show/HeloClient.h"
#include "devices/show/ModbusClient.h"
#include "devices/video/CameraClient.h"
#include "devices/video/HyperDeckClient.h"
#include "devices/video/PTZClient.h"
#include "devices/video/VideohubClient.h"
#include "model/DeviceDef.h"
#include "model/DeviceKinds.h"
#include "model/GPIOBoxDef.h"
#include "model/GalaxyDevice.h"
#include "model/PTZDef.h"
#include "orchestration/DeviceStatus.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class DeviceClient;
class DeviceOrchestration;

// The callbacks of a client whose callbacks are plain members and who only
// reports events and state changes (HyperDeck, PTZ camera, camera).
struct DeviceCallbacks {
    std::function<void(const std::string& kind, const std::string& text)> onEvent;
    std::function<void()> onState;
};

// The entry of one kind; each kind has its own below.
template <DeviceKind K>
struct KindClients;

// What every entry declares alike.
using KindStateText = DeviceStatus::StateText (*)(const DeviceClient& client);

template <>
struct KindClients<DeviceKind::videohub> {
    using Client = VideohubClient;
    static auto& map(auto& app) { return app.videohubs; }
    struct Makers {
        struct HubCallbacks {
            std::function<void(const std::string& text)> onLog;
            std::function<void(const std::string& kind, const std::string& text)> onEvent;
            VideohubClient::RouteChange onRouteChange;
            std::function<void()> onState;
        };
        // A hub is made idle and given its host afterwards by configureHub.
        std::function<std::shared_ptr<VideohubClient>(const std::string& name, HubCallbacks)> videohub;
        std::function<void(VideohubClient& hub, const std::string& host, bool enabled)> configureHub;
    };
    static void live(Makers& makers);
    static void reconcile(DeviceOrchestration& part);
    static DeviceStatus::StateText stateText(const DeviceClient& client);
};

template <>
struct KindClients<DeviceKind::hyperdeck> {
    using Client = HyperDeckClient;
    static auto& map(auto& app) { return app.hyperdecks; }
    struct Makers {
        std::function<std::shared_ptr<HyperDeckClient>(const HyperDeckDef&, DeviceCallbacks)> hyperdeck;
    };
    static void live(Makers& makers);
    static void reconcile(DeviceOrchestration& part);
    static DeviceStatus::StateText stateText(const DeviceClient& client);
};

template <>
struct KindClients<DeviceKind::ptz> {
    using Client = PTZClient;
    static auto& map(auto& app) { return app.ptzCameras; }
    struct Makers {
        std::function<std::shared_ptr<PTZClient>(const PTZDef&, DeviceCallbacks)> ptz;
    };
    static void live(Makers& makers);
    static void reconcile(DeviceOrchestration& part);
    static DeviceStatus::StateText stateText(const DeviceClient& client);
};

template <>
struct KindClients<DeviceKind::helo> {
    using Client = HeloClient;
    static auto& map(auto& app) { return app.helos; }
    struct Makers {
        std::function<std::shared_ptr<HeloClient>(const HeloDef&, const HeloClient::Timing&, HeloClient::Password,
                                                  HeloClient::Callbacks)>
            helo;
    };
    static void live(Makers& makers);
    static void reconcile(DeviceOrchestration& part);
    static DeviceStatus::StateText stateText(const DeviceClient& client);
};

template <>
struct KindClients<DeviceKind::gpio> {
    using Client = ModbusClient;
    static auto& map(auto& app) { return app.gpioBoxes; }
    struct Makers {
        std::function<std::shared_ptr<ModbusClient>(const GPIOBoxDef&, const ModbusClient::Options&,
                                                    ModbusClient::Callbacks)>
            gpio;
        // A kept box takes new debounce times without a reconnect.
        std::function<void(ModbusClient& box, const std::vector<double>& ms)> setDebounce;
    };
    static void live(Makers& makers);
    static void reconcile(DeviceOrchestration& part);
    static DeviceStatus::StateText stateText(const DeviceClient& client);
};

template <>
struct KindClients<DeviceKind::eos> {
    using Client = EosClient;
    static auto& map(auto& app) { return app.eosConsoles; }
    struct Makers {
        std::function<std::shared_ptr<EosClient>(const EosDef&, EosClient::Callbacks)> eos;
    };
    static void live(Makers& makers);
    static void reconcile(DeviceOrchestration& part);
    static DeviceStatus::StateText stateText(const DeviceClient& client);
};

template <>
struct KindClients<DeviceKind::camera> {
    using Client = CameraClient;
    static auto& map(auto& app) { return app.cameras; }
    struct Makers {
        std::function<std::shared_ptr<CameraClient>(const CameraDef&, DeviceCallbacks)> camera;
        // The setting groups the show drives on a camera.
        std::function<void(CameraClient& camera, std::set<std::string> endpoints)> declare;
    };
    static void live(Makers& makers);
    static void reconcile(DeviceOrchestration& part);
    static constexpr KindStateText stateText = nullptr;
};

template <>
struct KindClients<DeviceKind::galaxy> {
    using Client = GalaxyClient;
    static auto& map(auto& app) { return app.galaxies; }
    struct Makers {
        struct GalaxyCallbacks {
            std::function<void(const std::string& text)> onLog;
            std::function<void(const std::string& kind, const std::string& text)> onEvent;
            std::function<void()> onState;
        };
        std::function<std::shared_ptr<GalaxyClient>(const GalaxyDevice&, GalaxyCallbacks)> galaxy;
    };
    static void live(Makers& makers);
    static void reconcile(DeviceOrchestration& part);
    static DeviceStatus::StateText stateText(const DeviceClient& client);
};
