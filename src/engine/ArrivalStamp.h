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

} // namespace ArrivalStamp
