#pragma once
// The length of a relay pulse when a gpioRelay action gives none.

namespace GPIOPulse {

inline constexpr int defaultMs = 500;

} // namespace GPIOPulse
