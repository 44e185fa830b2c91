#pragma once
// The walks over the device kinds' clients and the table of what the device
// clients' part does for each kind, all made from the kinds' registry
// (orchestration/DeviceKindRegistry.h): nothing here names a kind. What one
// kind does apart from the others stays explicit in the kind's own file
// (orchestration/kinds/): a hub is configured in place and never replaced,
// a kept GPIO box takes new debounce times, a HELO has its passwords, a
// camera its links.
#include "model/DeviceKinds.h"
#include "net/DeviceClient.h"
#include "orchestration/DeviceKindRegistry.h"
#include "orchestration/DeviceOrchestration.h"
#include "services/AppServices.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>

// Hands the services' client map of a kind to `use` and gives back what it
// returns; the maps are of different client types.
template <class App, class Use>
decltype(auto) withClientMap(App& app, DeviceKind kind, Use&& use) {
    return withKind(kind, [&app, &use]<DeviceKind K>() -> decltype(auto) { return use(KindClients<K>::map(app)); });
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

// What the device clients' part does for each kind, as its registry entry
// declares it and the kind's file writes it.
struct DeviceKindClients {
    DeviceKind kind;
    // Makes, keeps and tears down the kind's clients after the show.
    void (*reconcile)(DeviceOrchestration& part);
    // The status line's words of one of its clients, and whether it does
    // what the show expects, from one snapshot; none for a kind whose state
    // is said in its own cells and rows only (cameras).
    KindStateText stateText;
};

inline constexpr auto deviceKindClients = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<DeviceKindClients, deviceKindCount>{
        DeviceKindClients{DeviceKind(I), &KindClients<DeviceKind(I)>::reconcile, KindClients<DeviceKind(I)>::stateText}...};
}(std::make_index_sequence<deviceKindCount>{});
static_assert(coversEveryKind(deviceKindClients));
