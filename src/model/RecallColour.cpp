/*
 * Brings colour names into the form the list of names uses, so that typed variants such as " Blue"
 * are recognised as "blue".
 */
#include "model/RecallColour.h"

#include "platform/Text.h"

#include <algorithm>

namespace RecallColour {

std::string normalised(std::string_view name) {
    auto blankOrTab = [](char c) { return c == ' ' || c == '\t'; };
    while (!name.empty() && blankOrTab(name.front())) name.remove_prefix(1);
    while (!name.empty() && blankOrTab(name.back())) name.remove_suffix(1);
    return platform::text::lowercase(name);
}

bool isKnown(const std::optional<std::string>& name) {
    if (!name) return false;
    std::string n = normalised(*name);
    // The list holds "none" for picking, so the search below would accept it.
    if (n == "none") return false;
    return std::find(names.begin(), names.end(), n) != names.end();
}

} // namespace RecallColour
