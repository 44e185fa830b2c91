#pragma once
// A DMX level (0–255) as the operator reads it everywhere: its percentage
// with the raw value.
#include <cstdint>
#include <string>

namespace DMXLevel {

// The level clamped to 0–255, as a whole percentage (halves away from zero):
// 127 → 50, 191 → 75, 254 → 100.
int percent(std::int64_t level);

// "50% (128)"; the raw value is shown as given, not clamped: "100% (300)".
std::string text(std::int64_t level);

// "50–100% (128…255)", or text(lo) when both are equal. The two keep their
// order: range(200, 100) is "78–39% (200…100)".
std::string range(std::int64_t lo, std::int64_t hi);

} // namespace DMXLevel
