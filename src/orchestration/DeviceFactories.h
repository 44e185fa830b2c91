#pragma once
// How the reconcile makes and steers the device clients: every kind's
// makers, as its registry entry declares them (DeviceKindRegistry.h). The
// defaults make the live clients and start them after their callbacks are
// in place; a test gives clients that start nothing and records what it
// was asked, so the reconcile's decisions are seen without a device.
//
// Each maker is handed the callbacks of its client and must install them
// before the client starts: a client calls them on its own queue from its
// first moment.
#include "orchestration/DeviceKindRegistry.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace DeviceFactoryParts {
template <class Kinds>
struct AllKinds;
template <std::size_t... I>
struct AllKinds<std::index_sequence<I...>> : KindClients<DeviceKind(I)>::Makers... {};
}  // namespace DeviceFactoryParts

struct DeviceFactories : DeviceFactoryParts::AllKinds<std::make_index_sequence<deviceKindCount>> {
    // HyperDeck, PTZ camera and camera.
    using Callbacks = DeviceCallbacks;

    // Why a host would be cut off with virtual networks off (reached
    // through a virtual interface or a switched-off one); nothing when not.
    std::function<std::optional<std::string>(const std::string& host)> virtualRefusal;

    // The live clients, with their own default times: each kind's file
    // puts its makers in.
    static DeviceFactories live();
};
