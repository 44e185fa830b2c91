/*
 * Turns receive stamps into monotonic arrival times. kernelStamp pulls the wall-clock stamp out of
 * the control messages and fromKernel converts it by its age; the free arrival() chains the two
 * without memory. InputArrivals adds state: each date() call compares the wall-to-monotonic offset
 * with that of the previous call to notice a step, and keeps its results from running backwards.
 */
#include "engine/ArrivalStamp.h"

#include <cstdlib>
#include <cstring>

namespace ArrivalStamp {

bool enable(int fd) {
    const int on = 1;
    return ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0;
}

std::optional<timespec> kernelStamp(const msghdr& msg) {
    if (msg.msg_control == nullptr) return std::nullopt;
    auto* m = const_cast<msghdr*>(&msg);
    const auto* base = static_cast<const unsigned char*>(msg.msg_control);
    for (cmsghdr* c = CMSG_FIRSTHDR(m); c != nullptr; c = CMSG_NXTHDR(m, c)) {
        // A header that claims less than itself or runs past the control
        // area ends the walk: nothing after it can be trusted.
        const std::size_t offset = static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(c) - base);
        if (c->cmsg_len < sizeof(cmsghdr) || c->cmsg_len > msg.msg_controllen - offset) break;
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
        if (c->cmsg_len < CMSG_LEN(sizeof(timespec))) continue;
        // Copied out bytewise, since the control data need not be aligned for a timespec.
        timespec ts{};
        std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
        if (ts.tv_sec < 0 || ts.tv_nsec < 0 || ts.tv_nsec >= 1000000000L) return std::nullopt;
        return ts;
    }
    return std::nullopt;
}

std::optional<platform::MonoTime> fromKernel(std::optional<timespec> stamp, platform::MonoTime nowMono,
                                             platform::WallTime nowWall) {
    if (!stamp || (stamp->tv_sec == 0 && stamp->tv_nsec == 0)) return std::nullopt;
    const auto since = std::chrono::seconds(stamp->tv_sec) + std::chrono::nanoseconds(stamp->tv_nsec);
    const platform::WallTime at(std::chrono::duration_cast<platform::WallClock::duration>(since));
    if (at >= nowWall) return nowMono;
    // A stamp 20 ms behind nowWall gives nowMono minus 20 ms.
    return nowMono - std::chrono::duration_cast<platform::MonoClock::duration>(nowWall - at);
}

std::optional<platform::MonoTime> arrival(const msghdr& msg) {
    const auto stamp = kernelStamp(msg);
    if (!stamp) return std::nullopt;
    return fromKernel(stamp, platform::monoNow(), platform::wallNow());
}

std::optional<platform::MonoTime> fromHostClock(std::optional<platform::MonoTime> stamp, platform::MonoTime now) {
    if (!stamp || stamp->time_since_epoch().count() == 0) return std::nullopt;
    return *stamp < now ? *stamp : now;
}

namespace {
std::int64_t offsetOf(platform::MonoTime mono, platform::WallTime wall) {
    using std::chrono::duration_cast;
    using std::chrono::nanoseconds;
    return duration_cast<nanoseconds>(wall.time_since_epoch()).count() -
           duration_cast<nanoseconds>(mono.time_since_epoch()).count();
}
}  // namespace

// The first offset is taken here, so the first date() call already has a baseline to compare with.
InputArrivals::InputArrivals(Clocks clocks) : clocks_(std::move(clocks)) {
    offsetAt_ = clocks_.mono();
    offsetNs_ = offsetOf(offsetAt_, clocks_.wall());
}

std::optional<platform::MonoTime> InputArrivals::arrival(const msghdr& msg) { return date(kernelStamp(msg)); }

std::optional<platform::MonoTime> InputArrivals::date(std::optional<timespec> stamp) {
    const platform::MonoTime nowMono = clocks_.mono();
    const platform::WallTime nowWall = clocks_.wall();
    const std::int64_t offset = offsetOf(nowMono, nowWall);
    const std::int64_t moved = offset - offsetNs_;
    const double since = platform::seconds(nowMono - offsetAt_);
    // The allowance grows with the gap between readings: after 10 s it is 1 ms + 10 × 0.5 ms = 6
    // ms.
    const double allowedNs = static_cast<double>(steadyNs) + since * slewPerSecond * 1e9;
    const bool stepped = static_cast<double>(std::llabs(moved)) > allowedNs;
    // Updated even when there is no stamp, so a step is noticed by one call only.
    offsetNs_ = offset;
    offsetAt_ = nowMono;

    auto at = fromKernel(stamp, nowMono, nowWall);
    if (!at) return std::nullopt;
    // If the wall clock jumps 5 s ahead while a datagram waits 20 ms, the plain reading is 5.02 s
    // ago; taking `moved` back out gives 20 ms ago, which is later and wins.
    if (stepped) {
        // The stamp may have been taken before the step: read it also with
        // the wall clock as it stood then.
        const auto before = fromKernel(stamp, nowMono, nowWall - std::chrono::nanoseconds(moved));
        if (before && *before > *at) at = before;
    }
    // Equal times are allowed; only an earlier one is raised to the previous arrival.
    if (last_ && *at < *last_) at = last_;
    last_ = at;
    return at;
}

} // namespace ArrivalStamp
