// The routing of a received datagram by the interface it really arrived on,
// and the Art-Net sniff of sockets that only watch for activity.
#include "dmx/DMXReceiver.h"

#include "dmx/DMXReceiverTables.h"

#include <net/if.h>

namespace {

const NetInterface* named(const std::vector<NetInterface>& list, const std::string& name) {
    for (const auto& i : list)
        if (i.name == name) return &i;
    return nullptr;
}

} // namespace

bool DMXReceiver::isUnicastToUs(std::uint32_t dst, const std::string& arrivedOn) const {
    const NetInterface* i = named(config_.artIfaces, arrivedOn);
    if (!i) i = named(config_.sacnIfaces, arrivedOn);
    if (!i) i = named(config_.presenceIfaces, arrivedOn);
    if (!i) return isUnicast(dst, std::nullopt, std::nullopt);
    return isUnicast(dst, i->ip, i->netmask);
}

void DMXReceiver::route(View data, const Arrival& arrival, const std::string& from, const RxSocket& socket) {
    if (arrival.ifIndex && socket.iface && *arrival.ifIndex == socket.ifIndex) {
        // The usual case, its own interface: no name to look up.
        handleOnSocket(data, from, socket);
        return;
    }
    std::optional<std::string> arrivedOn;
    if (arrival.ifIndex && *arrival.ifIndex != 0) {
        char name[IF_NAMESIZE + 1] = {};
        if (::if_indextoname(*arrival.ifIndex, name) != nullptr) arrivedOn = std::string(name);
    }
    routeFrom(data, arrivedOn, arrival.dst, from, socket);
}

void DMXReceiver::routeFrom(View data, const std::optional<std::string>& arrivedOn, std::optional<std::uint32_t> dst,
                            const std::string& from, const RxSocket& socket) {
    if (socket.iface && arrivedOn && *arrivedOn != socket.iface->name) {
        if (dst && isUnicastToUs(*dst, *arrivedOn)) dispatchRerouted(data, from, *arrivedOn, socket.sacn);
        return;
    }
    handleOnSocket(data, from, socket);
}

void DMXReceiver::handleOnSocket(View data, const std::string& from, const RxSocket& socket) {
    if (socket.presenceOnly) sniffArtNet(data, from, dmxrx::nameOf(socket.iface));
    else if (socket.sacn) handleSACN(data, socket.iface);
    else handleArtNet(data, from, socket.fd, socket.iface);
}

void DMXReceiver::dispatchRerouted(View data, const std::string& from, const std::string& arrivedOn, bool sacn) {
    if (sacn) {
        if (const NetInterface* i = named(config_.sacnIfaces, arrivedOn)) handleSACN(data, *i);
        return;
    }
    if (const NetInterface* i = named(config_.artIfaces, arrivedOn)) {
        const auto fd = artRxFD_.find(arrivedOn);
        handleArtNet(data, from, fd == artRxFD_.end() ? -1 : fd->second, *i);
    } else if (named(config_.presenceIfaces, arrivedOn)) {
        sniffArtNet(data, from, arrivedOn);
    }
}

void DMXReceiver::sniffArtNet(View data, const std::string& from, const std::string& iface) {
    if (const auto universe = DMXArrivals::artDmxUniverse(data)) {
        notePresence(iface, *universe, from);
    } else if (DMXArrivals::isArtPollReply(data)) {
        // A node answering our own polls on an interface we only send on:
        // its offers are what our output to it relies on.
        takePollReply(data, from, iface, platform::monoNow());
    }
}
