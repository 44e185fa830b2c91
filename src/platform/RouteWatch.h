#pragma once
// Says whether the kernel's network picture has moved: a link, an IPv4 or
// IPv6 address, a route, a routing rule or a next hop added, changed or
// removed in the network namespace the watch was made in. An rtnetlink
// socket subscribed to those changes; the kernel queues its word on the
// socket as part of the change itself, so whoever asks after a change has
// returned hears of it.
//
// Not thread-safe: one owner asks it.
namespace platform {

class RouteWatch {
public:
    // Made in the calling thread's network namespace.
    RouteWatch();
    ~RouteWatch();
    RouteWatch(const RouteWatch&) = delete;
    RouteWatch& operator=(const RouteWatch&) = delete;

    // False when the socket could not be made: changed() then always says yes.
    bool watching() const { return fd_ >= 0; }

    // True when anything changed since the last call (or since the watch was
    // made), and whenever the watch cannot tell: no socket, words lost to a
    // full queue, a read that failed. Reads what the kernel queued without
    // waiting: one read when nothing changed.
    bool changed();

private:
    int fd_ = -1;
};

} // namespace platform
