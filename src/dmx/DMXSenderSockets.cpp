// The sender's sockets: one per interface and kind, opened on first use and
// kept until the next configuration. None is bound to an address or a port
// of ours: the system picks the source port. Our own multicast is not
// looped back to this machine, and the Art-Net sockets' source ports are
// noted so that our receiver leaves out our own broadcasts, which the
// system always loops back. Everything here runs on the sender's queue.
#include "dmx/DMXSender.h"

#include "dmx/ArtNetWire.h"
#include "dmx/E131Packets.h"
#include "net/NetIfaces.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Room for a refresh of many universes at once; the kernel caps it at its
// own maximum.
constexpr int sendBuffer = 4 << 20;

// A cached descriptor is reused; a failed open is kept as -1 and tried
// again on the next send.
template <class Open> int cached(std::map<std::string, int>& fds, const std::string& iface, Open open) {
    if (auto it = fds.find(iface); it != fds.end() && it->second >= 0) return it->second;
    const int fd = open();
    const int error = errno;
    fds[iface] = fd;
    errno = error;
    return fd;
}

int newSocket(int family) {
    const int fd = ::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    return fd;
}

// The source port the system gave an IPv4 socket; 0 before it has one.
std::uint16_t localPort(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0 || a.sin_family != AF_INET) return 0;
    return ntohs(a.sin_port);
}

} // namespace

int DMXSender::ensureArtFD(const std::string& iface) {
    return cached(artFDs_, iface, [&] {
        const int fd = newSocket(AF_INET);
        if (fd < 0) return fd;
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
        // Tied to the interface, so a broadcast or a node's address leaves
        // there whatever the routes say.
        if (!iface.empty() && ::if_nametoindex(iface.c_str()) != 0)
            ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, iface.c_str(), static_cast<socklen_t>(iface.size()));
        // The system's choice of source port is taken now rather than at the
        // first send, so that it is noted before anything can come back.
        sockaddr_in any{};
        any.sin_family = AF_INET;
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0) own_->artPortOpened(localPort(fd));
        return fd;
    });
}

int DMXSender::ensureSacnFD(const std::string& iface) {
    return cached(sacnFDs_, iface, [&] {
        const int fd = newSocket(AF_INET);
        if (fd < 0) return fd;
        const unsigned char ttl = 4;
        ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
        const unsigned char loop = 0;
        ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
        // The multicast leaves through the interface that holds this address.
        if (auto it = ifaces_.find(iface); it != ifaces_.end() && !it->second.ip.empty()) {
            in_addr a{};
            if (::inet_pton(AF_INET, it->second.ip.c_str(), &a) == 1)
                ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &a, sizeof a);
        }
        return fd;
    });
}

int DMXSender::ensureSacn6FD(const std::string& iface) {
    return cached(sacn6FDs_, iface, [&] {
        const int fd = newSocket(AF_INET6);
        if (fd < 0) return fd;
        const int hops = 4;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, &hops, sizeof hops);
        const unsigned loop = 0;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_LOOP, &loop, sizeof loop);
        if (!iface.empty()) {
            const unsigned index = ::if_nametoindex(iface.c_str());
            if (index != 0) ::setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_IF, &index, sizeof index);
        }
        return fd;
    });
}

void DMXSender::closeSockets() {
    for (const auto& [_, fd] : artFDs_)
        if (fd >= 0) own_->artPortClosed(localPort(fd));
    for (auto* fds : {&artFDs_, &sacnFDs_, &sacn6FDs_}) {
        for (const auto& [_, fd] : *fds)
            if (fd >= 0) ::close(fd);
        fds->clear();
    }
}

std::optional<std::string> DMXSender::broadcastAddress(const std::string& iface) const {
    if (!iface.empty()) {
        if (auto it = ifaces_.find(iface); it != ifaces_.end()) return it->second.broadcast();
        return std::nullopt;
    }
    // The default route's interface among those the last configuration
    // gave: asking the system for its list here would read the connection
    // names over the system bus with every broadcast.
    const auto route = NetIfaces::defaultRouteInterface();
    if (!route) return std::nullopt;
    if (auto it = ifaces_.find(*route); it != ifaces_.end()) return it->second.broadcast();
    return std::nullopt;
}

int DMXSender::sendTo4(int fd, const std::vector<std::uint8_t>& bytes, const std::string& host,
                       std::uint16_t port) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.c_str(), &to.sin_addr) != 1) return EINVAL;
    const ssize_t n = ::sendto(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to),
                               sizeof to);
    return n == static_cast<ssize_t>(bytes.size()) ? 0 : (n < 0 ? errno : EMSGSIZE);
}

int DMXSender::sendTo6(int fd, const std::vector<std::uint8_t>& bytes, int universe) const {
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    to.sin6_port = htons(E131Packets::port);
    const auto group = ArtNetWire::sacn6GroupBytes(universe);
    std::memcpy(&to.sin6_addr, group.data(), group.size());
    const ssize_t n = ::sendto(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to),
                               sizeof to);
    return n == static_cast<ssize_t>(bytes.size()) ? 0 : (n < 0 ? errno : EMSGSIZE);
}
