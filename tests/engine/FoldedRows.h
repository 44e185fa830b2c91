#pragma once
// Reading the rows the log throttle folds: a folded row ends in "  (×N)".
#include <string>

namespace foldedrows {

// How many rows (or notes) a row stands for: the N of its "  (×N)", else one.
inline long long standsFor(const std::string& message) {
    const std::string mark = "  (\u00D7";
    const auto at = message.rfind(mark);
    if (at == std::string::npos || !message.ends_with(")")) return 1;
    return std::stoll(message.substr(at + mark.size()));
}

}  // namespace foldedrows
