#include "platform/RouteWatch.h"

#include <cerrno>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// Links, addresses, routes, rules and next-hop objects: everything the way
// out of this machine is chosen by.
constexpr int kRouteGroups[] = {
    RTNLGRP_LINK,       RTNLGRP_IPV4_IFADDR, RTNLGRP_IPV6_IFADDR, RTNLGRP_IPV4_ROUTE,
    RTNLGRP_IPV6_ROUTE, RTNLGRP_IPV4_RULE,   RTNLGRP_IPV6_RULE,
};
// Kernels before next-hop objects have no such group, and no such objects.
constexpr int kNextHopGroup = 32;  // RTNLGRP_NEXTHOP

int watchSocket() {
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return -1;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    bool ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
    for (int group : kRouteGroups)
        ok = ok && ::setsockopt(fd, SOL_NETLINK, NETLINK_ADD_MEMBERSHIP, &group, sizeof group) == 0;
    if (!ok) {
        ::close(fd);
        return -1;
    }
    (void)::setsockopt(fd, SOL_NETLINK, NETLINK_ADD_MEMBERSHIP, &kNextHopGroup, sizeof kNextHopGroup);
    return fd;
}

} // namespace

RouteWatch::RouteWatch() : fd_(watchSocket()) {}

RouteWatch::~RouteWatch() {
    if (fd_ >= 0) ::close(fd_);
}

bool RouteWatch::changed() {
    if (fd_ < 0) return true;
    // What a word says does not matter, only that one came: each is read
    // into a small buffer and cut short.
    bool moved = false;
    char word[64];
    // Bounded: a queue refilled faster than it is read still says "changed".
    for (int reads = 0; reads < 4096; ++reads) {
        const ssize_t n = ::recv(fd_, word, sizeof word, MSG_DONTWAIT | MSG_TRUNC);
        if (n >= 0) {
            moved = true;
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return moved;
        // ENOBUFS: the queue overflowed and words were lost; anything else:
        // the watch cannot say what happened. Either way, something may have.
        if (errno == ENOBUFS) {
            moved = true;
            continue;
        }
        return true;
    }
    return true;
}

} // namespace platform
