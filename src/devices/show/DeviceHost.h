#pragma once
// A device's host as the operator writes it: an address, optionally followed
// by a colon and a port. Pure.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace DeviceHost {

struct Target {
    std::string address;
    std::uint16_t port = 0;
    bool operator==(const Target&) const = default;
};

// The text after the last colon is the port when it is non-empty and reads
// as a decimal number up to 65535; otherwise the whole text is the address
// and the port is the default. Nothing when that leaves no address, or a
// port no connection can use (0).
std::optional<Target> split(std::string_view host, std::uint16_t defaultPort);

} // namespace DeviceHost
