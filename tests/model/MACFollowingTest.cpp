// Host text helpers of MAC following: the address part, the host after a
// move, and whether the address is a dotted IPv4 address.
#include "model/DeviceDef.h"
#include "model/MACFollowing.h"

#include <gtest/gtest.h>

TEST(MACFollowing, HostHelpers) {
    struct Case { const char* host; const char* ip; const char* moved; bool ipv4; };
    const Case cases[] = {
        {"10.0.0.5", "10.0.0.5", "10.0.0.7", true},
        {"10.0.0.5:9990", "10.0.0.5", "10.0.0.7:9990", true},
        {"hub.local:9990", "hub.local", "10.0.0.7:9990", false},
        {"10.0.0.5:", "10.0.0.5:", "10.0.0.7:", false},  // no port after the ":": not an address a client dials
        {"10.0.0.256", "10.0.0.256", "10.0.0.7", false},
        {"10.0.0", "10.0.0", "10.0.0.7", false},
        {"", "", "10.0.0.7", false},
        {"10.0.0.5::9990", "10.0.0.5::9990", "10.0.0.7:9990", false},  // read as an IPv6 address
        {"10.0.0.5:a:b", "10.0.0.5:a:b", "10.0.0.7:a:b", false},
        {"1.2.3.4.5", "1.2.3.4.5", "10.0.0.7", false},
        {"1.2..4", "1.2..4", "10.0.0.7", false},
        {"a.b.c.d", "a.b.c.d", "10.0.0.7", false},
        {"0.0.0.0", "0.0.0.0", "10.0.0.7", true},
        {"255.255.255.255", "255.255.255.255", "10.0.0.7", true},
        {"1.2.3.-4", "1.2.3.-4", "10.0.0.7", false},
        {"1.2.3.+4", "1.2.3.+4", "10.0.0.7", false},
        {"1.2.3. 4", "1.2.3. 4", "10.0.0.7", false},
        {"1.2.3.99999999999999999999", "1.2.3.99999999999999999999", "10.0.0.7", false},
        {".1.2.3", ".1.2.3", "10.0.0.7", false},
        {"1.2.3.4.", "1.2.3.4.", "10.0.0.7", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ipOnly(c.host), c.ip) << c.host;
        EXPECT_EQ(moved(c.host, "10.0.0.7"), c.moved) << c.host;
        EXPECT_EQ(addressIsIPv4(c.host), c.ipv4) << c.host;
    }
}

TEST(MACFollowing, DefinitionsUseTheirHost) {
    VideohubDef hub{.name = "Hub", .host = "10.0.0.5:9990"};
    EXPECT_EQ(ipOnly(hub), "10.0.0.5");
    EXPECT_TRUE(addressIsIPv4(hub));
    hub.host = moved(hub, "10.0.0.9");
    EXPECT_EQ(hub.host, "10.0.0.9:9990");
}
