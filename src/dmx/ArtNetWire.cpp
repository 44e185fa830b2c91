/*
 * Builds the ArtPoll packet and the sACN multicast group addresses; both address forms carry the
 * low 16 bits of the universe, split by the same two helpers.
 */
#include "dmx/ArtNetWire.h"

#include "dmx/ArtNetPackets.h"

#include <algorithm>

namespace ArtNetWire {

namespace {

std::uint8_t high(int universe) { return static_cast<std::uint8_t>((static_cast<unsigned>(universe) >> 8) & 0xFF); }
std::uint8_t low(int universe) { return static_cast<std::uint8_t>(static_cast<unsigned>(universe) & 0xFF); }

} // namespace

std::vector<std::uint8_t> poll() {
    std::vector<std::uint8_t> b(14, 0);
    std::copy(ArtNetPackets::id.begin(), ArtNetPackets::id.end(), b.begin());
    b[8] = 0x00;   // OpCode 0x2000, low byte first
    b[9] = 0x20;
    b[10] = 0;     // ProtVerHi
    b[11] = 14;    // ProtVerLo
    b[12] = 0x02;  // Flags: send ArtPollReply whenever conditions change
    b[13] = 0x00;  // DiagPriority
    return b;
}

// Universe 300 is 0x012C, which gives 239.255.1.44. Bits above the sixteenth are dropped, so 65537
// gives the same group as 1.
std::string sacn4Group(int universe) {
    return "239.255." + std::to_string(high(universe)) + "." + std::to_string(low(universe));
}

std::array<std::uint8_t, 16> sacn6GroupBytes(int universe) {
    return {0xFF, 0x18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x83, 0x00, high(universe), low(universe)};
}

} // namespace ArtNetWire
