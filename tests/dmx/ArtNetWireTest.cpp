// What the DMX sender and receiver share: the ArtPoll bytes and the sACN
// multicast groups of a universe.
#include "dmx/ArtNetWire.h"

#include "dmx/WireBytes.h"

using namespace wirebytes;

TEST(ArtNetWire, PollFieldByField) {
    expectLayout(ArtNetWire::poll(), {
        {0, padded("Art-Net", 8), "ID"},
        {8, {0x00, 0x20}, "OpCode 0x2000, low byte first"},
        {10, {0, 14}, "ProtVerHi, ProtVerLo"},
        {12, {0x02}, "Flags: reply on change"},
        {13, {0x00}, "DiagPriority"},
    });
}

TEST(ArtNetWire, MulticastGroupsOfAUniverse) {
    struct Case {
        int universe;
        const char* v4;
        // The universe split into its two bytes: 63999 = 249 * 256 + 255 gives 0xF9 and 0xFF. The
        // last two numbers of the IPv4 group are the same two bytes in decimal.
        std::uint8_t hi, lo;
    };
    const Case cases[] = {
        {0, "239.255.0.0", 0x00, 0x00},
        {1, "239.255.0.1", 0x00, 0x01},
        {255, "239.255.0.255", 0x00, 0xFF},
        {256, "239.255.1.0", 0x01, 0x00},
        {63999, "239.255.249.255", 0xF9, 0xFF},
        {64214, "239.255.250.214", 0xFA, 0xD6},  // universe discovery
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ArtNetWire::sacn4Group(c.universe), c.v4) << c.universe;
        // The universe fills the last two bytes, high byte first; with hi and lo swapped, universe
        // 1 would get the group of universe 256.
        const std::array<std::uint8_t, 16> v6{0xFF, 0x18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x83, 0x00, c.hi, c.lo};
        EXPECT_EQ(ArtNetWire::sacn6GroupBytes(c.universe), v6) << c.universe;
    }
}
