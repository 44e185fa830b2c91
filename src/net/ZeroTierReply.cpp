/*
 * Turns the body of a ZeroTier network reply into a map from interface to network name, checking
 * each JSON type before reading it, so that odd input yields fewer names or none instead of an
 * exception.
 */
#include "net/ZeroTierReply.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ZeroTierReply {

std::map<std::string, std::string> networkNames(std::string_view body) {
    std::map<std::string, std::string> names;
    const auto reply = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a parse error gives a discarded value, which is no array and so leaves
    // here too. An empty array passes and names nothing.
    if (!reply.is_array() || !std::all_of(reply.begin(), reply.end(), [](const auto& n) { return n.is_object(); }))
        return names;
    for (const auto& network : reply) {
        const auto device = network.find("portDeviceName");
        const auto name = network.find("name");
        if (device == network.end() || !device->is_string() || name == network.end() || !name->is_string())
            continue;
        const auto& text = name->get_ref<const std::string&>();
        if (text.empty()) continue;
        names[device->get<std::string>()] = text;
    }
    return names;
}

} // namespace ZeroTierReply
