/*
 * Turns Art-Net packets into bytes and back. The builders start from a zero-filled buffer of the
 * packet's full size and write at fixed offsets, so whatever they leave out is sent as zero. The
 * readers first ask opCode, which checks minimum length, ID and OpCode, and then apply their own
 * length minimum before touching later bytes. readDmx copies what viewDmx finds, so both follow
 * the same length rules.
 */
#include "dmx/ArtNetPackets.h"

#include "dmx/ArtNetWire.h"
#include "dmx/WireText.h"

#include <algorithm>
#include <charconv>

namespace ArtNetPackets {

namespace {

constexpr std::uint8_t protVerLo = 14;

constexpr std::uint8_t portOutputsData = 0x80;    // PortTypes: output from the network
constexpr std::uint8_t dataBeingOutput = 0x80;    // GoodOutputA
constexpr std::uint8_t status1FrontPanel = 0xD0;  // indicators normal, Port-Address set by front panel
constexpr std::uint16_t replyPort = 0x1936;

// Offsets of an ArtPollReply.
constexpr std::size_t ipAddressAt = 10;
constexpr std::size_t netSwitchAt = 18;
constexpr std::size_t subSwitchAt = 19;
constexpr std::size_t shortNameAt = 26;
constexpr std::size_t shortNameSize = 18;
constexpr std::size_t longNameAt = 44;
constexpr std::size_t longNameSize = 64;
constexpr std::size_t numPortsLoAt = 173;
constexpr std::size_t portTypesAt = 174;
constexpr std::size_t goodOutputAAt = 182;
constexpr std::size_t swOutAt = 190;
constexpr std::size_t bindIpAt = 207;
constexpr std::size_t bindIndexAt = 211;
constexpr std::size_t maxPorts = 4;

void putLE16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void putOpCode(Bytes& b, OpCode op) { putLE16(b, 8, static_cast<std::uint16_t>(op)); }

// Copies at most size - 1 bytes, so a long text is cut and the zero already in the buffer ends it:
// the 18-byte short name field takes 17 characters. The buffer must therefore be zero-filled
// beforehand.
void putText(Bytes& b, std::size_t at, std::size_t size, std::string_view text) {
    std::copy_n(text.begin(), std::min(text.size(), size - 1), b.begin() + static_cast<std::ptrdiff_t>(at));
}

// Does no bounds check, so the length must be tested first: the 12-byte minimum covers the read at
// 8, the 16-byte one the read at 14.
std::uint16_t getLE16(View d, std::size_t at) { return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8)); }

} // namespace

Bytes dmx(std::uint8_t sequence, std::uint16_t universe, const Levels& levels) {
    Bytes b(dmxSize, 0);
    std::copy(id.begin(), id.end(), b.begin());
    putOpCode(b, OpCode::dmx);
    b[10] = 0;
    b[11] = protVerLo;
    b[12] = sequence;
    b[13] = 0;                                                 // Physical
    b[14] = static_cast<std::uint8_t>(universe & 0xFF);        // SubUni
    // The mask drops bit 15, so universe 0x8123 is sent as SubUni 0x23 and Net 0x01, the same
    // bytes as 0x0123.
    b[15] = static_cast<std::uint8_t>((universe >> 8) & 0x7F); // Net
    b[16] = static_cast<std::uint8_t>(levels.size() >> 8);     // Length, high byte first
    b[17] = static_cast<std::uint8_t>(levels.size() & 0xFF);
    std::copy(levels.begin(), levels.end(), b.begin() + 18);
    return b;
}

std::array<std::uint8_t, 4> replyAddress(std::string_view ipText) {
    std::array<std::uint8_t, 4> out{};
    std::size_t kept = 0;
    std::size_t start = 0;
    // The last piece ends at size, so start becomes size + 1 and stops the loop. Equality still
    // enters for empty text or after a trailing dot, giving an empty piece that is skipped.
    while (start <= ipText.size()) {
        std::size_t dot = ipText.find('.', start);
        if (dot == std::string_view::npos) dot = ipText.size();
        const char* b = ipText.data() + start;
        const char* e = ipText.data() + dot;
        unsigned v = 0;
        const auto [ptr, ec] = std::from_chars(b, e, v);
        if (b != e && ec == std::errc() && ptr == e && v <= 255) {
            if (kept == out.size()) return {};  // a fifth number
            out[kept++] = static_cast<std::uint8_t>(v);
        }
        start = dot + 1;
    }
    return kept == out.size() ? out : std::array<std::uint8_t, 4>{};
}

std::optional<Bytes> pollReply(std::string_view ipText, std::uint16_t group,
                               std::span<const std::uint16_t> universes, std::uint8_t bindIndex) {
    // The port limit keeps the per-port writes below inside their four-byte fields. The highest
    // group accepted is 0x7FF.
    if (universes.size() > maxPorts || group > (lastUniverse >> 4)) return std::nullopt;
    if (std::any_of(universes.begin(), universes.end(), [group](std::uint16_t u) { return (u >> 4) != group; }))
        return std::nullopt;

    Bytes b(pollReplySize, 0);
    std::copy(id.begin(), id.end(), b.begin());
    putOpCode(b, OpCode::pollReply);
    const auto ip = replyAddress(ipText);
    std::copy(ip.begin(), ip.end(), b.begin() + ipAddressAt);
    putLE16(b, 14, replyPort);
    b[16] = 0;  // VersInfoH
    b[17] = 1;  // VersInfoL
    // The group holds bits 4 to 14 of the Port-Address. Universe 0x1234 has group 0x123, sent as
    // 0x12 here, 0x03 in the next field and 0x04 in its port's SwOut byte.
    b[netSwitchAt] = static_cast<std::uint8_t>((group >> 4) & 0x7F);
    b[subSwitchAt] = static_cast<std::uint8_t>(group & 0x0F);
    b[20] = 0x00;  // OemHi
    b[21] = 0xFF;  // Oem
    b[ArtNetWire::Reply::status1] = status1FrontPanel;
    putText(b, shortNameAt, shortNameSize, shortName);
    putText(b, longNameAt, longNameSize, longName);
    b[numPortsLoAt] = static_cast<std::uint8_t>(universes.size());
    for (std::size_t i = 0; i < universes.size(); ++i) {
        b[portTypesAt + i] = portOutputsData;
        b[goodOutputAAt + i] = dataBeingOutput;
        b[swOutAt + i] = static_cast<std::uint8_t>(universes[i] & 0x0F);
    }
    std::copy(ip.begin(), ip.end(), b.begin() + bindIpAt);
    b[bindIndexAt] = bindIndex;
    b[ArtNetWire::Reply::status2] = ArtNetWire::Reply::speaks15Bits;
    return b;
}

std::optional<OpCode> opCode(View d) {
    // The size test has to come first, because std::equal reads eight bytes of d without knowing
    // its length.
    if (d.size() < headerMinimum || !std::equal(id.begin(), id.end(), d.begin())) return std::nullopt;
    switch (getLE16(d, 8)) {
    case static_cast<std::uint16_t>(OpCode::poll): return OpCode::poll;
    case static_cast<std::uint16_t>(OpCode::pollReply): return OpCode::pollReply;
    case static_cast<std::uint16_t>(OpCode::dmx): return OpCode::dmx;
    default: return std::nullopt;
    }
}

std::optional<DmxView> viewDmx(View d) {
    if (opCode(d) != OpCode::dmx || d.size() < dmxMinimum) return std::nullopt;
    DmxView out;
    out.sequence = d[12];
    out.universe = getLE16(d, 14);
    if (d.size() >= dmxLevelsMinimum) {
        const std::size_t length = static_cast<std::size_t>((d[16] << 8) | d[17]);
        // A 100-byte datagram with Length 512 yields 82 slots. The subtraction cannot wrap, since
        // at least 20 bytes are present here.
        const std::size_t n = std::min({d.size() - 18, length, std::size_t{512}});
        out.slots = d.subspan(18, n);
    }
    return out;
}

std::optional<Dmx> readDmx(View d) {
    const auto v = viewDmx(d);
    if (!v) return std::nullopt;
    Dmx out;
    out.universe = v->universe;
    out.sequence = v->sequence;
    // An empty view still creates a vector, which keeps a frame without slots distinct from a
    // datagram that stops before Length.
    if (v->slots) out.slots.emplace(v->slots->begin(), v->slots->end());
    return out;
}

std::optional<PollReply> readPollReply(View d) {
    if (opCode(d) != OpCode::pollReply || d.size() < pollReplyMinimum) return std::nullopt;
    PollReply out;
    out.shortName = WireText::zeroEnded(d.subspan(shortNameAt, shortNameSize));
    const auto base = static_cast<std::uint16_t>(((d[netSwitchAt] & 0x7F) << 8) | ((d[subSwitchAt] & 0x0F) << 4));
    // The clamp keeps a large port count from reading beyond the four-entry fields, which end well
    // before the 212-byte minimum.
    const std::size_t ports = std::min<std::size_t>(d[numPortsLoAt], maxPorts);
    for (std::size_t i = 0; i < ports; ++i) {
        // Ports without the output bit are skipped, so a position in outputs is not a port number.
        if (d[portTypesAt + i] & portOutputsData)
            out.outputs.push_back(static_cast<std::uint16_t>(base | (d[swOutAt + i] & 0x0F)));
    }
    return out;
}

} // namespace ArtNetPackets
