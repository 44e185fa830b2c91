/*
 * Reads a channel's stored name and contact without changing them.
 */
#include "model/GPIOChannel.h"

std::optional<std::string> GPIOChannel::label() const {
    if (!name) return std::nullopt;
    const std::string& n = *name;
    std::size_t first = n.find_first_not_of(" \t");
    // An empty or all-blank name ends here, so the length computed below cannot wrap.
    if (first == std::string::npos) return std::nullopt;
    std::size_t last = n.find_last_not_of(" \t");
    return n.substr(first, last - first + 1);
}

bool GPIOChannel::isNC() const {
    return contact && contact->size() == 2 && ((*contact)[0] == 'n' || (*contact)[0] == 'N') &&
           ((*contact)[1] == 'c' || (*contact)[1] == 'C');
}
