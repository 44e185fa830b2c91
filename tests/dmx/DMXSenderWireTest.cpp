// What the DMX sender puts on the wire, captured on the far end of a veth
// pair and decoded by tshark's own dissectors: counts, order, sequence
// numbers, the fields it fills in, and bounds on when it sends.
#include "dmx/E131Packets.h"
#include "dmx/SenderRig.h"
#include "dmx/WireCapture.h"

#include <cstdio>

using namespace std::chrono_literals;

namespace {

struct SenderWire : SenderRig {
    std::vector<WirePacket> captured(const std::function<void()>& traffic, std::vector<std::string> on = {"veth1"}) {
        WireCapture capture(rx, std::move(on), ::testing::UnitTest::GetInstance()->current_test_info()->name());
        EXPECT_TRUE(capture.start()) << capture.error();
        traffic();
        const auto packets = capture.finish();
        EXPECT_TRUE(packets) << capture.error();
        return packets.value_or(std::vector<WirePacket>{});
    }
};

std::vector<WirePacket> sacnData(const std::vector<WirePacket>& all, bool v6, std::optional<int> universe = {}) {
    std::vector<WirePacket> out;
    for (const auto& p : all)
        if (p.isSacnData() && p.ipv6 == v6 && (!universe || p.sacnUniverse == universe)) out.push_back(p);
    return out;
}

std::vector<int> seqs(const std::vector<WirePacket>& packets) {
    std::vector<int> out;
    for (const auto& p : packets) out.push_back(p.isSacnData() ? *p.sacnSeq : p.artSeq.value_or(-1));
    return out;
}

std::vector<WirePacket> to(const std::vector<WirePacket>& all, const std::string& dst) {
    std::vector<WirePacket> out;
    for (const auto& p : all)
        if (p.dst == dst) out.push_back(p);
    return out;
}

std::string cidText(const SacnCID::CID& c) {
    std::string s;
    char b[3];
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
        std::snprintf(b, sizeof b, "%02x", c[i]);
        s += b;
    }
    return s;
}

} // namespace

TEST_F(SenderWire, OneSetGivesThreePacketsPerIPVersionThenOnePerRefresh) {
    make();
    configure({.v4 = true, .v6 = true, .priority = 150, .name = "  Booth \n"});
    double setAt = 0;
    std::int64_t levelsCounted = 0, discoveryCounted = 0;
    const auto cid = sender->cid();
    const auto all = captured([&] {
        setAt = wallSeconds();
        EXPECT_EQ(sender->set("sacn", 7, 1, 255, "veth0"), "ok");
        // Until the second refresh and the announcement, whenever a busy
        // machine gets them out; the third refresh is 0.9 s further.
        EXPECT_TRUE(testsupport::waitUntil([&] {
            return counted("veth0", TxKind::sacnLevels) >= 10 && counted("veth0", TxKind::sacnDiscovery) >= 2;
        }));
        levelsCounted = counted("veth0", TxKind::sacnLevels);
        discoveryCounted = counted("veth0", TxKind::sacnDiscovery);
        EXPECT_TRUE(logLines().empty()) << logLines().front();
        sender.reset();
    });
    for (const bool v6 : {false, true}) {
        SCOPED_TRACE(v6 ? "IPv6" : "IPv4");
        const auto data = sacnData(all, v6, 7);
        ASSERT_EQ(data.size(), 5u) << "three sends and two refreshes";
        EXPECT_EQ(seqs(data), (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(data[0].dst, v6 ? "ff18::8300:7" : "239.255.0.7");
        EXPECT_EQ(data[0].dstPort, 5568);
        for (const auto& p : data) {
            EXPECT_EQ(p.sacnPriority, 150);
            EXPECT_EQ(p.sacnSource, "Booth");
            EXPECT_EQ(p.sacnCid, cidText(cid));
            EXPECT_EQ(p.sacnOptions, 0);
            const auto read = E131Packets::readData(p.payload);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->slots.size(), 512u);
            EXPECT_EQ(read->slots[0], 255);
        }
        // Gathered for 5 ms, then 0, 25 and 50 ms after; the refresh 0.9 s
        // after the set, and every 0.9 s.
        // Lower bounds from the set, never from another packet: a packet
        // that went late on a busy machine must not make the next one,
        // which keeps to its own deadline, look early.
        EXPECT_GE(data[0].time, setAt + 0.005);
        EXPECT_GE(data[1].time, setAt + 0.005 + 0.025 - 0.002);
        EXPECT_GE(data[2].time, setAt + 0.005 + 0.050 - 0.002);
        EXPECT_GE(data[3].time, setAt + 0.9);
        EXPECT_GE(data[4].time, setAt + 1.8 - 0.002);
        // And upper bounds, as generous as a busy machine needs: a refresh
        // a second late is lateness, a refresh every 1.4 s or more is
        // another refresh time.
        EXPECT_LE(data[3].time - setAt, 0.9 + 1.0);
        EXPECT_LE(data[4].time - setAt, 1.8 + 1.0);
        // The universe is announced 1 s after the first level.
        const auto announced = to(all, v6 ? "ff18::8300:fad6" : "239.255.250.214");
        ASSERT_EQ(announced.size(), 1u);
        EXPECT_GE(announced[0].time, setAt + 1.0);
        EXPECT_EQ(E131Packets::readDiscovery(announced[0].payload), (std::vector<std::uint16_t>{7}));
    }
    // Every datagram the sockets took is counted, once.
    EXPECT_EQ(levelsCounted, 10);
    EXPECT_EQ(discoveryCounted, 2);
}

TEST_F(SenderWire, ChangesWithinTheGatheringTimeGoOutTogether) {
    // A gathering time long enough that twenty sets from this thread fall
    // within it however busy the machine is, and no refresh to muddle the
    // count: what is tested is that the changes are gathered, not how fast.
    DMXSender::Timing slow;
    slow.gather = 250ms;
    slow.refresh = 60s;
    make(slow);
    configure({});
    const auto sent = [&](std::int64_t n) {
        return testsupport::waitUntil([&] { return counted("veth0", TxKind::sacnLevels) >= n; }, 10s);
    };
    const auto all = captured([&] {
        for (int ch = 1; ch <= 10; ++ch) EXPECT_EQ(sender->set("sacn", 1, ch, ch * 10, "veth0"), "ok");
        EXPECT_TRUE(sent(3));
        for (int ch = 1; ch <= 10; ++ch) {
            sender->set("sacn", 2, ch, ch, "veth0");
            sender->set("sacn", 3, ch, ch, "veth0");
        }
        EXPECT_TRUE(sent(9));
        sender.reset();
    });
    for (const int u : {1, 2, 3}) {
        SCOPED_TRACE("universe " + std::to_string(u));
        const auto data = sacnData(all, false, u);
        ASSERT_EQ(data.size(), 3u);
        EXPECT_EQ(seqs(data), (std::vector<int>{1, 2, 3}));
        for (const auto& p : data) {
            const auto read = E131Packets::readData(p.payload);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->slots[9], u == 1 ? 100 : 10) << "every change is in every send";
        }
    }
}

TEST_F(SenderWire, SequenceNumbersRoundAsEachProtocolWants) {
    DMXSender::Timing fast;
    fast.refresh = 3ms;
    make(fast);
    configure({});
    const auto all = captured([&] {
        sender->noteSubscriber(4, "10.92.1.2", "veth0");
        sender->set("sacn", 4, 1, 1, "veth0");
        sender->set("artnet", 4, 1, 1, "veth0");
        // A little more than 256 packets of each, however long a busy
        // machine takes to send them.
        EXPECT_TRUE(testsupport::waitUntil(
            [&] { return counted("veth0", TxKind::sacnLevels) > 260 && counted("veth0", TxKind::artDmxLevels) > 260; },
            30s));
        sender.reset();
    });
    const auto sacn = seqs(sacnData(all, false, 4));
    std::vector<int> art;
    for (const auto& p : all)
        if (p.isArtDmx() && p.artUniverse == 4 && p.dst == "10.92.1.2") art.push_back(*p.artSeq);
    ASSERT_GT(sacn.size(), 258u);
    ASSERT_GT(art.size(), 258u);
    // sACN: 1, 2, … 255, 0, 1 …; Art-Net: 1, 2, … 255, 1 … (0 means "do not check").
    for (std::size_t i = 0; i < sacn.size(); ++i) EXPECT_EQ(sacn[i], static_cast<int>((i + 1) % 256)) << i;
    for (std::size_t i = 0; i < art.size(); ++i) EXPECT_EQ(art[i], static_cast<int>(i % 255) + 1) << i;
}

TEST_F(SenderWire, PriorityIsHeldToItsRangeBeforeItBecomesAByte) {
    DMXSender::Timing noRefresh;
    noRefresh.refresh = 60s;  // each universe's three sends, and nothing else, counted
    make(noRefresh);
    const std::vector<std::pair<std::int64_t, int>> cases{
        {150, 150}, {250, 200}, {300, 200}, {-5, 0}, {(std::int64_t{1} << 32) + 100, 200}, {0, 0}, {200, 200}};
    const auto all = captured([&] {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            configure({.priority = cases[i].first});
            sender->set("sacn", static_cast<int>(i) + 1, 1, 1, "veth0");
            // Out before the next priority closes the sockets.
            const auto sent = static_cast<std::int64_t>(3 * (i + 1));
            EXPECT_TRUE(testsupport::waitUntil([&] { return counted("veth0", TxKind::sacnLevels) >= sent; }));
        }
        sender.reset();
    });
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto data = sacnData(all, false, static_cast<int>(i) + 1);
        ASSERT_FALSE(data.empty()) << i;
        EXPECT_EQ(data.front().sacnPriority, cases[i].second) << cases[i].first;
    }
}

TEST_F(SenderWire, TheCIDIsKeptAcrossRuns) {
    make();
    configure({});
    const auto first = sender->cid();
    const auto stored = defaults.value(SacnCID::key);
    ASSERT_TRUE(stored && SacnCID::read(*stored) == first);
    const auto all = captured([&] {
        sender->set("sacn", 1, 1, 1, "veth0");
        EXPECT_TRUE(testsupport::waitUntil([&] { return counted("veth0", TxKind::sacnLevels) >= 1; }));
        make();  // a new launch on the same defaults
        configure({});
        sender->set("sacn", 2, 1, 1, "veth0");
        EXPECT_TRUE(testsupport::waitUntil([&] { return counted("veth0", TxKind::sacnLevels) >= 4; }));
    });
    EXPECT_EQ(sender->cid(), first);
    const auto one = sacnData(all, false, 1);
    const auto two = sacnData(all, false, 2);
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    EXPECT_EQ(one.front().sacnCid, cidText(first));
    EXPECT_EQ(two.front().sacnCid, cidText(first));
}

TEST_F(SenderWire, ClosingTheGateEndsTheStreamsAndOpeningItWaitsForTheRefresh) {
    make();
    configure({.v4 = true, .v6 = true});
    double closedAt = 0, openedAt = 0;
    const auto all = captured([&] {
        sender->set("sacn", 1, 1, 10, "veth0");
        sender->set("sacn", 2, 1, 20, "veth0");
        // Two universes' three sends on both IP versions.
        EXPECT_TRUE(testsupport::waitUntil([&] { return counted("veth0", TxKind::sacnLevels) >= 12; }));
        closedAt = wallSeconds();
        sender->setGate(false);
        sender->set("sacn", 1, 1, 99, "veth0");  // kept for later, not sent
        EXPECT_TRUE(testsupport::waitUntil([&] {
            return counted("veth0", TxKind::sacnTerminated) >= 12 && counted("veth0", TxKind::sacnDiscovery) >= 2;
        }));
        // Closed a while: past the repeats the change made while closed
        // would have had, so that what opening sends is the refresh alone.
        pause(400ms);
        openedAt = wallSeconds();
        sender->setGate(true);
        EXPECT_TRUE(testsupport::waitUntil([&] { return counted("veth0", TxKind::sacnLevels) >= 16; }));
        EXPECT_EQ(counted("veth0", TxKind::sacnTerminated), 12);
        sender.reset();
    });
    for (const bool v6 : {false, true}) {
        SCOPED_TRACE(v6 ? "IPv6" : "IPv4");
        std::vector<WirePacket> closing, afterOpen;
        for (const auto& p : sacnData(all, v6)) {
            if (p.time >= closedAt && p.time < openedAt) closing.push_back(p);
            if (p.time >= openedAt) afterOpen.push_back(p);
        }
        ASSERT_EQ(closing.size(), 6u);
        for (const auto& p : closing) EXPECT_EQ(p.sacnOptions, 0x40);
        EXPECT_EQ(seqs(closing), (std::vector<int>{4, 5, 6, 4, 5, 6}));
        const auto announced = to(all, v6 ? "ff18::8300:fad6" : "239.255.250.214");
        std::vector<WirePacket> emptyLists;
        for (const auto& p : announced)
            if (p.time >= closedAt && p.time < openedAt) emptyLists.push_back(p);
        ASSERT_EQ(emptyLists.size(), 1u);
        EXPECT_EQ(emptyLists[0].payload.size(), 120u);
        EXPECT_GT(emptyLists[0].time, closing.back().time);
        // Nothing at the moment of opening: the stored levels, the change made
        // while closed included, go with the refresh 0.9 s later.
        ASSERT_EQ(afterOpen.size(), 2u);
        for (const auto& p : afterOpen) {
            EXPECT_GE(p.time, openedAt + 0.9);
            EXPECT_LE(p.time - openedAt, 0.9 + 1.0);  // late on a busy machine, but no later
            EXPECT_EQ(p.sacnOptions, 0);
        }
        const auto read = E131Packets::readData(afterOpen[0].payload);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->slots[0], afterOpen[0].sacnUniverse == 1 ? 99 : 20);
    }
}

TEST_F(SenderWire, QuittingEndsTheStreamsEvenWithTheGateClosedButNotWhereSacnIsOff) {
    NetnsThread& other = rx;
    ASSERT_TRUE(vethPair(tx, "veth2", other, "veth3", "10.92.2"));
    make();
    configure({.sacnOff = {"veth2"}, .ifaces = {veth0(), {"veth2", "veth2", "10.92.2.1", "255.255.255.0"}}});
    double quitAt = 0;
    const auto all = captured(
        [&] {
            sender->set("sacn", 1, 1, 10, "veth0");
            sender->set("sacn", 2, 1, 20, "veth2");
            EXPECT_TRUE(testsupport::waitUntil([&] { return counted("veth0", TxKind::sacnLevels) >= 3; }));
            sender->setGate(false);
            EXPECT_TRUE(testsupport::waitUntil([&] { return counted("veth0", TxKind::sacnTerminated) >= 3; }));
            quitAt = wallSeconds();
            sender->terminate();
            EXPECT_EQ(sender->set("sacn", 1, 1, 11, "veth0"), "ok");  // accepted, ignored
            EXPECT_TRUE(testsupport::waitUntil([&] { return counted("veth0", TxKind::sacnTerminated) >= 6; }));
            pause(200ms);  // room for what must not come: the level set after the quit
        },
        {"veth1", "veth3"});
    std::vector<WirePacket> ended;
    for (const auto& p : sacnData(all, false))
        if (p.time >= quitAt) ended.push_back(p);
    ASSERT_EQ(ended.size(), 3u);
    for (const auto& p : ended) {
        EXPECT_EQ(p.sacnUniverse, 1);
        EXPECT_EQ(p.sacnOptions, 0x40);
    }
    EXPECT_EQ(seqs(ended), (std::vector<int>{7, 8, 9}));
    // Quitting announces nothing; nothing at all went out on the switched-off
    // interface.
    std::size_t announcedAfter = 0;
    for (const auto& p : to(all, "239.255.250.214")) announcedAfter += p.time >= quitAt;
    EXPECT_EQ(announcedAfter, 0u);
    for (const auto& p : all) EXPECT_NE(p.iface, "veth3") << p.dst;
    EXPECT_EQ(counted("veth2", TxKind::sacnLevels) + counted("veth2", TxKind::sacnTerminated), 0);
}

// Legacy broadcast, for gear that never answers ArtPoll: with no node
// subscribed, ArtDmx goes to the broadcast address of the target's
// interface, or of the default route's; once a node subscribes, to it alone.
TEST_F(SenderWire, LegacyBroadcastGoesToTheInterfacesBroadcastAddressUntilANodeSubscribes) {
    ASSERT_TRUE(tx.sh("ip route add default via 10.92.1.2 dev veth0"));
    DMXSender::Timing fast;
    fast.refresh = 50ms;
    make(fast);
    configure({.legacy = true});
    double subscribedAt = 0;
    const auto all = captured([&] {
        ASSERT_EQ(sender->set("artnet", 3, 1, 30, "veth0"), "ok");
        ASSERT_EQ(sender->set("artnet", 4, 1, 40, ""), "ok");
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return counted("veth0", TxKind::artDmxLevels) >= 4 && counted("", TxKind::artDmxLevels) >= 4; }));
        sender->noteSubscriber(3, "10.92.1.2", "veth0");
        sender->gate();
        subscribedAt = wallSeconds();
        const auto at = counted("veth0", TxKind::artDmxLevels);
        ASSERT_TRUE(testsupport::waitUntil([&] { return counted("veth0", TxKind::artDmxLevels) >= at + 3; }));
        sender.reset();
    });
    std::size_t broadcastBefore = 0, unicastAfter = 0, defaultRoute = 0;
    for (const auto& p : all) {
        if (!p.isArtDmx()) continue;
        EXPECT_EQ(p.dstPort, 6454);
        if (p.artUniverse == 4) {
            EXPECT_EQ(p.dst, "10.92.1.255");
            ++defaultRoute;
        } else if (p.time < subscribedAt) {
            EXPECT_EQ(p.dst, "10.92.1.255");
            ++broadcastBefore;
        } else {
            EXPECT_EQ(p.dst, "10.92.1.2");
            ++unicastAfter;
        }
    }
    // What was captured, said only when a count falls short: each ArtDmx
    // frame's universe, destination and time from the subscription.
    std::string heard;
    for (const auto& p : all)
        if (p.isArtDmx())
            heard += "\n  universe " + std::to_string(p.artUniverse.value_or(-1)) + " to " + p.dst + " at " +
                     std::to_string(p.time - subscribedAt) + " s";
    // The last datagrams may go uncaptured when the capture stops.
    EXPECT_GE(broadcastBefore, 4u) << heard;
    EXPECT_GE(unicastAfter, 1u) << heard;
    EXPECT_GE(defaultRoute, 4u) << heard;
    // Broadcast is no fault: nothing is said.
    EXPECT_TRUE(logs.empty()) << logs.front();
}
