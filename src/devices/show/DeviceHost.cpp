/*
 * Splits a host text at its last colon, falling back to the default port when the tail is no port.
 */
#include "devices/show/DeviceHost.h"

#include <charconv>

namespace DeviceHost {

std::optional<Target> split(std::string_view host, std::uint16_t defaultPort) {
    Target t{std::string(host), defaultPort};
    if (const auto colon = host.rfind(':'); colon != std::string_view::npos) {
        const std::string_view tail = host.substr(colon + 1);
        bool digits = !tail.empty();
        for (char c : tail) digits = digits && c >= '0' && c <= '9';
        unsigned value = 0;
        if (digits) {
            const auto [end, ec] = std::from_chars(tail.data(), tail.data() + tail.size(), value);
            // "desk:8000" gives "desk" and 8000; "desk:70000" keeps its whole text as the address,
            // with the default port.
            if (ec == std::errc{} && end == tail.data() + tail.size() && value <= 65535) {
                t.address = std::string(host.substr(0, colon));
                t.port = static_cast<std::uint16_t>(value);
            }
        }
    }
    // Catches ":8000", "desk:0" and a default port of 0.
    if (t.address.empty() || t.port == 0) return std::nullopt;
    return t;
}

} // namespace DeviceHost
