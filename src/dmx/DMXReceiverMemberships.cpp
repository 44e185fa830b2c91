// sACN group memberships. A socket holds only so many groups (the kernel's
// igmp_max_memberships, 20 by default), so an interface's groups are spread
// over as many sockets as they need: one is filled until the kernel says it
// is full, then the next is opened. Only joins the kernel accepted are
// recorded; the rest are tried again at the next configuration.
#include "dmx/DMXReceiver.h"

#include "dmx/ArtNetWire.h"
#include "dmx/DMXReceiverSockets.h"
#include "dmx/DMXReceiverTables.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int membership(int fd, int op, const std::string& group, const std::optional<NetInterface>& iface) {
    ip_mreq m{};
    const std::string local = iface && !iface->ip.empty() ? iface->ip : "0.0.0.0";
    if (::inet_pton(AF_INET, group.c_str(), &m.imr_multiaddr) != 1 ||
        ::inet_pton(AF_INET, local.c_str(), &m.imr_interface) != 1) {
        errno = EINVAL;
        return -1;
    }
    return ::setsockopt(fd, IPPROTO_IP, op, &m, sizeof m);
}

} // namespace

std::vector<std::string> DMXReceiver::sacnGroupsWanted() const {
    std::vector<std::string> groups{"239.255.250.214"};
    for (int u : config_.sacnUniverses)
        if (u >= 1 && u <= 63999) groups.push_back(ArtNetWire::sacn4Group(u));
    return groups;
}

std::size_t DMXReceiver::groupsHeld(const std::string& key) const {
    std::size_t n = 0;
    for (const auto& s : sacnSockets_)
        if (dmxrx::wireNameOf(s.iface) == key) n += s.joined.size();
    return n;
}

DMXReceiver::JoinResult DMXReceiver::joinGroups(const std::string& key, const std::optional<NetInterface>& iface) {
    const auto wantedList = sacnGroupsWanted();
    const std::set<std::string> wanted(wantedList.begin(), wantedList.end());
    const auto mine = [&](const SACNSocket& s) { return dmxrx::wireNameOf(s.iface) == key; };

    std::set<std::string> held;
    for (auto& s : sacnSockets_) {
        if (!mine(s)) continue;
        s.full = false;  // the limit may have been raised since
        for (auto it = s.joined.begin(); it != s.joined.end();) {
            if (wanted.contains(*it)) {
                held.insert(*it++);
                continue;
            }
            membership(s.fd, IP_DROP_MEMBERSHIP, *it, s.iface);
            it = s.joined.erase(it);
        }
    }

    JoinResult r;
    for (const auto& group : wantedList) {
        if (held.contains(group)) continue;
        bool joined = false;
        for (auto& s : sacnSockets_) {
            if (!mine(s) || s.full) continue;
            if (membership(s.fd, IP_ADD_MEMBERSHIP, group, s.iface) == 0) {
                s.joined.insert(group);
                joined = true;
                break;
            }
            if (errno != ENOBUFS) {
                r = {true, errno};
                return r;
            }
            s.full = true;
        }
        if (joined) continue;
        // Every socket of the interface is full: the next one takes the rest,
        // unless it refuses its first group too.
        const std::uint16_t port = config_.sacnPort;
        const int fd = newReceiveSocket(port, iface);
        if (fd < 0) return {true, errno};
        if (membership(fd, IP_ADD_MEMBERSHIP, group, iface) != 0) {
            r = {true, errno};
            ::close(fd);
            return r;
        }
        sacnSockets_.push_back({fd, iface, {group}, false});
        addReader({fd, iface, true, false, iface ? ::if_nametoindex(iface->name.c_str()) : 0u});
    }
    return r;
}

void DMXReceiver::reportJoins(const std::string& key, const JoinResult& r) {
    if (!r.refused) return;
    report("fault", "DMX: cannot join sACN groups on " + key + " (" + std::strerror(r.error) +
                        ") — retrying every 10 s");
}

void DMXReceiver::updateSACNMemberships() {
    std::vector<std::pair<std::string, std::optional<NetInterface>>> ifaces;
    for (const auto& s : sacnSockets_) {
        std::string key(dmxrx::wireNameOf(s.iface));
        if (std::none_of(ifaces.begin(), ifaces.end(), [&](const auto& i) { return i.first == key; }))
            ifaces.emplace_back(std::move(key), s.iface);
    }
    for (const auto& [key, iface] : ifaces) reportJoins(key, joinGroups(key, iface));
}
