// Subnet sweeps inside a network namespace of the test's own: fake devices
// that answer, refuse or stay silent on the swept addresses. The operator
// sees one start line and one finish line per sweep; no host is asked
// twice; never more probes run at once than the sweep allows; addresses the
// send gate refuses are done with at once; a sweep asked for while one runs
// changes nothing.
#include "devices/discovery/DiscoveryRig.h"
#include "net/VirtualGate.h"

#include <gtest/gtest.h>

namespace {

// Switches one link off for sends while it lives.
struct SweepLinkOff {
    explicit SweepLinkOff(std::string link) {
        VirtualGate::setInterfaceIsOn([link](const std::string& iface) { return iface != link; });
    }
    ~SweepLinkOff() { VirtualGate::setInterfaceIsOn(std::nullopt); }
};

}  // namespace

// A /29 whose six hosts are: this machine's own address (nothing listens:
// refused), a camera, a recorder that is no camera, an address that refuses,
// a device that accepts and never answers, and an address nobody holds.
TEST(DiscoverySweep, ASubnetOfEveryKindOfHostIsSweptOnceWithTwoLines) {
    NetnsHere ns;
    REQUIRE_NETNS(ns);
    ASSERT_EQ(disctest::linkWith("dw0", "10.62.0.1/29", {"10.62.0.2", "10.62.0.3", "10.62.0.4", "10.62.0.5"}), "");
    testsupport::TcpFake fake(disctest::fakeOn({"10.62.0.2", "10.62.0.3", "10.62.0.5"}));
    ASSERT_TRUE(fake.ok()) << fake.error();
    for (const std::string& rule :
         {"rule 10.62.0.2 system/product json {\"productName\":\"URSA Broadcast G2\",\"softwareVersion\":\"8.6\"}",
          "rule 10.62.0.2 camera/id json {\"cameraNumber\":1}",
          "rule 10.62.0.3 system/product json {\"deviceName\":\"HyperDeck Studio HD Plus\",\"version\":\"8.1\"}",
          "rule 10.62.0.5 * mute"})
        ASSERT_TRUE(fake.command(rule)) << rule;

    const auto hosts = CameraDiscovery::subnetHosts("10.62.0.1", "255.255.255.248");
    ASSERT_EQ(hosts.size(), 6u);
    disctest::Said said;
    {
        auto discovery = std::make_shared<CameraDiscovery>(disctest::quick());
        said.wire(discovery);
        discovery->sweep(hosts);
        // The silent device holds the sweep open for a whole request time.
        EXPECT_TRUE(discovery->isSweeping());
        // Asked again while it runs: nothing changes and nothing is said.
        discovery->sweep(hosts);
        discovery->sweep({"10.62.0.2"}, 1);
        ASSERT_TRUE(testsupport::waitUntil([&] { return said.finishedSweeps(1); }, std::chrono::seconds(20)));
        EXPECT_FALSE(discovery->isSweeping());
        ASSERT_TRUE(disctest::drainMain());
        ASSERT_TRUE(fake.sync());

        EXPECT_EQ(said.lines(), (std::vector<std::string>{"scanning 6 addresses…", "scan finished — 6 addresses"}));
        // Sweeping while the start line went out, not once the finish line did.
        EXPECT_EQ(said.sweepingAtStatus, (std::vector<bool>{true, false}));
        const std::vector<CameraDiscovery::Found> expected = {
            {"10.62.0.2", "URSA Broadcast G2", "8.6", true, "scan", std::nullopt, std::nullopt},
            {"10.62.0.3", "HyperDeck Studio HD Plus", "8.1", false, "scan", std::nullopt, std::nullopt},
        };
        auto finds = said.finds();
        std::sort(finds.begin(), finds.end(), [](const auto& a, const auto& b) { return a.host < b.host; });
        EXPECT_EQ(finds, expected);
        EXPECT_FALSE(said.foundOffMain);
        EXPECT_EQ(disctest::asked(fake, "system/product"),
                  (std::map<std::string, int>{{"10.62.0.2", 1}, {"10.62.0.3", 1}, {"10.62.0.5", 1}}));
        EXPECT_EQ(disctest::asked(fake, "camera/id"), (std::map<std::string, int>{{"10.62.0.2", 1}, {"10.62.0.3", 1}}));

        // A new sweep forgets what the last one reported: the same devices
        // are reported again.
        discovery->sweep({"10.62.0.2", "10.62.0.3"});
        ASSERT_TRUE(testsupport::waitUntil([&] { return said.finishedSweeps(2); }, std::chrono::seconds(20)));
        ASSERT_TRUE(disctest::drainMain());
        EXPECT_EQ(said.finds().size(), 4u);
    }
}

// However many hosts answer slowly, never more probes are under way than
// the sweep allows, and each host is asked once. The fake holds every
// request until the test releases them, so the count is exact.
TEST(DiscoverySweep, NeverMoreProbesAtOnceThanAllowed) {
    NetnsHere ns;
    REQUIRE_NETNS(ns);
    const auto hosts = CameraDiscovery::subnetHosts("10.63.0.9", "255.255.255.192", 40);
    ASSERT_EQ(hosts.size(), 40u);
    ASSERT_EQ(hosts.front(), "10.63.0.1");
    ASSERT_EQ(hosts.back(), "10.63.0.40");
    ASSERT_EQ(disctest::linkWith("dw1", "10.63.0.62/26", hosts), "");

    for (const int inFlight : {1, 5, CameraDiscovery::defaultInFlight}) {
        SCOPED_TRACE(inFlight);
        testsupport::TcpFake fake(disctest::fakeOn(hosts));
        ASSERT_TRUE(fake.ok()) << fake.error();
        ASSERT_TRUE(fake.command("rule * * hold"));
        disctest::Said said;
        auto discovery = std::make_shared<CameraDiscovery>(CameraDiscovery::Timing{30, 30});
        said.wire(discovery);
        if (inFlight == CameraDiscovery::defaultInFlight) {
            discovery->sweep(hosts);
        } else {
            discovery->sweep(hosts, inFlight);
        }
        int answered = 0;
        while (answered < 40) {
            const int expected = std::min(inFlight, 40 - answered);
            ASSERT_TRUE(fake.waitFor([&] { return disctest::pendingNow(fake) == expected; }))
                << "pending " << disctest::pendingNow(fake) << " after " << answered;
            ASSERT_TRUE(fake.command("release"));
            answered += expected;
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return said.finishedSweeps(1); }));
        ASSERT_TRUE(fake.sync());
        EXPECT_EQ(disctest::mostPending(fake), inFlight);
        const auto perHost = disctest::asked(fake, "system/product");
        EXPECT_EQ(perHost.size(), 40u);
        for (const auto& [host, n] : perHost) EXPECT_EQ(n, 1) << host;
        EXPECT_EQ(said.lines().back(), "scan finished — 40 addresses");
    }
}

// Addresses reached through a link switched off in Settings are never
// asked: their probes end at once, so a sweep of nothing else is over
// before sweep() returns, one address or many, and its lines are the same.
TEST(DiscoverySweep, RefusedAddressesAreDoneAtOnce) {
    NetnsHere ns;
    REQUIRE_NETNS(ns);
    ASSERT_EQ(disctest::linkWith("dq0", "10.65.0.1/29", {"10.65.0.2", "10.65.0.3"}), "");
    testsupport::TcpFake fake(disctest::fakeOn({"10.65.0.2", "10.65.0.3"}));
    ASSERT_TRUE(fake.ok()) << fake.error();
    ASSERT_TRUE(fake.command("rule * system/product json {}"));
    SweepLinkOff off("dq0");

    struct Case {
        std::vector<std::string> hosts;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {{"10.65.0.2"}, {"scanning 1 address…", "scan finished — 1 addresses"}},
        {CameraDiscovery::subnetHosts("10.65.0.1", "255.255.255.248"),
         {"scanning 6 addresses…", "scan finished — 6 addresses"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hosts.size());
        disctest::Said said;
        auto discovery = std::make_shared<CameraDiscovery>(disctest::quick());
        said.wire(discovery);
        discovery->sweep(c.hosts, 2);
        EXPECT_EQ(said.lines(), c.lines);
        EXPECT_FALSE(discovery->isSweeping());
        // A sweep that ended takes the next one at once.
        discovery->sweep(c.hosts, 2);
        EXPECT_EQ(said.lines().size(), 4u);
        ASSERT_TRUE(disctest::drainMain());
        EXPECT_TRUE(said.finds().empty());
    }
    ASSERT_TRUE(fake.sync());
    EXPECT_TRUE(disctest::events(fake).empty());
}

TEST(DiscoverySweep, AnEmptyListStartsNothing) {
    disctest::Said said;
    auto discovery = std::make_shared<CameraDiscovery>(disctest::quick());
    said.wire(discovery);
    discovery->sweep({});
    EXPECT_FALSE(discovery->isSweeping());
    EXPECT_TRUE(said.lines().empty());
}
