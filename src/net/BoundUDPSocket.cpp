#include "net/BoundUDPSocket.h"

#include <cerrno>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int failClosing(int fd, int error) {
    ::close(fd);
    errno = error;
    return -1;
}

} // namespace

int boundUDPSocket(std::uint16_t port, const std::optional<NetInterface>& iface, bool reusePort,
                   bool bindToIfaceIP) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;

    // A refused option leaves the socket without it; the socket is still usable.
    const int one = 1;
    if (reusePort) {
        // On Linux SO_REUSEADDR alone would let another program bind the same
        // unicast port and take datagrams silently, so it comes only with the
        // deliberate sharing of the receive sockets.
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    }
    ::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
    if (iface && ::if_nametoindex(iface->name.c_str()) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, iface->name.c_str(),
                     static_cast<socklen_t>(iface->name.size()));

    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bindToIfaceIP && iface && !iface->ip.empty()) {
        // An address that does not read is refused rather than widened to
        // every address.
        if (::inet_pton(AF_INET, iface->ip.c_str(), &a.sin_addr) != 1) return failClosing(fd, EINVAL);
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) return failClosing(fd, errno);
    return fd;
}
