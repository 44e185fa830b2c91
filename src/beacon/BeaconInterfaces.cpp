// Which interfaces a pass goes out on, the interface limit's names and the
// operator's line about where the messages went.
#include "beacon/HealthBeacon.h"

#include "model/VirtualNet.h"
#include "model/WhiteSpace.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

// An interface with several IPv4 addresses gives one entry for each, so a pass may send on it more
// than once under the same name.
std::optional<std::vector<HealthBeacon::InterfaceAddress>> HealthBeacon::systemInterfaces() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return std::nullopt;
    std::vector<InterfaceAddress> out;
    for (auto* a = list; a; a = a->ifa_next) {
        // The system may list an interface with no address, so the pointer is tested before its
        // family is read.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !a->ifa_name) continue;
        InterfaceAddress entry;
        // Copied into the entry, because the list's own strings go with freeifaddrs.
        entry.name = a->ifa_name;
        entry.address = reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr;
        entry.up = (a->ifa_flags & IFF_UP) != 0;
        entry.multicast = (a->ifa_flags & IFF_MULTICAST) != 0;
        entry.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
        out.push_back(std::move(entry));
    }
    ::freeifaddrs(list);
    return out;
}

bool HealthBeacon::beaconMay(const std::string& name, bool loopback, const std::set<std::string>& only,
                             bool virtualNetworks) {
    if (loopback) return true;
    // Tested before the limit, so naming a virtual network there does not let it through while the
    // switch is off.
    if (!virtualNetworks && VirtualNet::isVirtual(name)) return false;
    return only.empty() || only.contains(name);
}

std::string HealthBeacon::wireWords(bool enabled, const std::set<std::string>& wires) {
    const std::string head = "Watchkeep beacon: ";
    if (!enabled) return head + "off";
    // The set is already in plain ascending byte order.
    std::string named;
    for (const auto& name : wires) {
        // Neither counts as a named way out: {"", "eth0", "lo"} gives "sent via eth0".
        if (name.empty() || name == "lo") continue;
        named += (named.empty() ? "" : ", ") + name;
    }
    if (!named.empty()) return head + "sent via " + named;
    if (wires.contains("")) return head + "sent via the system route";
    // Only "lo" can be left here, since other names and the empty one have returned above.
    if (!wires.empty()) return head + "this computer only \u2014 no other machine can hear it";
    return head + "nothing sent yet";
}

std::vector<std::string> HealthBeacon::interfaceNames(const std::optional<std::string>& text) {
    std::vector<std::string> names;
    if (!text) return names;
    std::string piece;
    // Ends a piece: in "eth0, eth1" the comma stores eth0 and the blank finds nothing to store.
    auto flush = [&] {
        if (auto name = WhiteSpace::trimmedBlanks(piece); !name.empty()) names.emplace_back(name);
        piece.clear();
    };
    for (char c : *text) {
        if (c == ',' || c == ' ') flush();
        else piece += c;
    }
    // The last piece has no separator after it, so eth1 is stored here.
    flush();
    return names;
}
