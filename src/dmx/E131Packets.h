#pragma once
// The two ANSI E1.31 (sACN) packets the program speaks: the data packet
// that carries 512 levels of one universe, and the universe discovery
// packet that lists the universes a source sends. Builders and readers are
// pure functions over bytes: no I/O, no state, callable from any thread.
// Every multi-byte field is big-endian. Offsets below count from the start
// of the UDP payload.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace E131Packets {

using Bytes = std::vector<std::uint8_t>;
using View = std::span<const std::uint8_t>;
using CID = std::array<std::uint8_t, 16>;
using SourceName = std::array<std::uint8_t, 64>;  // as SACNSourceName::bytes makes it
using Levels = std::array<std::uint8_t, 512>;     // slot 1 at index 0

inline constexpr std::uint16_t port = 5568;

inline constexpr std::size_t dataSize = 638;
// Shorter data packets are refused on receipt: the datagram must reach the
// DMX START code.
inline constexpr std::size_t dataMinimum = 126;
inline constexpr std::size_t discoveryHeadSize = 120;
inline constexpr std::size_t discoveryMinimum = 122;
// One discovery packet lists at most this many universes (Page and Last
// Page are always 0).
inline constexpr std::size_t discoveryCapacity = 512;

// The universes a data packet may carry; discovery lists skip the others.
inline constexpr std::uint16_t firstUniverse = 1;
inline constexpr std::uint16_t lastUniverse = 63999;
// The universe whose multicast group carries discovery packets.
inline constexpr std::uint16_t discoveryUniverse = 64214;

// Bits of the Options field.
inline constexpr std::uint8_t previewData = 0x80;
inline constexpr std::uint8_t streamTerminated = 0x40;
// A receiver ignores packets whose Priority is above this.
inline constexpr std::uint8_t maxPriority = 200;

// The fields of a data packet that vary from packet to packet.
struct DataFields {
    CID cid{};
    SourceName sourceName{};
    std::uint8_t priority = 100;
    std::uint8_t sequenceNumber = 0;
    std::uint8_t options = 0;
    std::uint16_t universe = 1;
};

// The 638-byte data packet: the fields, START code 0 and the 512 levels.
Bytes data(const DataFields& fields, const Levels& levels);

// The discovery packet listing the first 512 universes given, in the order
// given: 120 + 2 * N bytes.
Bytes discovery(const CID& cid, const SourceName& sourceName, std::span<const std::uint16_t> universes);

// A data packet as read. The fields that receipt does not read (the Flags
// and Length pairs, Synchronization Address, the bits of Options other than
// the two below) are not kept.
struct Data {
    CID cid{};
    std::string sourceName;        // up to its first zero byte, bad UTF-8 replaced
    std::uint8_t priority = 0;     // not refused here: above 200 the receiver ignores the source
    std::uint8_t sequenceNumber = 0;
    bool previewData = false;
    bool streamTerminated = false;
    std::uint16_t universe = 0;
    std::uint8_t startCode = 0;
    // The levels of slots 1..n, where n is the smallest of the bytes after
    // the START code, the Property value count less one, and 512. Empty when
    // the START code is not 0: such a packet carries no levels, yet it is a
    // valid packet of its source (its sequence number still counts).
    std::vector<std::uint8_t> slots;

    bool operator==(const Data&) const = default;
};

// The data packet in a datagram; absent when the datagram is shorter than
// 126 bytes or any fixed field (Preamble Size, Post-amble Size, ACN Packet
// Identifier, the three vectors, Address Type & Data Type, First Property
// Address, Address Increment) differs from what a data packet carries.
std::optional<Data> readData(View datagram);

// The same packet read in place, for a receiver that handles every packet
// of a busy network: the source name and the slots stay views into the
// datagram (valid while it lives), and nothing is allocated. readData is
// this view made owning.
struct DataView {
    CID cid{};
    View sourceNameField;  // the whole 64-byte field; WireText::zeroEnded reads the name
    std::uint8_t priority = 0;
    std::uint8_t sequenceNumber = 0;
    bool previewData = false;
    bool streamTerminated = false;
    std::uint16_t universe = 0;
    std::uint8_t startCode = 0;
    View slots;  // as Data::slots
};
std::optional<DataView> viewData(View datagram);

// The universes a discovery packet lists, in order, skipping 0 and those
// above 63999; absent when the datagram is shorter than 122 bytes or its
// identifier or vectors are not those of universe discovery. A final odd
// byte is ignored.
std::optional<std::vector<std::uint16_t>> readDiscovery(View datagram);

// Whether a datagram carries this CID where every E1.31 packet, data or
// discovery, names its source (the root layer, offsets 22-37). Nothing else
// of the packet is checked.
bool carriesCID(View datagram, const CID& cid);

} // namespace E131Packets
