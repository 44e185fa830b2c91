#pragma once
// Where a received datagram really arrived and where it was addressed, read
// from the control data the kernel hands over with it (IP_PKTINFO), and the
// test that tells a datagram addressed to one host from a broadcast or a
// multicast one. Pure: no I/O.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct DMXArrival {
    // The index of the interface the datagram arrived on.
    std::optional<std::uint32_t> ifIndex;
    // The destination address in the IP header, first octet most significant.
    std::optional<std::uint32_t> dst;

    bool operator==(const DMXArrival&) const = default;
};

namespace DMXArrivals {

// Reads the IP_PKTINFO record of `control`, of which the kernel filled in
// `length` bytes (a negative length counts as none). Malformed control data
// ends the walk at the first bad record; what was read before it counts.
DMXArrival parse(std::span<const std::byte> control, long length);

// The dotted quad as a number, or nothing when it is not four numbers 0-255.
std::optional<std::uint32_t> dottedQuad(const std::optional<std::string>& text);

// False for the limited broadcast, any multicast group and the directed
// broadcast of ip/netmask. An address or netmask that does not read (or a
// netmask of all ones or none) leaves only the first two as not unicast.
bool isUnicast(std::uint32_t dst, const std::optional<std::string>& ip, const std::optional<std::string>& netmask);

// The port-address of an ArtDmx packet, or nothing for anything else.
std::optional<int> artDmxUniverse(std::span<const std::uint8_t> datagram);
// True for an ArtPollReply (by its header and OpCode only).
bool isArtPollReply(std::span<const std::uint8_t> datagram);

} // namespace DMXArrivals
