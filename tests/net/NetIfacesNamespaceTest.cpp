// The interface list and lookups against links this test makes in a network
// namespace of its own.
#include "net/NetIfaces.h"
#include "support/NetnsThread.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <arpa/inet.h>

namespace {

std::uint32_t addr(const char* dotted) {
    in_addr a{};
    ::inet_pton(AF_INET, dotted, &a);
    return a.s_addr;
}

class NetIfacesNetns : public ::testing::Test {
protected:
    void SetUp() override {
        NetIfaces::forgetServiceNames();
        REQUIRE_NETNS(ns);
        // v2 <-> v10: two addresses on v2, one of them under an alias label.
        // b0 <-> b1: b0's only address carries a label; b1 has IPv6 only.
        // t0: a tap with an address, left down.
        const char* setup[] = {
            "ip link add v2 type veth peer name v10",
            "ip addr add 10.9.2.1/24 dev v2",
            "ip addr add 10.9.2.5/24 dev v2 label v2:1",
            "ip addr add 10.9.3.1/24 dev v2",
            "ip addr add 10.9.10.1/24 dev v10",
            "ip link set v2 up",
            "ip link set v10 up",
            "ip link add b0 type veth peer name b1",
            "ip addr add 10.9.20.1/24 dev b0 label b0:x",
            "ip -6 addr add fd00:9::1/64 dev b1 nodad",
            "ip link set b0 up",
            "ip link set b1 up",
            "ip tuntap add t0 mode tap",
            "ip addr add 10.9.30.1/24 dev t0",
        };
        for (const char* cmd : setup) ASSERT_TRUE(ns.sh(cmd));
    }

    // No connection names (no daemon on this process's system bus, see
    // FakeNetworkManager.h): the list shows the interfaces' own names.
    NetnsThread ns;

    void TearDown() override { NetIfaces::forgetServiceNames(); }
};

}  // namespace

TEST_F(NetIfacesNetns, ListsEachUpIPv4InterfaceOnceSortedByName) {
    std::vector<NetInterface> all;
    ns.run([&] { all = NetIfaces::all(); });
    const std::vector<NetInterface> want{
        {"b0", "b0", "10.9.20.1", "255.255.255.0"},
        {"lo", "Loopback", "127.0.0.1", "255.0.0.0"},
        {"v10", "v10", "10.9.10.1", "255.255.255.0"},
        {"v2", "v2", "10.9.2.1", "255.255.255.0"},
    };
    EXPECT_EQ(all, want);
}

TEST_F(NetIfacesNetns, OwningInterfaceOfEveryAddress) {
    struct Case {
        const char* address;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"10.9.2.1", "v2"},         {"10.9.2.5", "v2"},  // labelled v2:1, still v2's
        {"10.9.3.1", "v2"},         {"10.9.20.1", "b0"},
        {"10.9.10.1", "v10"},       {"10.9.30.1", "t0"},  // down, but it does carry the address
        {"10.9.2.2", std::nullopt}, {"127.0.0.1", "lo"},
    };
    ns.run([&] {
        for (const auto& c : cases) EXPECT_EQ(NetIfaces::interfaceOwning(addr(c.address)), c.want) << c.address;
    });
}

TEST_F(NetIfacesNetns, EgressAndDefaultRouteFollowTheRoutes) {
    ns.run([&] {
        EXPECT_EQ(NetIfaces::egressInterface("10.9.10.7"), "v10");
        EXPECT_EQ(NetIfaces::egressInterface("10.9.2.77"), "v2");
        EXPECT_EQ(NetIfaces::egressInterface("10.9.3.77"), "v2");
        EXPECT_EQ(NetIfaces::egressInterface("10.9.20.9"), "b0");
        EXPECT_EQ(NetIfaces::egressInterface("10.200.0.1"), std::nullopt);  // no route there yet
        EXPECT_EQ(NetIfaces::defaultRouteInterface(), std::nullopt);
    });

    // Leaving from a labelled address (v2:1's) is leaving by v2.
    ASSERT_TRUE(ns.sh("ip route add 10.9.40.0/24 dev v2 src 10.9.2.5"));
    ns.run([&] { EXPECT_EQ(NetIfaces::egressInterface("10.9.40.7"), "v2"); });

    ASSERT_TRUE(ns.sh("ip route add default via 10.9.10.2 dev v10 metric 10"));
    ASSERT_TRUE(ns.sh("ip route add default via 10.9.2.2 dev v2 metric 20"));
    ns.run([&] {
        EXPECT_EQ(NetIfaces::defaultRouteInterface(), "v10");
        EXPECT_EQ(NetIfaces::egressInterface("10.200.0.1"), "v10");
    });

    ASSERT_TRUE(ns.sh("ip route del default via 10.9.10.2 dev v10"));
    ns.run([&] {
        EXPECT_EQ(NetIfaces::defaultRouteInterface(), "v2");
        EXPECT_EQ(NetIfaces::egressInterface("10.200.0.1"), "v2");
    });
}

TEST_F(NetIfacesNetns, AnInterfaceThatGoesDownLeavesTheList) {
    ASSERT_TRUE(ns.sh("ip link set v10 down"));
    ASSERT_TRUE(ns.sh("ip link set t0 up"));
    std::vector<std::string> names;
    ns.run([&] {
        for (const auto& i : NetIfaces::all()) names.push_back(i.name);
    });
    EXPECT_EQ(names, (std::vector<std::string>{"b0", "lo", "t0", "v2"}));
}
