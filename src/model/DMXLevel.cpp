/*
 * Formats raw DMX levels for display, clamping only the percentage.
 */
#include "model/DMXLevel.h"

#include "model/NumberText.h"

#include <algorithm>
#include <cmath>

namespace DMXLevel {

int percent(std::int64_t level) {
    std::int64_t v = std::clamp<std::int64_t>(level, 0, 255);
    return static_cast<int>(std::round(static_cast<double>(v) / 255.0 * 100.0));
}

std::string text(std::int64_t level) {
    return NumberText::integer(percent(level)) + "% (" + NumberText::integer(level) + ")";
}

std::string range(std::int64_t lo, std::int64_t hi) {
    // Raw levels are compared, not percentages, so 127 and 128 still print as a range: "50–50%
    // (127…128)".
    if (lo == hi) return text(lo);
    return NumberText::integer(percent(lo)) + "\u2013" + NumberText::integer(percent(hi)) + "% (" +
           NumberText::integer(lo) + "\u2026" + NumberText::integer(hi) + ")";
}

} // namespace DMXLevel
