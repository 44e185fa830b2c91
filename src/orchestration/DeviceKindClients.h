#pragma once
// The device kinds as the device clients' part knows them: each kind's
// client map on the services, its reconcile, and the walks over every
// client of a kind through what all clients answer (net/DeviceClient.h).
// What one kind does apart from the others stays explicit where it is
// done: a hub is configured in place and never replaced (its reconcile,
// its drop), a kept GPIO box takes new debounce times, a HELO has its
// passwords, a camera its links (the camera reconcile and the drop).
#include "devices/show/EosClient.h"
#include "devices/show/GalaxyClient.h"
#include "devices/show/HeloClient.h"
#include "devices/show/ModbusClient.h"
#include "devices/video/CameraClient.h"
#include "devices/video/HyperDeckClient.h"
#include "devices/video/PTZClient.h"
#include "devices/video/VideohubClient.h"
#include "model/DeviceKinds.h"
#include "orchestration/DeviceOrchestration.h"
#include "services/AppServices.h"

#include <string>

// Hands the services' client map of a kind to `use` and gives back what it
// returns; the maps are of different client types.
template <class App, class Use>
decltype(auto) withClientMap(App& app, DeviceKind kind, Use&& use) {
    switch (kind) {
        case DeviceKind::videohub:
            return use(app.videohubs);
        case DeviceKind::hyperdeck:
            return use(app.hyperdecks);
        case DeviceKind::ptz:
            return use(app.ptzCameras);
        case DeviceKind::helo:
            return use(app.helos);
        case DeviceKind::gpio:
            return use(app.gpioBoxes);
        case DeviceKind::eos:
            return use(app.eosConsoles);
        case DeviceKind::camera:
            return use(app.cameras);
        case DeviceKind::galaxy:
            break;
    }
    return use(app.galaxies);
}

// Calls `use(name, client)` for every client of a kind, in name order.
template <class App, class Use>
void forEachClient(App& app, DeviceKind kind, Use&& use) {
    withClientMap(app, kind, [&use](auto& map) {
        for (auto& [name, client] : map)
            if (client) use(name, static_cast<DeviceClient&>(*client));
    });
}

// The client of a kind by name, as what every client answers; none when
// the kind has no client of that name.
template <class App>
DeviceClient* clientOf(App& app, DeviceKind kind, const std::string& name) {
    return withClientMap(app, kind, [&name](auto& map) -> DeviceClient* {
        const auto it = map.find(name);
        return it == map.end() ? nullptr : it->second.get();
    });
}

// What the device clients' part does for each kind.
struct DeviceKindClients {
    DeviceKind kind;
    // Makes, keeps and tears down the kind's clients after the show
    // (DeviceReconcile.cpp, DeviceReconcileShow.cpp).
    void (DeviceOrchestration::*reconcile)();
    // The status line's words of one of its clients, and whether it does
    // what the show expects, from one snapshot; none for a kind whose state
    // is said in its own cells and rows only (cameras).
    DeviceStatus::StateText (*stateText)(const DeviceClient& client);
};

namespace DeviceKindStateTexts {
template <class Client>
const Client& as(const DeviceClient& client) {
    return static_cast<const Client&>(client);
}
}  // namespace DeviceKindStateTexts

inline constexpr auto deviceKindClients = deviceKindTable<DeviceKindClients>({
    {DeviceKind::videohub, &DeviceOrchestration::reconcileVideohubs,
     [](const DeviceClient& c) {
         return DeviceStatus::hubText(DeviceKindStateTexts::as<VideohubClient>(c).snapshot());
     }},
    {DeviceKind::hyperdeck, &DeviceOrchestration::reconcileHyperDecks,
     [](const DeviceClient& c) {
         return DeviceStatus::deckText(DeviceKindStateTexts::as<HyperDeckClient>(c).snapshot());
     }},
    {DeviceKind::ptz, &DeviceOrchestration::reconcilePTZ,
     [](const DeviceClient& c) { return DeviceStatus::ptzText(DeviceKindStateTexts::as<PTZClient>(c).snapshot()); }},
    {DeviceKind::helo, &DeviceOrchestration::reconcileHELO,
     [](const DeviceClient& c) { return DeviceStatus::heloText(DeviceKindStateTexts::as<HeloClient>(c).snapshot()); }},
    {DeviceKind::gpio, &DeviceOrchestration::reconcileGPIO,
     [](const DeviceClient& c) {
         return DeviceStatus::gpioText(DeviceKindStateTexts::as<ModbusClient>(c).snapshot());
     }},
    {DeviceKind::eos, &DeviceOrchestration::reconcileEos,
     [](const DeviceClient& c) { return DeviceStatus::eosText(DeviceKindStateTexts::as<EosClient>(c).snapshot()); }},
    {DeviceKind::camera, &DeviceOrchestration::reconcileCameras, nullptr},
    {DeviceKind::galaxy, &DeviceOrchestration::reconcileGalaxies,
     [](const DeviceClient& c) { return DeviceStatus::galaxyText(DeviceKindStateTexts::as<GalaxyClient>(c).state()); }},
});
static_assert(coversEveryKind(deviceKindClients));
