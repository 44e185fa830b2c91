#pragma once
// The moment a message reached the computer, on the monotonic clock, so the
// router matches an event at the time it arrived rather than the time it was
// handled (a busy main thread does not shift debounce windows or range
// edges).
//
// Datagrams: the kernel stamps each one on receipt (SO_TIMESTAMPNS) with
// the wall clock; the stamp comes with the datagram as a control message,
// and is moved onto the monotonic clock by its age: arrival = now_mono −
// (now_wall − stamp). MIDI packets carry a monotonic stamp already.
#include "platform/Clock.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <sys/socket.h>
#include <time.h>

namespace ArrivalStamp {

// Asks the kernel to stamp every datagram the socket receives.
bool enable(int fd);

// The kernel's receive stamp among the control messages of one recvmsg(),
// or nothing (no stamp asked for, or a control area that does not hold a
// whole, well-formed one).
std::optional<timespec> kernelStamp(const msghdr& msg);

// A kernel stamp as an arrival time. Nothing for no stamp or a zero stamp;
// a stamp that is not in the past is now.
std::optional<platform::MonoTime> fromKernel(std::optional<timespec> stamp, platform::MonoTime nowMono,
                                             platform::WallTime nowWall);

// The arrival time of the datagram just received, with the clocks read now.
std::optional<platform::MonoTime> arrival(const msghdr& msg);

// A packet's own monotonic stamp as an arrival time. Nothing for no stamp or
// a zero stamp; a stamp that is not in the past is now.
std::optional<platform::MonoTime> fromHostClock(std::optional<platform::MonoTime> stamp, platform::MonoTime now);

// The two clocks an input reads when it dates a datagram. Tests give their
// own, to step the wall clock as an administrator or a time service can.
struct Clocks {
    std::function<platform::MonoTime()> mono = platform::monoNow;
    std::function<platform::WallTime()> wall = platform::wallNow;
};

// The arrival times of one input's datagrams. A kernel stamp is wall time,
// moved onto the monotonic clock by its age; when the wall clock is stepped
// while a datagram waits, that age is wrong by the step. So the input
// watches the wall clock against the monotonic one between its readings:
// across a step, the stamp is read both ways and the later reading taken
// (never beyond now). And a datagram never arrives before the one read
// before it on the same input: the kernel queues them in order. A stamp
// dated too early would make a real repeat look like a bounce.
class InputArrivals {
public:
    explicit InputArrivals(Clocks clocks = {});

    // The arrival time of the datagram whose control messages these are;
    // nothing when it carries no stamp (it is then handled as arriving now).
    std::optional<platform::MonoTime> arrival(const msghdr& msg);
    std::optional<platform::MonoTime> date(std::optional<timespec> stamp);

    // How far the wall clock may drift from the monotonic one between two
    // readings without counting as a step: a time service slews it by at
    // most 500 parts per million.
    static constexpr std::int64_t steadyNs = 1'000'000;
    static constexpr double slewPerSecond = 0.0005;

private:
    Clocks clocks_;
    std::optional<platform::MonoTime> last_;
    std::int64_t offsetNs_ = 0;  // wall − monotonic, at the last reading
    platform::MonoTime offsetAt_{};
};

} // namespace ArrivalStamp
