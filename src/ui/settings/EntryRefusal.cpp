/*
 * Builds the sentence for one refused port entry, and folds several such sentences into one alert
 * body.
 */
#include "ui/settings/EntryRefusal.h"

#include <algorithm>

namespace EntryRefusal {

std::string portFault(std::string_view typed, std::string_view holder, int port) {
    return "\u201c" + std::string(typed) + "\u201d is not a UDP port \u2014 use 1\u201365535. " + std::string(holder) +
           " stays on port " + std::to_string(port) + ".";
}

std::string alertText(const std::vector<std::string>& faults) {
    std::vector<std::string> seen;
    std::string text;
    for (const auto& fault : faults) {
        // Repeats are dropped at their second meeting, so first-seen order holds: A, empty, B, A
        // gives A and B on two lines.
        if (fault.empty() || std::find(seen.begin(), seen.end(), fault) != seen.end()) continue;
        seen.push_back(fault);
        if (!text.empty()) text += '\n';
        text += fault;
    }
    return text;
}

}  // namespace EntryRefusal
