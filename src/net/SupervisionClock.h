#pragma once
// The supervision tick's measure of a device client: how long it has shown
// no sign of life, and the words of its restart. A sign of life is a
// connect attempt, a give-up that starts a retry wait, or bytes heard on
// the connection: a client still reading from its device is alive, whether
// or not the device has yet said what makes it connected.
#include "platform/Clock.h"

#include <initializer_list>
#include <optional>
#include <string>

namespace SupervisionClock {

// Seconds since the latest of `signs` (the absent ones left out); nothing
// when none is known.
std::optional<double> idleSeconds(std::initializer_list<std::optional<platform::MonoTime>> signs,
                                  platform::MonoTime now);

// "<who> had not tried to connect in <N> s — restarting it", or, for a
// client whose connection is open but silent, "<who> had not been heard
// from in <N> s — restarting it": a client that has a connection has tried.
// N is the whole seconds.
std::string restartText(const std::string& who, double idleSeconds, bool connectionOpen);

// "<who> connected but never said it was ready in <N> s — restarting it":
// a client whose connection is up, and whose device may well be talking,
// but which has not said what makes it connected (a HyperDeck's connection
// info) within the grace. N is the grace, as the client's Timing has it.
std::string notReadyText(const std::string& who, double graceSeconds);

} // namespace SupervisionClock
