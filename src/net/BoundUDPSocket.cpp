/*
 * Opens IPv4 UDP sockets, enlarges their receive buffer and reads the kernel's count of dropped
 * datagrams. That count comes two ways: with received messages, which needs countKernelDrops() on
 * the socket beforehand, or by asking the socket directly, which does not.
 */
#include "net/BoundUDPSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <linux/sock_diag.h>
#include <unistd.h>

namespace {

// close() may change errno, so the cause is passed in as a value and put back afterwards.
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
    // Port 0 lets the kernel choose a free port. errno is read as an argument, before
    // failClosing() closes the descriptor.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) return failClosing(fd, errno);
    return fd;
}

int raiseReceiveBuffer(int fd) {
    // Read once per process, so a later change of the system limit is not seen. An unreadable or
    // non-positive limit gives 0, which leaves the buffer as it is; the cap keeps the value within
    // an int.
    static const int largest = [] {
        std::ifstream f("/proc/sys/net/core/rmem_max");
        long v = 0;
        if (!(f >> v) || v <= 0) return 0;
        return static_cast<int>(std::min<long>(v, 1 << 30));
    }();
    if (largest > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &largest, sizeof largest);
    int granted = 0;
    socklen_t len = sizeof granted;
    if (::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &len) != 0) return 0;
    // Linux doubles the requested size for its own bookkeeping and reports the doubled figure, so
    // this can exceed the limit asked for.
    return granted;
}

bool countKernelDrops(int fd) {
    const int one = 1;
    return ::setsockopt(fd, SOL_SOCKET, SO_RXQ_OVFL, &one, sizeof one) == 0;
}

std::optional<std::uint32_t> kernelDropsIn(const msghdr& msg) {
    for (const cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(const_cast<msghdr*>(&msg), const_cast<cmsghdr*>(c))) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SO_RXQ_OVFL) continue;
        // The length is checked before the copy, so a truncated control message is never read past
        // its end.
        if (c->cmsg_len < CMSG_LEN(sizeof(std::uint32_t))) return std::nullopt;
        std::uint32_t count = 0;
        std::memcpy(&count, CMSG_DATA(c), sizeof count);
        return count;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> kernelDropsOf(int fd) {
    std::uint32_t info[SK_MEMINFO_VARS] = {};
    socklen_t len = sizeof info;
    // The kernel sets len to what it wrote; the drop count is used only if the answer reaches that
    // slot.
    if (::getsockopt(fd, SOL_SOCKET, SO_MEMINFO, info, &len) != 0 || len <= SK_MEMINFO_DROPS * sizeof(std::uint32_t))
        return std::nullopt;
    return info[SK_MEMINFO_DROPS];
}
