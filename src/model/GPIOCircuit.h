#pragma once
// Whether a relay's circuit is closed: a normally-open contact closes it
// while the relay is energised, a normally-closed contact while it is not.

namespace GPIOCircuit {

constexpr bool closed(bool relayOn, bool nc) { return relayOn != nc; }

// "CLOSED" or "OPEN".
constexpr const char* word(bool relayOn, bool nc) { return closed(relayOn, nc) ? "CLOSED" : "OPEN"; }

} // namespace GPIOCircuit
