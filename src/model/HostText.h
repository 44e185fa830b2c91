#pragma once
// A device's host text as the show stores it: a name or an address,
// optionally followed by ":" and a port, an IPv6 address in brackets when a
// port follows it ("[fe80::1]:9990"). Every reader of a host text reads it
// this one way: the clients that dial it (HostPort), the gate that judges
// where it leads, the lists that compare addresses and the name look-ups,
// so that they all mean the same device.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct HostText {
    std::string host;                   // without brackets; may be empty
    std::optional<std::uint16_t> port;  // the port written after the host, 0-65535

    // The port is the text after the last ":" when that is a decimal number
    // up to 65535, unless the text is a bare IPv6 address (two or more ":"
    // and no brackets: no host and port reads so); otherwise the whole text
    // is the host and there is no port. An IPv6 address in brackets
    // ("[::1]:80", "[::1]") is the host without them.
    static HostText split(std::string_view text);
};

// The host part of a host text, read as HostText::split reads it:
// "10.0.0.5:9990" → "10.0.0.5", "[fe80::1]:9990" → "fe80::1",
// "fe80::1" → "fe80::1", "hub.local" → "hub.local".
std::string ipOnly(std::string_view text);
