#pragma once
// Following a network device by its MAC address: when DHCP hands the device
// a new IPv4 address, the orchestration finds its MAC at that address and
// moves the definition there, keeping any ":port" the operator wrote.
//
// A definition takes part when it has `name`, `host` (a host text, read as
// HostText reads it), `mac` and `followMAC`. Following is on unless
// `followMAC` says false.
//
// The host helpers work on the host text alone as well, for code that holds
// only the text.
#include "model/HostText.h"

#include <concepts>
#include <optional>
#include <string>
#include <string_view>

template <class D>
concept MACFollowing = requires(D d) {
    requires std::same_as<decltype(d.name), std::string>;
    requires std::same_as<decltype(d.host), std::string>;
    requires std::same_as<decltype(d.mac), std::optional<std::string>>;
    requires std::same_as<decltype(d.followMAC), std::optional<bool>>;
};

// The host text after a move to newAddress. A host with a ":" keeps what
// follows its first piece: the new address, ":" and the remaining non-empty
// ":"-separated pieces joined with ":" (10.0.0.5:9990 → 10.0.0.7:9990; a
// lone trailing ":" stays). A host without ":" becomes the new address.
std::string moved(std::string_view host, std::string_view newAddress);

// True when the host's address part (ipOnly) is four dot-separated decimal
// numbers 0–255 (ASCII digits only); false for host names, empty pieces,
// more or fewer than four pieces.
bool addressIsIPv4(std::string_view host);

template <MACFollowing D>
bool effFollowMAC(const D& def) {
    return def.followMAC.value_or(true);
}

template <MACFollowing D>
std::string ipOnly(const D& def) {
    return ipOnly(def.host);
}

template <MACFollowing D>
std::string moved(const D& def, std::string_view newAddress) {
    return moved(def.host, newAddress);
}

template <MACFollowing D>
bool addressIsIPv4(const D& def) {
    return addressIsIPv4(def.host);
}
