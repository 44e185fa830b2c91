#pragma once
// Byte layouts that the DMX sender and the DMX receiver share: the ArtPoll
// packet, the multicast groups of an sACN universe, and the places in an
// ArtPollReply that say what a node can do. Pure; no I/O.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ArtNetWire {

// Every Art-Net packet is sent to, and received on, this UDP port.
inline constexpr std::uint16_t port = 6454;

// The 14-byte ArtPoll: ID, OpCode 0x2000, protocol version 14, Flags 0x02
// (reply whenever the node's conditions change), DiagPriority 0.
std::vector<std::uint8_t> poll();

// The IPv4 multicast group of an sACN universe as dotted text:
// 239.255.<high byte>.<low byte>.
std::string sacn4Group(int universe);

// The IPv6 multicast group of an sACN universe: ff18::83:00:<high>:<low>.
std::array<std::uint8_t, 16> sacn6GroupBytes(int universe);

// Offsets and bits of an ArtPollReply.
namespace Reply {
inline constexpr int status1 = 23;        // offset of Status1
inline constexpr int status2 = 212;       // offset of Status2
inline constexpr int speaks15Bits = 0x08; // Status2 bit: 15-bit Port-Address supported
} // namespace Reply

} // namespace ArtNetWire
