/*
 * Turns cue number text into a value and tests a cue event against a trigger's fields. The
 * matching compares numbers rather than text, so a cue written "012" meets a trigger at 12.
 */
#include "engine/EosCueEvent.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace EosCue {

std::string_view rawValue(Action action) {
    switch (action) {
    case Action::fire: return "fire";
    case Action::stop: return "stop";
    case Action::resume: return "resume";
    }
    return "fire";
}

std::optional<double> cueValue(std::string_view text) {
    if (text.empty() || text.size() > 16) return std::nullopt;
    int digits = 0;
    int stops = 0;
    // Signs, exponents and words such as "inf" stop here, because std::from_chars would accept
    // them.
    for (char c : text) {
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.') ++stops;
        else return std::nullopt;
    }
    if (digits == 0 || stops > 1) return std::nullopt;
    double value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
    if (!std::isfinite(value) || value < 0) return std::nullopt;
    return value;
}

bool matches(std::optional<std::int64_t> list, std::optional<double> lo, std::optional<double> hi,
             const Event& event) {
    if (event.action != Action::fire) return false;
    if (list && *list != event.list) return false;
    // Without lo the cue text is not parsed, so even one with no numeric value matches.
    if (!lo) return true;
    auto value = cueValue(event.cue);
    if (!value) return false;
    if (!hi) return *value == *lo;
    // The bounds may come in either order: lo 10 and hi 5 accept 7.5.
    return std::min(*lo, *hi) <= *value && *value <= std::max(*lo, *hi);
}

} // namespace EosCue
