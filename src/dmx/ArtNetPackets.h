#pragma once
// The Art-Net packets the program speaks: ArtDmx (levels of one universe),
// ArtPoll (who is there?) and ArtPollReply (a node and the universes it
// outputs). Builders and readers are pure functions over bytes: no I/O, no
// state, callable from any thread. The OpCode, the Port of ArtPollReply and
// the universe of ArtDmx are little-endian, as Art-Net fixes them; every
// other multi-byte field is big-endian. ArtPoll itself is built by
// ArtNetWire::poll().
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ArtNetPackets {

using Bytes = std::vector<std::uint8_t>;
using View = std::span<const std::uint8_t>;
using Levels = std::array<std::uint8_t, 512>;  // slot 1 at index 0

// "Art-Net" and a zero byte: the head of every packet.
inline constexpr std::array<std::uint8_t, 8> id{'A', 'r', 't', '-', 'N', 'e', 't', 0};

enum class OpCode : std::uint16_t {
    poll = 0x2000,
    pollReply = 0x2100,
    dmx = 0x5000,
};

inline constexpr std::size_t dmxSize = 530;
inline constexpr std::size_t pollReplySize = 239;

// Shorter datagrams are not Art-Net to us.
inline constexpr std::size_t headerMinimum = 12;
// An ArtDmx this long names its universe; one of at least dmxLevelsMinimum
// bytes also carries Length and levels.
inline constexpr std::size_t dmxMinimum = 16;
inline constexpr std::size_t dmxLevelsMinimum = 20;
// Shorter ArtPollReply datagrams are ignored.
inline constexpr std::size_t pollReplyMinimum = 212;

// The highest 15-bit Port-Address.
inline constexpr std::uint16_t lastUniverse = 0x7FFF;

// How this program names itself in its poll replies. A reply heard back
// from one of this machine's own addresses with this short name is its own.
inline constexpr std::string_view shortName = "Parlane";
inline constexpr std::string_view longName = "Parlane cue translator";

// The 530-byte ArtDmx for a Port-Address: SubUni is its low byte, Net its
// next seven bits (bit 15 cannot be sent), Length 512.
Bytes dmx(std::uint8_t sequence, std::uint16_t universe, const Levels& levels);

// The four bytes of IP Address and BindIp for an interface's address text:
// the dot-separated pieces that read as numbers 0-255 (empty or unreadable
// pieces dropped) when exactly four remain, else 0.0.0.0. The empty text
// (no interface) gives 0.0.0.0.
std::array<std::uint8_t, 4> replyAddress(std::string_view ipText);

// The 239-byte ArtPollReply that offers up to four universes sharing one
// group (universe >> 4) as outputs, answered from the interface address
// `ipText`; `bindIndex` numbers the replies of one answer from 1. Nothing
// when there are more than four universes, a universe outside the group, or
// a group beyond the 15-bit Port-Address. With no universe it is a reply
// without ports.
std::optional<Bytes> pollReply(std::string_view ipText, std::uint16_t group,
                               std::span<const std::uint16_t> universes, std::uint8_t bindIndex);

// The kind of an Art-Net datagram: absent when it is shorter than 12 bytes,
// does not begin with the ID, or has an OpCode this program does not serve.
// An ArtPoll needs nothing more to be answered.
std::optional<OpCode> opCode(View datagram);

// An ArtDmx as read.
struct Dmx {
    // Bytes 14 and 15 as one little-endian number, bit 15 included: a
    // sender that sets the top bit of Net speaks of a universe above 32767.
    std::uint16_t universe = 0;
    std::uint8_t sequence = 0;  // 0: the sender does not count
    // Absent when the datagram stops before Length (shorter than 20 bytes):
    // it only tells that the universe is being sent. Otherwise the levels of
    // slots 1..n, n the smallest of the bytes after Length, Length itself
    // and 512; a Length of 0 gives a frame with no slots.
    std::optional<std::vector<std::uint8_t>> slots;

    bool operator==(const Dmx&) const = default;
};

// The ArtDmx in a datagram; absent when it is not an ArtDmx or is shorter
// than 16 bytes.
std::optional<Dmx> readDmx(View datagram);

// The same ArtDmx read in place: the slots stay a view into the datagram
// (valid while it lives), and nothing is allocated. readDmx is this view
// made owning.
struct DmxView {
    std::uint16_t universe = 0;
    std::uint8_t sequence = 0;
    std::optional<View> slots;  // as Dmx::slots
};
std::optional<DmxView> viewDmx(View datagram);

// An ArtPollReply as read: the node's short name and the universe of each
// of its first four ports that outputs data (PortTypes bit 7), in port
// order; a universe offered on two ports is listed twice.
struct PollReply {
    std::string shortName;
    std::vector<std::uint16_t> outputs;

    bool operator==(const PollReply&) const = default;
};

// The ArtPollReply in a datagram; absent when it is not one or is shorter
// than 212 bytes.
std::optional<PollReply> readPollReply(View datagram);

} // namespace ArtNetPackets
