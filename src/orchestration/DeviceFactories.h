#pragma once
// How the reconcile makes and steers the device clients, one entry per
// kind. The defaults make the live clients and start them after their
// callbacks are in place; a test gives clients that start nothing and
// records what it was asked, so the reconcile's decisions are seen without
// a device.
//
// Each maker is handed the callbacks of its client and must install them
// before the client starts: a client calls them on its own queue from its
// first moment.
#include "devices/show/EosClient.h"
#include "devices/show/HeloClient.h"
#include "devices/show/ModbusClient.h"
#include "model/DeviceDef.h"
#include "model/GPIOBoxDef.h"
#include "model/GalaxyDevice.h"
#include "model/PTZDef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CameraClient;
class GalaxyClient;
class HyperDeckClient;
class PTZClient;
class VideohubClient;

struct DeviceFactories {
    // The callbacks of the clients whose callbacks are plain members.
    struct HubCallbacks {
        std::function<void(const std::string& text)> onLog;
        std::function<void(const std::string& kind, const std::string& text)> onEvent;
        std::function<void(std::int64_t output, std::int64_t input, bool external)> onRouteChange;
        std::function<void()> onState;
    };
    struct GalaxyCallbacks {
        std::function<void(const std::string& text)> onLog;
        std::function<void(const std::string& kind, const std::string& text)> onEvent;
        std::function<void()> onState;
    };
    // HyperDeck, PTZ camera and camera.
    struct Callbacks {
        std::function<void(const std::string& kind, const std::string& text)> onEvent;
        std::function<void()> onState;
    };

    // A hub is made idle and given its host afterwards by configureHub.
    std::function<std::shared_ptr<VideohubClient>(const std::string& name, HubCallbacks)> videohub;
    std::function<void(VideohubClient& hub, const std::string& host, bool enabled)> configureHub;
    std::function<std::shared_ptr<HyperDeckClient>(const HyperDeckDef&, Callbacks)> hyperdeck;
    std::function<std::shared_ptr<GalaxyClient>(const GalaxyDevice&, GalaxyCallbacks)> galaxy;
    std::function<std::shared_ptr<PTZClient>(const PTZDef&, Callbacks)> ptz;
    std::function<std::shared_ptr<HeloClient>(const HeloDef&, const HeloClient::Timing&, HeloClient::Password,
                                              HeloClient::Callbacks)>
        helo;
    std::function<std::shared_ptr<EosClient>(const EosDef&, EosClient::Callbacks)> eos;
    std::function<std::shared_ptr<ModbusClient>(const GPIOBoxDef&, const ModbusClient::Options&,
                                                ModbusClient::Callbacks)>
        gpio;
    // A kept box takes new debounce times without a reconnect.
    std::function<void(ModbusClient& box, const std::vector<double>& ms)> setDebounce;
    std::function<std::shared_ptr<CameraClient>(const CameraDef&, Callbacks)> camera;
    // The setting groups the show drives on a camera.
    std::function<void(CameraClient& camera, std::set<std::string> endpoints)> declare;
    // Why a host would be cut off with virtual networks off (reached
    // through a virtual interface or a switched-off one); nothing when not.
    std::function<std::optional<std::string>(const std::string& host)> virtualRefusal;

    // The live clients, with their own default times.
    static DeviceFactories live();
};
