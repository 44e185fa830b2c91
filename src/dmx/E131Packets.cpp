/*
 * Builds and reads sACN packets as flat byte buffers at fixed offsets, high byte first. A builder
 * allocates the packet zeroed at its final size, writes the shared root layer and its own fields,
 * then fills in each layer's length from the buffer size. The readers check the datagram's size
 * before touching any offset, then its identifier and vectors, and return nullopt on a mismatch.
 * The code keeps no state, so calls do not depend on one another.
 */
#include "dmx/E131Packets.h"

#include "dmx/WireText.h"

#include <algorithm>

namespace E131Packets {

namespace {

// "ASC-E1.17" and three zero bytes.
constexpr std::array<std::uint8_t, 12> acnPacketIdentifier{
    'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};

constexpr std::uint32_t vectorRootData = 0x00000004;
constexpr std::uint32_t vectorRootExtended = 0x00000008;
// The same value as vectorExtendedDiscovery, so the framing vector alone cannot tell the two
// packets apart; the readers test the root vector as well.
constexpr std::uint32_t vectorDataPacket = 0x00000002;
constexpr std::uint32_t vectorExtendedDiscovery = 0x00000002;
constexpr std::uint32_t vectorUniverseList = 0x00000001;
constexpr std::uint8_t vectorDmpSetProperty = 0x02;
constexpr std::uint8_t addressAndDataType = 0xA1;

// Where each layer's Flags and Length pair sits.
constexpr std::size_t rootLayer = 16;
constexpr std::size_t framingLayer = 38;
// Follows the universe, which takes bytes 113 and 114.
constexpr std::size_t dmpLayer = 115;
// The 64-byte source name ends at 107; bytes 108 to 111 keep the zeros of the new buffer.
constexpr std::size_t discoveryLayer = 112;

// The put and get helpers do no bounds check: the caller must have sized or measured the buffer
// first.
void put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

template <std::size_t N>
void putBytes(Bytes& b, std::size_t at, const std::array<std::uint8_t, N>& v) {
    std::copy(v.begin(), v.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

// The Flags and Length pair of the layer that begins at `at`: flags 0x7 in
// the high nibble, then the 12-bit count of bytes from the pair to the end
// of the packet. Every layer ends where the packet ends, so the length comes
// from the finished buffer and cannot disagree with it.
void putFlagsAndLength(Bytes& b, std::size_t at) {
    // For a 638-byte packet the root layer at 16 gets 622, or 0x26E, written as 0x72 0x6E.
    const std::size_t length = b.size() - at;
    b[at] = static_cast<std::uint8_t>(0x70 | ((length >> 8) & 0x0F));
    b[at + 1] = static_cast<std::uint8_t>(length & 0xFF);
}

// Preamble Size, Post-amble Size, the identifier, the root vector and the CID.
void putRootLayer(Bytes& b, std::uint32_t vector, const CID& cid) {
    put16(b, 0, 0x0010);
    put16(b, 2, 0x0000);
    putBytes(b, 4, acnPacketIdentifier);
    // Bytes 16 and 17 are skipped here; putFlagsAndLength writes them.
    put32(b, 18, vector);
    putBytes(b, 22, cid);
}

std::uint16_t get16(View d, std::size_t at) {
    return static_cast<std::uint16_t>((d[at] << 8) | d[at + 1]);
}

std::uint32_t get32(View d, std::size_t at) {
    return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) | (std::uint32_t{d[at + 2]} << 8) |
           std::uint32_t{d[at + 3]};
}

// Reads up to byte 15, so the size must be checked before the call.
bool hasIdentifier(View d) {
    return std::equal(acnPacketIdentifier.begin(), acnPacketIdentifier.end(), d.begin() + 4);
}

} // namespace

Bytes data(const DataFields& fields, const Levels& levels) {
    Bytes b(dataSize, 0);
    putRootLayer(b, vectorRootData, fields.cid);
    put32(b, 40, vectorDataPacket);
    putBytes(b, 44, fields.sourceName);
    b[108] = fields.priority;
    put16(b, 109, 0);  // Synchronization Address: none
    b[111] = fields.sequenceNumber;
    b[112] = fields.options;
    put16(b, 113, fields.universe);
    b[117] = vectorDmpSetProperty;
    b[118] = addressAndDataType;
    put16(b, 119, 0x0000);  // First Property Address
    put16(b, 121, 0x0001);  // Address Increment
    // The count includes the START code: 512 levels give 513, and viewData takes the one off
    // again.
    put16(b, 123, static_cast<std::uint16_t>(1 + levels.size()));
    b[125] = 0x00;  // DMX START code: levels
    putBytes(b, 126, levels);
    for (std::size_t layer : {rootLayer, framingLayer, dmpLayer}) putFlagsAndLength(b, layer);
    return b;
}

Bytes discovery(const CID& cid, const SourceName& sourceName, std::span<const std::uint16_t> universes) {
    // Universes past discoveryCapacity are left out, as the packet is marked as the sole page. An
    // empty list gives a packet of just the head, which announces no universes.
    const std::size_t n = std::min(universes.size(), discoveryCapacity);
    Bytes b(discoveryHeadSize + 2 * n, 0);
    putRootLayer(b, vectorRootExtended, cid);
    put32(b, 40, vectorExtendedDiscovery);
    putBytes(b, 44, sourceName);
    put32(b, 114, vectorUniverseList);
    b[118] = 0;  // Page
    b[119] = 0;  // Last Page
    for (std::size_t i = 0; i < n; ++i) put16(b, discoveryHeadSize + 2 * i, universes[i]);
    for (std::size_t layer : {rootLayer, framingLayer, discoveryLayer}) putFlagsAndLength(b, layer);
    return b;
}

// The source name and slots returned are views into the datagram, so it must outlive them;
// readData makes copies instead.
std::optional<DataView> viewData(View d) {
    if (d.size() < dataMinimum) return std::nullopt;
    if (get16(d, 0) != 0x0010 || get16(d, 2) != 0x0000 || !hasIdentifier(d) ||
        get32(d, 18) != vectorRootData || get32(d, 40) != vectorDataPacket || d[117] != vectorDmpSetProperty ||
        d[118] != addressAndDataType || get16(d, 119) != 0x0000 || get16(d, 121) != 0x0001)
        return std::nullopt;

    DataView out;
    std::copy_n(d.begin() + 22, out.cid.size(), out.cid.begin());
    out.sourceNameField = d.subspan(44, 64);
    out.priority = d[108];
    out.sequenceNumber = d[111];
    out.previewData = (d[112] & previewData) != 0;
    out.streamTerminated = (d[112] & streamTerminated) != 0;
    out.universe = get16(d, 113);
    out.startCode = d[125];
    // Another START code still returns a view, but with empty slots, so callers must look at
    // startCode before taking the slots as levels.
    if (out.startCode == 0) {
        // A count of 0 announces not even the START code: no slots, never a
        // wrapped-around count.
        const std::size_t count = get16(d, 123);
        const std::size_t announced = count == 0 ? 0 : count - 1;
        // The shortest of the three wins, so a false count cannot reach past the datagram: 10
        // bytes after the head with 513 announced give 10 slots.
        const std::size_t n = std::min({d.size() - dataMinimum, announced, std::size_t{512}});
        out.slots = d.subspan(dataMinimum, n);
    }
    return out;
}

std::optional<Data> readData(View d) {
    const auto v = viewData(d);
    if (!v) return std::nullopt;
    Data out;
    out.cid = v->cid;
    out.sourceName = WireText::zeroEnded(v->sourceNameField);
    out.priority = v->priority;
    out.sequenceNumber = v->sequenceNumber;
    out.previewData = v->previewData;
    out.streamTerminated = v->streamTerminated;
    out.universe = v->universe;
    out.startCode = v->startCode;
    out.slots.assign(v->slots.begin(), v->slots.end());
    return out;
}

std::optional<std::vector<std::uint16_t>> readDiscovery(View d) {
    if (d.size() < discoveryMinimum) return std::nullopt;
    if (!hasIdentifier(d) || get32(d, 18) != vectorRootExtended || get32(d, 40) != vectorExtendedDiscovery ||
        get32(d, 114) != vectorUniverseList)
        return std::nullopt;
    std::vector<std::uint16_t> out;
    // An odd byte left at the end is ignored.
    for (std::size_t at = discoveryHeadSize; at + 2 <= d.size(); at += 2) {
        const std::uint16_t u = get16(d, at);
        // Numbers out of range are skipped without rejecting the packet; order and duplicates stay
        // as received.
        if (u >= firstUniverse && u <= lastUniverse) out.push_back(u);
    }
    return out;
}

// Works on data and discovery packets alike, since the root layer puts the CID at 22 in both. The
// packet type is not checked, and a datagram too short to hold a CID gives false.
bool carriesCID(View datagram, const CID& cid) {
    constexpr std::size_t at = 22;
    return datagram.size() >= at + cid.size() && std::equal(cid.begin(), cid.end(), datagram.begin() + at);
}

} // namespace E131Packets
