// Virtual networks just switched off: the clients that reach their device
// through a virtual or switched-off interface are let go before the new
// settings apply, and the reconcile that follows makes them again under the
// gate's new rule.
#include "orchestration/DeviceKindClients.h"

#include <type_traits>

void DeviceOrchestration::dropVirtuallyRoutedClients() {
    const auto& s = doc.settings;
    // A hub does not tell its host: it is the first definition's of its
    // name among the hubs the show runs (its list, suspended or not, else
    // the older shows' single hub). A client no definition names is let go
    // by the reconcile that follows anyway.
    const auto hubHost = [&s](const std::string& name) {
        for (const auto& def : s.effVideohubs())
            if (def.name == name) return def.host;
        return std::string();
    };
    for (const DeviceKind kind : applyOrder) {
        withClientMap(*this, kind, [&](auto& map) {
            using Client = typename std::remove_reference_t<decltype(map)>::mapped_type::element_type;
            for (auto it = map.begin(); it != map.end();) {
                Client* client = it->second.get();
                const bool refused =
                    client && deviceFactories.virtualRefusal(std::is_same_v<Client, VideohubClient>
                                                                 ? hubHost(it->first)
                                                                 : client->clientHost());
                if (!refused) {
                    ++it;
                    continue;
                }
                if constexpr (std::is_same_v<Client, VideohubClient>) {
                    // Configured in place, through the makers, as every hub is.
                    deviceFactories.configureHub(*client, "", false);
                } else if constexpr (std::is_same_v<Client, ModbusClient>) {
                    client->end(ModbusClient::Ending::networkOff);
                } else {
                    client->shutdown();
                }
                if constexpr (std::is_same_v<Client, CameraClient>) camerasSeenConnected.erase(client->name);
                it = map.erase(it);
            }
        });
    }
}
