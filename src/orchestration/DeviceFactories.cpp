// The live clients: each kind's file gives its makers, which install the
// callbacks before the first connect.
#include "orchestration/DeviceFactories.h"

#include "net/VirtualGate.h"

DeviceFactories DeviceFactories::live() {
    DeviceFactories f;
    [&f]<std::size_t... I>(std::index_sequence<I...>) {
        (KindClients<DeviceKind(I)>::live(f), ...);
    }(std::make_index_sequence<deviceKindCount>{});
    f.virtualRefusal = [](const std::string& host) {
        return VirtualGate::refusal(host, false, VirtualGate::egress(), VirtualGate::interfaceIsOn());
    };
    return f;
}
