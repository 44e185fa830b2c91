// The DMX sender's Art-Net nodes, faults and settings, heard with plain
// sockets on the far end of a veth pair: ArtPoll, subscriptions and their
// expiry, the warnings said once, the throttled send-error line, what the
// ledger counts, and what configuration keeps.
#include "dmx/ArtNetPackets.h"
#include "dmx/ArtNetWire.h"
#include "dmx/E131Packets.h"
#include "dmx/SenderRig.h"
#include "dmx/UdpListener.h"

#include <functional>

using namespace std::chrono_literals;

namespace {

const std::string noNodeYet =
    "Art-Net universe 1 on veth0: no node has subscribed \u2014 nothing sent (enable legacy broadcast in Settings "
    "for gear that never answers ArtPoll)";

struct SenderNodes : SenderRig {
    std::unique_ptr<UdpListener> listen(std::uint16_t port, std::optional<std::string> group = {}) {
        std::unique_ptr<UdpListener> l;
        rx.run([&] {
            l = std::make_unique<UdpListener>(port);
            if (group) {
                EXPECT_TRUE(l->join(*group, "veth1"));
            }
        });
        EXPECT_GE(l->fd, 0);
        return l;
    }
    // Every datagram that arrives within the time.
    static std::vector<UdpListener::Datagram> drain(UdpListener& l, std::chrono::milliseconds within) {
        std::vector<UdpListener::Datagram> out;
        const auto until = std::chrono::steady_clock::now() + within;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left <= 0ms) break;
            if (auto d = l.next(left)) out.push_back(std::move(*d));
        }
        return out;
    }
    using Heard = std::vector<UdpListener::Datagram>;
    // Every datagram that arrives until `enough` holds of them, or the bound
    // passes: a busy machine takes longer, never fails sooner.
    static Heard until(UdpListener& l, const std::function<bool(const Heard&)>& enough,
                       std::chrono::milliseconds bound = testsupport::patience) {
        Heard out;
        const auto end = std::chrono::steady_clock::now() + bound;
        while (!enough(out)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left <= 0ms) break;
            if (auto d = l.next(std::min(left, 100ms))) out.push_back(std::move(*d));
        }
        return out;
    }
    static std::vector<ArtNetPackets::Dmx> artDmx(const std::vector<UdpListener::Datagram>& ds,
                                                  std::optional<int> universe = {}) {
        std::vector<ArtNetPackets::Dmx> out;
        for (const auto& d : ds)
            if (auto dmx = ArtNetPackets::readDmx(d.bytes); dmx && (!universe || dmx->universe == *universe))
                out.push_back(*dmx);
        return out;
    }
    static std::size_t polls(const Heard& ds) {
        std::size_t n = 0;
        for (const auto& d : ds) n += ArtNetPackets::opCode(d.bytes) == ArtNetPackets::OpCode::poll;
        return n;
    }
    static std::size_t sacnOf(const Heard& ds, int universe) {
        std::size_t n = 0;
        for (const auto& d : ds)
            if (auto p = E131Packets::readData(d.bytes); p && p->universe == universe) ++n;
        return n;
    }
};

DMXSender::Timing quick() {
    DMXSender::Timing t;
    t.refresh = 50ms;
    t.pollFirst = 20ms;
    t.pollEvery = 100ms;
    t.subscriberKeep = 600ms;
    t.sendErrorEvery = 500ms;
    t.subscriberSweep = 50ms;
    return t;
}

} // namespace

TEST(DMXSenderSet, OutOfRangeAndUnknownNetsAreRefusedAtOnce) {
    testsupport::TempHome home;
    platform::UserDefaults defaults(platform::UserDefaults::standardPath());
    TxLedger ledger;
    DMXSender sender(defaults, ledger);
    struct Case {
        std::string net;
        std::int64_t universe, channel, value;
        std::string said;
    };
    const std::string range = "channel 1\u2013512, value 0\u2013255";
    for (const auto& c : std::vector<Case>{
             {"sacn", 1, 0, 1, range},
             {"sacn", 1, 513, 1, range},
             {"sacn", 1, 1, -1, range},
             {"artnet", 1, 1, 256, range},
             {"sacn", 0, 1, 1, "sACN universe 1\u201363999"},
             {"sacn", 64000, 1, 1, "sACN universe 1\u201363999"},
             {"artnet", 32768, 1, 1, "Art-Net universe 0\u201332767"},
             {"artnet", -1, 1, 1, "Art-Net universe 0\u201332767"},
             {"ArtNet", 1, 1, 1, "DMX net 'ArtNet' is neither sacn nor artnet \u2014 nothing sent"},
             {"", 40000, 1, 1, "DMX net '' is neither sacn nor artnet \u2014 nothing sent"},
             {"artnet", 0, 1, 1, "ok"},
             {"sacn", 63999, 512, 255, "ok"},
         }) {
        EXPECT_EQ(sender.set(c.net, c.universe, c.channel, c.value, ""), c.said) << c.net << " " << c.universe;
    }
    // Refused levels were never stored.
    EXPECT_EQ(sender.level("artnet", 0, 1), 1);
    EXPECT_EQ(sender.level("sacn", 63999, 512), 255);
    EXPECT_FALSE(sender.level("sacn", 64000, 1));
    EXPECT_FALSE(sender.level("artnet", 1, 1));
}

TEST_F(SenderNodes, ArtDmxGoesOnlyToSubscribersWhoAreDroppedWhenTheyFallSilent) {
    make(quick());
    configure({});
    auto art = listen(ArtNetWire::port);
    ASSERT_EQ(sender->set("artnet", 1, 1, 200, "veth0"), "ok");

    // Polled on the interface's broadcast address; no node, no ArtDmx, and
    // the warning once however many refreshes pass.
    auto heard = until(*art, [](const Heard& h) { return polls(h) >= 2; });
    ASSERT_GE(polls(heard), 2u);
    // Every poll heard was counted, and every one counted is heard.
    const auto polled = counted("veth0", TxKind::artPoll);
    EXPECT_GE(polled, static_cast<std::int64_t>(polls(heard)));
    const auto more = until(*art, [&](const Heard& h) {
        return static_cast<std::int64_t>(polls(heard) + polls(h)) >= polled;
    });
    EXPECT_GE(static_cast<std::int64_t>(polls(heard) + polls(more)), polled);
    heard.insert(heard.end(), more.begin(), more.end());
    EXPECT_TRUE(artDmx(heard).empty());
    EXPECT_EQ(logLines(), std::vector<std::string>{noNodeYet});
    EXPECT_EQ(counted("veth0", TxKind::artDmxLevels), 0);

    // A node answers: it gets the levels, unicast, with every refresh.
    sender->noteSubscriber(1, "10.92.1.2", "veth0");
    EXPECT_EQ(infoLines(), std::vector<std::string>{"Art-Net universe 1 on veth0: node 10.92.1.2 subscribed"});
    sender->noteSubscriber(1, "10.92.1.2", "veth0");  // heard again: no news
    heard = until(*art, [](const Heard& h) { return artDmx(h).size() >= 3; });
    const auto levels = artDmx(heard);
    ASSERT_GE(levels.size(), 3u);
    EXPECT_EQ(levels[0].universe, 1);
    EXPECT_EQ(levels[0].slots->at(0), 200);
    EXPECT_EQ(infoLines().size(), 1u);
    const auto sent = counted("veth0", TxKind::artDmxLevels);
    EXPECT_GE(sent, static_cast<std::int64_t>(levels.size()));

    // Silent for longer than it is kept: dropped, and the warning is said
    // again, once; nothing more reaches the node.
    ASSERT_TRUE(testsupport::waitUntil([&] { return logLines().size() >= 2; }, testsupport::patience));
    drain(*art, 10ms);
    EXPECT_TRUE(artDmx(drain(*art, 300ms)).empty());
    EXPECT_EQ(logLines(), (std::vector<std::string>{noNodeYet, noNodeYet}));
}

// Offers come off the network, where anyone can send thousands: the nodes
// of a universe are capped (said once), the news of a crowd is one row, and
// nodes expire on their own clock even when no Art-Net is sent at all.
TEST_F(SenderNodes, NodesAreCappedTheirNewsFoldedAndTheyExpireWithoutArtNetSent) {
    auto timing = quick();
    timing.subscriberNewsFold = 200ms;
    make(timing);
    configure({});
    for (int i = 11; i <= 15; ++i) sender->noteSubscriber(1, "10.92.1." + std::to_string(i), "veth0");
    for (int i = 1; i <= 40; ++i) sender->noteSubscriber(2, "10.92.2." + std::to_string(i), "");
    EXPECT_EQ(sender->subscriberCount(), 5u + ArtSubscribers::maxPerTarget);
    ASSERT_TRUE(testsupport::waitUntil([&] { return infoLines().size() >= 4; }));
    EXPECT_EQ(infoLines(),
              (std::vector<std::string>{
                  "Art-Net universe 1 on veth0: node 10.92.1.11 subscribed",
                  "Art-Net universe 2 on the default route: node 10.92.2.1 subscribed",
                  "Art-Net universe 2 on the default route: 31 more nodes subscribed (10.92.2.2, 10.92.2.3, "
                  "10.92.2.4, 10.92.2.5, \u2026)",
                  "Art-Net universe 1 on veth0: 4 more nodes subscribed (10.92.1.12, 10.92.1.13, 10.92.1.14, "
                  "10.92.1.15)",
              }));
    EXPECT_EQ(logLines(), std::vector<std::string>{"Art-Net universe 2 on the default route: more nodes offer it than "
                                                   "the 32 kept \u2014 node 10.92.2.33 and any further ones get "
                                                   "nothing"});
    // No Art-Net level was set, so no poll runs: the nodes go all the same.
    ASSERT_TRUE(testsupport::waitUntil([&] { return sender->subscriberCount() == 0; }));
    EXPECT_EQ(counted("veth0", TxKind::artPoll) + counted("", TxKind::artPoll), 0);
    // Room again, and news again.
    sender->noteSubscriber(2, "10.92.2.40", "");
    EXPECT_EQ(sender->subscriberCount(), 1u);
    EXPECT_EQ(infoLines().back(), "Art-Net universe 2 on the default route: node 10.92.2.40 subscribed");
}

// An isolated lighting network: static addresses, no gateway. Unpinned
// sending has nowhere to go, and says so in words.
TEST_F(SenderNodes, WithoutADefaultRouteUnpinnedSendingSaysWhyInWords) {
    make(quick());
    configure({});
    sender->set("sacn", 1, 1, 1, "");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !logLines().empty(); }));
    EXPECT_EQ(logLines().front(), "sACN send failed: no route to the network");
    EXPECT_EQ(counted("", TxKind::sacnLevels), 0);
}

// A target pinned to an interface that is not here leaves by the default
// route, and so obeys the default route's switches.
TEST_F(SenderNodes, APinToAnAbsentInterfaceObeysTheDefaultRoutesSwitches) {
    ASSERT_TRUE(tx.sh("ip route add default via 10.92.1.2 dev veth0"));
    make(quick());
    auto sacn = listen(E131Packets::port, ArtNetWire::sacn4Group(1));
    rx.run([&] { EXPECT_TRUE(sacn->join(ArtNetWire::sacn4Group(2), "veth1")); });
    auto art = listen(ArtNetWire::port);
    configure({.sacnOff = {""}, .artOff = {""}});  // the default route sends nothing
    sender->noteSubscriber(1, "10.92.1.2", "eth9");
    sender->noteSubscriber(2, "10.92.1.2", "veth0");
    for (const char* net : {"sacn", "artnet"}) {
        ASSERT_EQ(sender->set(net, 1, 1, 1, "eth9"), "ok");
        ASSERT_EQ(sender->set(net, 2, 1, 2, "veth0"), "ok");  // present and allowed: it goes
    }
    const auto s = until(*sacn, [](const Heard& h) { return sacnOf(h, 2) >= 4; });
    const auto a = until(*art, [](const Heard& h) { return artDmx(h, 2).size() >= 4; });
    ASSERT_GE(sacnOf(s, 2), 4u);
    ASSERT_GE(artDmx(a, 2).size(), 4u);
    EXPECT_EQ(sacnOf(s, 1), 0u);
    EXPECT_TRUE(artDmx(a, 1).empty());
    EXPECT_EQ(counted("eth9", TxKind::sacnLevels) + counted("eth9", TxKind::artDmxLevels), 0);

    // The default route's switches on: the same targets go out by it.
    configure({});
    EXPECT_GE(sacnOf(until(*sacn, [](const Heard& h) { return sacnOf(h, 1) >= 1; }), 1), 1u);
    EXPECT_FALSE(artDmx(until(*art, [](const Heard& h) { return !artDmx(h, 1).empty(); }), 1).empty());
}

TEST_F(SenderNodes, ConfiguringClosesTheSocketsAndKeepsEverythingElse) {
    make(quick());
    configure({});
    auto art = listen(ArtNetWire::port);
    sender->noteSubscriber(1, "10.92.1.2", "veth0");
    sender->set("artnet", 1, 1, 1, "veth0");
    const auto before = drain(*art, 200ms);
    configure({});
    configure({});
    const auto after = drain(*art, 200ms);
    std::vector<std::pair<int, std::uint16_t>> seen;  // sequence, source port
    for (const auto* batch : {&before, &after})
        for (const auto& d : *batch)
            if (auto dmx = ArtNetPackets::readDmx(d.bytes)) seen.emplace_back(dmx->sequence, d.fromPort);
    ASSERT_GE(seen.size(), 4u);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i].first, seen[i - 1].first + 1) << i;
    // A fresh socket has a fresh source port.
    EXPECT_NE(seen.front().second, seen.back().second);
    EXPECT_EQ(sender->level("artnet", 1, 1, "veth0"), 1);
    EXPECT_EQ(infoLines().size(), 1u);
}

TEST_F(SenderNodes, WithBothIPVersionsOffNothingIsSentCountedOrSaidTwice) {
    make(quick());
    configure({.v4 = false, .v6 = false});
    auto sacn = listen(E131Packets::port, ArtNetWire::sacn4Group(1));
    sender->set("sacn", 1, 1, 1, "veth0");
    sender->set("sacn", 2, 1, 1, "veth0");
    EXPECT_TRUE(drain(*sacn, 400ms).empty());
    sender->setGate(false);
    EXPECT_EQ(counted("veth0", TxKind::sacnLevels) + counted("veth0", TxKind::sacnTerminated) +
                  counted("veth0", TxKind::sacnDiscovery),
              0);
    EXPECT_EQ(logLines(), std::vector<std::string>{"sACN is off for both IPv4 and IPv6 (Settings) \u2014 sACN levels "
                                                   "are set but nothing is sent"});
    // Switched on, it sends; switched off again, it says so again.
    sender->setGate(true);
    configure({.v4 = true});
    sender->set("sacn", 1, 1, 2, "veth0");
    EXPECT_FALSE(drain(*sacn, 200ms).empty());
    configure({.v4 = false});
    sender->set("sacn", 1, 1, 3, "veth0");
    pause(100ms);
    EXPECT_EQ(logLines().size(), 2u);
}

TEST_F(SenderNodes, ADeadInterfaceGivesOneSendErrorLinePerPeriodForEveryKind) {
    auto timing = quick();
    timing.subscriberKeep = 10s;  // the node stays; only the interface is dead
    make(timing);
    configure({});
    ASSERT_TRUE(tx.sh("ip link set veth0 down"));
    sender->noteSubscriber(1, "10.92.1.2", "veth0");
    sender->set("sacn", 1, 1, 1, "veth0");
    sender->set("artnet", 1, 1, 1, "veth0");
    pause(1250ms);
    const auto lines = logLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_LE(lines.size(), 3u);
    for (const auto& l : lines)
        EXPECT_TRUE(l == "sACN send failed: no route to the network" ||
                    l == "Art-Net send failed: no route to the network")
            << l;
    {
        std::lock_guard l(m);
        // The lines are timed where they arrive, after a hop that a busy
        // machine may hold up: a little slack below the 500 ms period.
        for (std::size_t i = 1; i < logTimes.size(); ++i) EXPECT_GT(logTimes[i] - logTimes[i - 1], 400ms);
    }
    // Nothing left, so nothing is counted.
    EXPECT_EQ(ledger.snapshot().count("veth0"), 0u);
}
