/*
 * Narrows the parts HostText reads to a host and port that can be dialled.
 */
#include "net/HostPort.h"

#include "model/HostText.h"

std::optional<HostPort> HostPort::split(const std::string& text, std::uint16_t defaultPort) {
    const HostText parts = HostText::split(text);
    // An absent port is not equal to 0, so it passes and takes the default.
    if (parts.host.empty() || parts.port == std::uint16_t{0}) return std::nullopt;
    return HostPort{parts.host, parts.port.value_or(defaultPort)};
}
