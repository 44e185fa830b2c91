// Virtual networks just switched off: the clients that reach their device
// through a virtual or switched-off interface are let go before the new
// settings apply, and the reconcile that follows makes them again under the
// gate's new rule.
#include "orchestration/DeviceOrchestration.h"

#include "devices/show/GalaxyClient.h"
#include "devices/video/CameraClient.h"
#include "devices/video/HyperDeckClient.h"
#include "devices/video/PTZClient.h"
#include "devices/video/VideohubClient.h"

namespace {

// Tears down every client of a map whose host the gate would refuse.
template <class Client, class HostOf, class TearDown>
void dropRefused(std::map<std::string, std::shared_ptr<Client>>& map, const DeviceFactories& factories, HostOf hostOf,
                 TearDown tearDown) {
    for (auto it = map.begin(); it != map.end();) {
        if (it->second && factories.virtualRefusal(hostOf(it->first, *it->second))) {
            tearDown(*it->second);
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

template <class Client>
std::string dropClientHost(const std::string&, const Client& client) {
    return client.host;
}

template <class Client>
void dropShutDown(Client& client) {
    client.shutdown();
}

}  // namespace

void DeviceOrchestration::dropVirtuallyRoutedClients() {
    const auto& s = doc.settings;
    // A hub does not tell its host: it is the first definition's of its
    // name among the hubs the show runs (its list, suspended or not, else
    // the older shows' single hub). A client no definition names is let go
    // by the reconcile that follows anyway.
    const auto hubHost = [&s](const std::string& name, const VideohubClient&) {
        for (const auto& def : s.effVideohubs())
            if (def.name == name) return def.host;
        return std::string();
    };
    dropRefused(videohubs, deviceFactories, hubHost,
                [this](VideohubClient& hub) { deviceFactories.configureHub(hub, "", false); });
    dropRefused(hyperdecks, deviceFactories, dropClientHost<HyperDeckClient>, dropShutDown<HyperDeckClient>);
    dropRefused(galaxies, deviceFactories, dropClientHost<GalaxyClient>, dropShutDown<GalaxyClient>);
    dropRefused(ptzCameras, deviceFactories, dropClientHost<PTZClient>, dropShutDown<PTZClient>);
    dropRefused(helos, deviceFactories, dropClientHost<HeloClient>, dropShutDown<HeloClient>);
    dropRefused(eosConsoles, deviceFactories, dropClientHost<EosClient>, dropShutDown<EosClient>);
    dropRefused(gpioBoxes, deviceFactories, dropClientHost<ModbusClient>, dropShutDown<ModbusClient>);
    dropRefused(cameras, deviceFactories, dropClientHost<CameraClient>, [this](CameraClient& camera) {
        camera.shutdown();
        camerasSeenConnected.erase(camera.name);
    });
}
