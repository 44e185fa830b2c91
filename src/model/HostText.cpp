/*
 * Separates a port from a host text, then strips brackets from what is left.
 */
#include "model/HostText.h"

#include <algorithm>
#include <charconv>

HostText HostText::split(std::string_view text) {
    HostText parts{std::string(text), std::nullopt};
    // Without this test "fe80::1" would lose its last group as port 1.
    const bool bareIPv6 = !text.starts_with('[') && std::count(text.begin(), text.end(), ':') > 1;
    const auto colon = text.rfind(':');
    if (!bareIPv6 && colon != std::string_view::npos) {
        const std::string_view tail = text.substr(colon + 1);
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(tail.data(), tail.data() + tail.size(), value);
        const bool digitsOnly = !tail.empty() && tail.find_first_not_of("0123456789") == std::string_view::npos;
        // A tail that fails, such as "70000", stays part of the host; ec catches numbers too large
        // for unsigned.
        if (digitsOnly && ec == std::errc{} && end == tail.data() + tail.size() && value <= 65535) {
            parts.host = std::string(text.substr(0, colon));
            parts.port = static_cast<std::uint16_t>(value);
        }
    }
    // Runs after the port is cut, so "[::1]:80" becomes "[::1]" and then "::1".
    if (parts.host.size() >= 2 && parts.host.front() == '[' && parts.host.back() == ']')
        parts.host = parts.host.substr(1, parts.host.size() - 2);
    return parts;
}

std::string ipOnly(std::string_view text) { return HostText::split(text).host; }
