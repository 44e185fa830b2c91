// Where and when the beacon's messages go, in network namespaces the test
// makes: its own ("a", the beacon's computer) joined by a veth pair to a
// neighbour's ("b"), which listens the way the companion does. Nothing
// leaves the machine.
#include "beacon/BeaconWire.h"
#include "beacon/HealthBeacon.h"
#include "net/TxLedger.h"
#include "support/NetnsProcess.h"
#include "support/NetnsThread.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>

using namespace std::chrono_literals;
using beacontest::BeaconListener;
using beacontest::decodeHealth;

namespace {

std::int64_t netnsLedger(const std::string& iface) {
    const auto all = TxLedger::shared().snapshot();
    const auto i = all.find(iface);
    if (i == all.end()) return 0;
    const auto k = i->second.find(TxKind::beacon);
    return k == i->second.end() ? 0 : k->second;
}

double secondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

struct BeaconWires : ::testing::Test {
    NetnsThread a;                              // the beacon's computer
    NetnsThread b;                              // a neighbour on the veth pair
    std::unique_ptr<BeaconListener> here;       // on a's loopback
    std::unique_ptr<BeaconListener> neighbour;  // on b's end of the pair
    std::unique_ptr<HealthBeacon> beacon;
    std::vector<std::set<std::string>> told;

    void SetUp() override {
        REQUIRE_NETNS(a);
        REQUIRE_NETNS(b);
        ASSERT_TRUE(vethPair(a, "va", b, "vb", "10.43.1"));
        // A second address on the same interface, reachable from b.
        ASSERT_TRUE(a.sh("ip addr add 10.43.2.1/24 dev va"));
        ASSERT_TRUE(b.sh("ip addr add 10.43.2.2/24 dev vb"));
        // A ZeroTier network's interface, its far end in b.
        ASSERT_TRUE(a.sh("ip link add zt0 type veth peer name vz netns " + std::to_string(b.tid()) +
                         " && ip addr add 10.43.9.1/24 dev zt0 && ip link set zt0 up"));
        ASSERT_TRUE(b.sh("ip link set vz up"));
        a.run([&] {
            here = std::make_unique<BeaconListener>(HealthBeacon::defaultPort, std::vector<std::string>{"127.0.0.1"});
        });
        b.run([&] {
            neighbour =
                std::make_unique<BeaconListener>(HealthBeacon::defaultPort, std::vector<std::string>{"10.43.1.2"});
        });
        ASSERT_TRUE(here->ok()) << here->error();
        ASSERT_TRUE(neighbour->ok()) << neighbour->error();
    }
    void TearDown() override {
        a.run([&] { beacon.reset(); });
        a.run([&] { here.reset(); });
        b.run([&] { neighbour.reset(); });
    }

    // A beacon made on a's side, so its queue and socket live there; its
    // timer held back unless the timing says otherwise.
    void makeBeacon(HealthBeacon::Timing timing = {.firstPass = 1h, .every = 1h}) {
        a.run([&] { beacon = std::make_unique<HealthBeacon>(timing, HealthBeacon::systemInterfaces); });
        beacon->onWires = [this](const std::set<std::string>& wires) { told.push_back(wires); };
    }
    // One pass caused at once, with the input line as its mark; returns once
    // the beacon has made it.
    void pass(const std::string& mark) {
        beacon->update(std::nullopt, mark, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
        (void)beacon->pokes();
    }
    bool toldLast(const std::set<std::string>& wires) {
        return testsupport::waitUntil([&] { return !told.empty() && told.back() == wires; });
    }
};

}  // namespace

TEST_F(BeaconWires, FirstHalfASecondAfterConfigureThenEveryTwoAndAConfigureStartsTheWaitAgain) {
    makeBeacon(HealthBeacon::Timing{});
    const auto configured = std::chrono::steady_clock::now();
    beacon->configure(true, HealthBeacon::defaultPort, "lo", false);
    ASSERT_TRUE(here->waitForCount(2, 30s));
    auto heard = here->heard();
    const double first = secondsBetween(configured, heard[0].at);
    const double second = secondsBetween(heard[0].at, heard[1].at);
    EXPECT_GE(first, 0.49);
    EXPECT_LT(first, 1.5);
    // The beat counts from the first message's deadline, not from when a busy
    // machine let it out, so the beat does not drift: the second message is
    // due two seconds after the first was due.
    EXPECT_GE(secondsBetween(configured, heard[1].at), 2.49);
    EXPECT_LT(second, 3.0);

    // The same values again: a new socket, and the next message half a
    // second after this call rather than two seconds after the last.
    const auto again = std::chrono::steady_clock::now();
    beacon->configure(true, HealthBeacon::defaultPort, "lo", false);
    ASSERT_TRUE(here->waitForCount(3, 30s));
    heard = here->heard();
    const double next = secondsBetween(again, heard[2].at);
    EXPECT_GE(next, 0.49);
    EXPECT_LT(next, 1.5);
    EXPECT_NE(heard[2].fromPort, heard[1].fromPort) << "a new socket sends from a new port";
    for (const auto& h : heard) EXPECT_TRUE(decodeHealth(h.bytes));
}

TEST_F(BeaconWires, OneDatagramPerAddressOnEveryInterfaceTheRulesAllow) {
    makeBeacon();
    beacon->configure(true, HealthBeacon::defaultPort, std::nullopt, false);
    const auto onVa = netnsLedger("va"), onLo = netnsLedger("lo"), onZt = netnsLedger("zt0");
    pass("every");
    // Two addresses on va, one on lo; the ZeroTier interface is a virtual
    // network's, and those are off.
    EXPECT_EQ(netnsLedger("va"), onVa + 2);
    EXPECT_EQ(netnsLedger("lo"), onLo + 1);
    EXPECT_EQ(netnsLedger("zt0"), onZt);
    ASSERT_TRUE(neighbour->waitForCount(2));
    ASSERT_TRUE(here->waitForCount(1));
    std::set<std::string> senders;
    for (const auto& h : neighbour->heard()) {
        senders.insert(h.from);
        const auto health = decodeHealth(h.bytes);
        ASSERT_TRUE(health);
        EXPECT_EQ(health->lastIn, "every");
    }
    EXPECT_EQ(senders, (std::set<std::string>{"10.43.1.1", "10.43.2.1"}));
    EXPECT_EQ(beacon->wires(), (std::set<std::string>{"lo", "va"}));
    ASSERT_TRUE(toldLast({"lo", "va"}));
    EXPECT_EQ(HealthBeacon::wireWords(true, told.back()), "Watchkeep beacon: sent via va");

    // Named in the limit, the virtual interface is still refused while
    // virtual networks are off; the loopback is taken though not named.
    beacon->configure(true, HealthBeacon::defaultPort, "zt0, va", false);
    pass("limited");
    EXPECT_EQ(netnsLedger("zt0"), onZt);
    EXPECT_EQ(netnsLedger("va"), onVa + 4);
    EXPECT_EQ(netnsLedger("lo"), onLo + 2);

    // With virtual networks on, it is used.
    beacon->configure(true, HealthBeacon::defaultPort, "zt0", true);
    pass("virtual");
    EXPECT_EQ(netnsLedger("zt0"), onZt + 1);
    EXPECT_EQ(netnsLedger("va"), onVa + 4);
    ASSERT_TRUE(toldLast({"lo", "zt0"}));
    EXPECT_EQ(told.size(), 2u) << "the set changed twice";
}

TEST_F(BeaconWires, ALimitNamingOnlyAnAbsentInterfaceSendsOnTheLoopbackAndWithItDownStaysHere) {
    makeBeacon();
    beacon->configure(true, HealthBeacon::defaultPort, "eth9", false);
    const auto onVa = netnsLedger("va"), onLo = netnsLedger("lo"), routed = netnsLedger("");
    pass("absent");
    EXPECT_EQ(netnsLedger("lo"), onLo + 1);
    EXPECT_EQ(netnsLedger("va"), onVa);
    ASSERT_TRUE(toldLast({"lo"}));
    ASSERT_TRUE(here->waitForCount(1));

    // No interface left: the fallback, pinned to this machine; with the
    // loopback down the system takes nothing, nothing reaches b, and the
    // line does not claim the system route carried it.
    ASSERT_TRUE(a.sh("ip link set lo down"));
    pass("fallback");
    ASSERT_TRUE(toldLast({}));
    EXPECT_EQ(HealthBeacon::wireWords(true, told.back()), "Watchkeep beacon: nothing sent yet");
    EXPECT_EQ(netnsLedger(""), routed) << "a datagram the system refused is not counted";
    EXPECT_EQ(netnsLedger("va"), onVa);

    // The next message that may reach b is the first b hears.
    beacon->configure(true, HealthBeacon::defaultPort, "va", false);
    pass("after");
    ASSERT_TRUE(neighbour->waitForCount(2));
    for (const auto& h : neighbour->heard()) {
        const auto health = decodeHealth(h.bytes);
        ASSERT_TRUE(health);
        EXPECT_EQ(health->lastIn, "after");
    }
    ASSERT_TRUE(a.sh("ip link set lo up"));
}

// An interface the system would not send by is not named: the line says
// only where a datagram left. Here va's addresses are gone by the time the
// pass sends (the list was read, then the addresses were taken away), so no
// datagram can leave by it.
TEST_F(BeaconWires, AnInterfaceNoDatagramLeftByIsNotNamed) {
    std::atomic<bool> gone = false;
    a.run([&] {
        beacon = std::make_unique<HealthBeacon>(HealthBeacon::Timing{.firstPass = 1h, .every = 1h}, [&gone] {
            auto list = HealthBeacon::systemInterfaces();
            if (list && gone)
                for (auto& entry : *list)
                    if (entry.name == "va") entry.address = ::inet_addr("10.43.7.1");
            return list;
        });
    });
    beacon->onWires = [this](const std::set<std::string>& wires) { told.push_back(wires); };
    beacon->configure(true, HealthBeacon::defaultPort, std::nullopt, false);
    pass("held");
    ASSERT_TRUE(toldLast({"lo", "va"}));

    gone = true;
    const auto onVa = netnsLedger("va"), onLo = netnsLedger("lo");
    pass("gone");
    ASSERT_TRUE(toldLast({"lo"}));
    EXPECT_EQ(HealthBeacon::wireWords(true, told.back()),
              "Watchkeep beacon: this computer only \u2014 no other machine can hear it");
    EXPECT_EQ(netnsLedger("va"), onVa);
    EXPECT_EQ(netnsLedger("lo"), onLo + 1);
    a.run([&] { beacon.reset(); });  // its reader holds the flag
}

TEST_F(BeaconWires, AnUnreadableInterfaceListFallsBackToThisMachine) {
    // The list the system could not give: the fallback send, pinned to the
    // loopback while virtual networks are off.
    a.run([&] {
        beacon = std::make_unique<HealthBeacon>(HealthBeacon::Timing{.firstPass = 1h, .every = 1h}, [] {
            return std::optional<std::vector<HealthBeacon::InterfaceAddress>>();
        });
    });
    beacon->onWires = [this](const std::set<std::string>& wires) { told.push_back(wires); };
    beacon->configure(true, HealthBeacon::defaultPort, std::nullopt, false);
    const auto routed = netnsLedger("");
    pass("unreadable");
    ASSERT_TRUE(here->waitForCount(1));
    EXPECT_EQ(decodeHealth(here->heard().at(0).bytes)->lastIn, "unreadable");
    EXPECT_EQ(netnsLedger(""), routed + 1);
    ASSERT_TRUE(toldLast({""}));
    // Then a message that reaches b shows the fallback never did.
    a.run([&] { beacon.reset(); });
    makeBeacon();
    beacon->configure(true, HealthBeacon::defaultPort, "va", false);
    pass("reaches b");
    ASSERT_TRUE(neighbour->waitForCount(2));
    EXPECT_EQ(decodeHealth(neighbour->heard().at(0).bytes)->lastIn, "reaches b");
}
