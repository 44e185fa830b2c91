/*
 * Checks the interface list, address lookups and route parsing against this machine's loopback and
 * against routing-table text written in the test. The fixture tests read the live system, so they
 * expect only what loopback gives. The default-route test hands its text to defaultRouteIn and
 * needs no fixture. Cached connection names are dropped before and after each fixture test,
 * because a leftover name for lo would take the place of "Loopback".
 */
#include "net/NetIfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <arpa/inet.h>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace net_ifaces_test {

namespace {

// The value stays in network byte order, as inet_pton writes it. Zeroing the struct first makes
// text that does not parse come out as 0.
std::uint32_t addr(const char* dotted) {
    in_addr a{};
    ::inet_pton(AF_INET, dotted, &a);
    return a.s_addr;
}

// No connection names: this process's system bus has no daemon outside the
// ServiceNames tests (FakeNetworkManager.h), and none an earlier test read
// stays trusted.
class NetIfacesHere : public ::testing::Test {
protected:
    void SetUp() override { NetIfaces::forgetServiceNames(); }
    void TearDown() override { NetIfaces::forgetServiceNames(); }
};

} // namespace

TEST_F(NetIfacesHere, LoopbackIsListedAsLoopback) {
    const auto all = NetIfaces::all();
    auto lo = std::find_if(all.begin(), all.end(), [](const NetInterface& i) { return i.name == "lo"; });
    // Stops the test here if lo is missing, since the next line dereferences the iterator.
    ASSERT_NE(lo, all.end());
    EXPECT_EQ(*lo, (NetInterface{"lo", "Loopback", "127.0.0.1", "255.0.0.0"}));
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(),
                               [](const NetInterface& a, const NetInterface& b) { return a.name < b.name; }));
    // A colon would mean an address label such as v2:1 got through in place of the interface's own
    // name.
    for (const auto& i : all) EXPECT_EQ(i.name.find(':'), std::string::npos) << i.name;
}

TEST_F(NetIfacesHere, OwningInterfaceIsTheExactAddress) {
    EXPECT_EQ(NetIfaces::interfaceOwning(addr("127.0.0.1")), "lo");
    EXPECT_EQ(NetIfaces::interfaceOwning(addr("127.0.0.2")), std::nullopt);  // in lo's net, not lo's address
    EXPECT_EQ(NetIfaces::interfaceOwning(addr("0.0.0.0")), std::nullopt);
}

TEST_F(NetIfacesHere, EgressOnlyForDottedIPv4) {
    EXPECT_EQ(NetIfaces::egressInterface("127.0.0.1"), "lo");
    EXPECT_EQ(NetIfaces::egressInterface("127.0.0.9"), "lo");
    for (const char* host : {"localhost", "::1", "10.0.0.5:8000", "", "127.1", " 127.0.0.1", "127.0.0.1 "})
        EXPECT_EQ(NetIfaces::egressInterface(host), std::nullopt) << host;
}

TEST(NetIfaces, DefaultRouteFromTheRoutingTable) {
    const std::string head = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    struct Case { const char* what; std::string rows; std::optional<std::string> want; };
    // Addresses are hex with the bytes reversed, so 010200C0 is 192.0.2.1. A default needs both
    // destination and mask zero. Flag 0200 marks a reject route. On equal metrics the earlier row
    // wins: eth1 before eth2, both at 100.
    const Case cases[] = {
        {"one default",
         "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
         "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
         "eth0"},
        {"no default", "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", std::nullopt},
        {"lowest metric wins",
         "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
         "eth1\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
         "eth2\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
         "eth1"},
        {"unreachable default is no route",
         "*\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n", std::nullopt},
        {"a host route to 0.0.0.0 is not the default",
         "eth0\t00000000\t00000000\t0005\t0\t0\t0\tFFFFFFFF\t0\t0\t0\n", std::nullopt},
        {"broken rows are skipped",
         "eth0\tzz\n"
         "eth9\t00000000\t0100000A\tqq\t0\t0\t0\t00000000\t0\t0\t0\n"
         "wg0\t00000000\t00000000\t0001\t0\t0\t50\t00000000\t0\t0\t0\n",
         "wg0"},
    };
    for (const auto& c : cases) EXPECT_EQ(NetIfaces::defaultRouteIn(head + c.rows), c.want) << c.what;
    // Text without even the header line gives no interface.
    EXPECT_EQ(NetIfaces::defaultRouteIn(""), std::nullopt);
}

}  // namespace net_ifaces_test
