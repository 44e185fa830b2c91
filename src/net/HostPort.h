#pragma once
// The address of a device as the show stores it: a host name or address,
// optionally followed by ":" and a port. Every TCP device client reads it
// the same way before it connects.
#include <cstdint>
#include <optional>
#include <string>

struct HostPort {
    std::string host;        // what to dial: a name or an address, without brackets
    std::uint16_t port = 0;  // 1-65535

    // The host and port as HostText::split reads them: the port after the
    // last ":" when that is a decimal number up to 65535 (and the text is
    // not a bare IPv6 address), else the default; an IPv6 address in
    // brackets ("[::1]:80", "[::1]") is dialled without them. Nothing when
    // there is no host or the port is 0: that text is not usable.
    static std::optional<HostPort> split(const std::string& text, std::uint16_t defaultPort);
};
