#include "net/HostPort.h"

#include <charconv>

std::optional<HostPort> HostPort::split(const std::string& text, std::uint16_t defaultPort) {
    HostPort hp{text, defaultPort};
    const auto colon = text.rfind(':');
    if (colon != std::string::npos) {
        const std::string tail = text.substr(colon + 1);
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(tail.data(), tail.data() + tail.size(), value);
        const bool digitsOnly = !tail.empty() && tail.find_first_not_of("0123456789") == std::string::npos;
        if (digitsOnly && ec == std::errc{} && end == tail.data() + tail.size() && value <= 65535) {
            hp.host = text.substr(0, colon);
            hp.port = static_cast<std::uint16_t>(value);
        }
    }
    if (hp.host.size() >= 2 && hp.host.front() == '[' && hp.host.back() == ']')
        hp.host = hp.host.substr(1, hp.host.size() - 2);
    if (hp.host.empty() || hp.port == 0) return std::nullopt;
    return hp;
}
