// What a busy or hostile network can make the receiver remember: frames of
// undeclared universes, sACN sources per universe, once-only reports and
// the nodes passed on as subscribers all stop at their caps, and what was
// already known carries on.
#include "dmx/DMXReceiver.h"

#include "ReceiverScript.h"

#include <algorithm>

using namespace rxscript;

namespace {

std::size_t count(const std::vector<std::string>& lines, std::string_view start) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); }));
}

std::string address(int i) { return "10.2." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250); }

} // namespace

TEST(DMXReceiverLimits, UndeclaredArtNetUniversesStopAtTheCapPerInterface) {
    const std::size_t cap = DMXReceiver::maxObservedOnlyPerIface;
    Listener l({});
    for (const auto& on : {en0, en1})
        for (std::uint16_t u = 0; u < cap + 40; ++u) l.play(art({.universe = u, .level = 1}), 0, on);
    EXPECT_EQ(l.rx.observedUniverses().size(), 2 * cap);
    EXPECT_TRUE(l.rx.frame("artnet", static_cast<int>(cap - 1), "en1"));
    EXPECT_FALSE(l.rx.frame("artnet", static_cast<int>(cap), "en1"));
    // The universes kept go on being recorded.
    l.play(art({.universe = 3, .level = 2}), 10);
    EXPECT_EQ(l.rx.frame("artnet", 3, "en0")->frames, 2);
    EXPECT_EQ(l.rx.frame("artnet", 3, "en0")->levels[0], 2);
}

TEST(DMXReceiverLimits, NewSACNSourcesPastTheCapWaitUntilOthersLeave) {
    const std::size_t cap = DMXReceiver::maxSourcesPerUniverse;
    DMXReceiver::Config config;
    config.sacnUniverses = {1};
    Listener l(config);
    for (std::size_t i = 0; i < cap + 8; ++i)
        l.play(sacn({.cid = static_cast<std::uint8_t>(0x20 + i), .name = "S", .prio = 100, .seq = 1}), 0);
    EXPECT_EQ(count(l.take(), "dmx: sACN universe 1: source"), cap);
    // Ignored, however high its priority.
    l.play(sacn({.cid = 0x01, .name = "Hi", .prio = 200, .seq = 1, .level = 9}), 100);
    EXPECT_EQ(l.take(), std::vector<std::string>{});
    EXPECT_EQ(l.rx.frame("sacn", 1, "en0")->levels[0], 0);
    // Once the others have been silent for the timeout, it is taken in.
    l.play(sacn({.cid = 0x01, .name = "Hi", .prio = 200, .seq = 2, .level = 9}), 2600);
    EXPECT_EQ(l.take(), (std::vector<std::string>{"dmx: sACN universe 1: source “Hi” prio 200",
                                                  "dmx: sACN universe 1 on en0: active source now 01112233…",
                                                  }));
    EXPECT_EQ(l.rx.frame("sacn", 1, "en0")->levels[0], 9);
}

TEST(DMXReceiverLimits, OnceOnlyReportsKeyedByTheWireStopAtTheCap) {
    const std::size_t cap = DMXReceiver::maxOnceOnlyRows;
    DMXReceiver::Config config;
    config.sacnUniverses = {1, 2};
    Listener l(config);
    for (std::size_t i = 0; i < cap + 10; ++i) {
        E131Packets::DataFields f;
        f.cid[0] = static_cast<std::uint8_t>(i);
        f.cid[1] = static_cast<std::uint8_t>(i >> 8);
        f.priority = 201;
        f.universe = i % 2 ? 1 : 2;
        l.rx.handleSACN(E131Packets::data(f, {}), en0, at(0));
    }
    EXPECT_EQ(count(l.take(), "dmx: sACN universe"), cap);

    for (int i = 0; i < static_cast<int>(cap) + 10; ++i) l.rx.replyToArtPoll(address(i), -1, en0);
    EXPECT_EQ(count(l.take(), "dmx: Art-Net: answered ArtPoll"), cap);
    // A poller already answered stays answered; one past the cap is still
    // answered, only no longer reported.
    l.rx.replyToArtPoll(address(0), -1, en0);
    EXPECT_EQ(l.take(), std::vector<std::string>{});

    // Reports keyed by a declared universe are not held back by the cap.
    l.play(sacn({.seq = 1, .options = 0x80}), 10);
    EXPECT_EQ(l.take(),
              std::vector<std::string>{"dmx: sACN universe 1: preview-flagged data ignored (not for live output)"});
}

TEST(DMXReceiverLimits, SubscribersStopAtTheCapPerUniverseAndInterfaceAndMakeRoomWhenSilent) {
    const std::size_t perUniverse = DMXReceiver::maxSubscribersPerUniverse;
    const std::size_t perIface = DMXReceiver::maxSubscribersPerIface;
    const auto offer = [](int node, std::vector<std::uint16_t> universes) {
        return Packet{*ArtNetPackets::pollReply("10.0.0.9", static_cast<std::uint16_t>(universes.front() >> 4),
                                                universes, 1),
                      address(node)};
    };
    Listener l({});
    for (std::size_t i = 0; i < perUniverse + 5; ++i) l.play(offer(static_cast<int>(i), {1}), 0);
    EXPECT_EQ(count(l.take(), "subscriber 1 "), perUniverse);
    // A node already passed on is passed on again (it stays subscribed).
    l.play(offer(0, {1}), 5000);
    EXPECT_EQ(l.take(), std::vector<std::string>{"subscriber 1 " + address(0)});
    // Another interface has room of its own.
    l.play(offer(100, {1}), 5000, en1);
    EXPECT_EQ(l.take(), std::vector<std::string>{"subscriber 1 " + address(100)});
    // 12 s after the others were last heard, a new node takes a place.
    l.play(offer(200, {1}), 12000);
    EXPECT_EQ(l.take(), std::vector<std::string>{"subscriber 1 " + address(200)});
    l.play(offer(201, {1}), 12000);
    EXPECT_EQ(count(l.take(), "subscriber"), 1u);

    // Many universes: the interface as a whole stops at its cap.
    Listener m({});
    const int nodes = static_cast<int>(perIface / 4) + 50;
    for (int n = 0; n < nodes; ++n) {
        const auto u = static_cast<std::uint16_t>(4 * n);
        m.play(offer(n, {u, static_cast<std::uint16_t>(u + 1), static_cast<std::uint16_t>(u + 2),
                         static_cast<std::uint16_t>(u + 3)}),
               0);
    }
    EXPECT_EQ(count(m.take(), "subscriber"), perIface);
    m.play(offer(nodes, {4000}), 12000);
    EXPECT_EQ(m.take(), std::vector<std::string>{"subscriber 4000 " + address(nodes)});
}

// Source identifiers can be forged by the thousand, so the rows of a
// universe's sources carry the key they are folded under, one per kind,
// universe and interface; the receiver's other rows are shown as they come.
TEST(DMXReceiverLimits, RowsOfSourcesCarryTheirFoldKeyPerUniverseAndInterface) {
    DMXReceiver::Config config;
    config.sacnUniverses = {1, 2};
    Listener l(config);
    std::vector<std::pair<std::string, std::string>> said;  // text, fold
    l.rx.onEvent = [&](const std::string&, const std::string& text, const std::string& fold) {
        said.emplace_back(text, fold);
    };
    struct Case {
        std::optional<NetInterface> on;
        std::uint16_t universe;
        std::string wire;
    };
    const Case cases[] = {{en0, 1, "en0/1"}, {en1, 1, "en1/1"}, {en0, 2, "en0/2"}, {std::nullopt, 2, "any/2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wire);
        said.clear();
        l.play(sacn({.cid = 0x20, .name = "B", .seq = 1, .universe = c.universe}), 0, c.on);
        l.play(sacn({.cid = 0x10, .name = "A", .seq = 1, .universe = c.universe}), 1, c.on);
        const std::string u = std::to_string(c.universe);
        const std::string on = c.on ? c.on->name : "any";
        EXPECT_EQ(said, (std::vector<std::pair<std::string, std::string>>{
                            {"sACN universe " + u + ": source \u201CB\u201D prio 100", "sacn/source/" + c.wire},
                            {"sACN universe " + u + " on " + on + ": active source now 20112233\u2026",
                             "sacn/active/" + c.wire},
                            {"sACN universe " + u + ": source \u201CA\u201D prio 100", "sacn/source/" + c.wire},
                            {"sACN universe " + u + " on " + on + ": active source now 10112233\u2026",
                             "sacn/active/" + c.wire},
                        }));
    }
    said.clear();
    l.play(sacn({.seq = 2, .options = 0x80}), 10);
    EXPECT_EQ(said, (std::vector<std::pair<std::string, std::string>>{
                        {"sACN universe 1: preview-flagged data ignored (not for live output)", ""}}));
}
