// Which interface names count as virtual networks.
#include "model/VirtualNet.h"

#include <gtest/gtest.h>

// Matching looks at the start of the name: "tunnel0" counts, while "xtun0" does not because its
// "tun" comes later. An empty name is simply not virtual, and capitals do not match.
TEST(VirtualNet, RecognisesTunnelAndOverlayPrefixesCaseSensitively) {
    struct Case { const char* name; bool isVirtual; };
    const Case cases[] = {
        {"feth8a2c", true}, {"utun3", true}, {"tun0", true}, {"tunnel0", true}, {"tap7", true},
        {"ztabcdef12", true}, {"wg0", true}, {"tailscale0", true},
        {"en0", false}, {"eth0", false}, {"lo", false}, {"bridge0", false}, {"wlan0", false},
        {"enp3s0", false}, {"", false}, {"Wg0", false}, {"UTUN3", false}, {"xtun0", false},
    };
    for (const auto& c : cases) EXPECT_EQ(VirtualNet::isVirtual(c.name), c.isVirtual) << c.name;
}
