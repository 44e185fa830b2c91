// Routing by the interface a datagram really arrived on, with made-up
// arrivals (the sockets' interface binding keeps real ones from crossing).
#include "dmx/DMXReceiver.h"

#include "ReceiverScript.h"
#include "dmx/ArtNetWire.h"

#include <arpa/inet.h>

using namespace rxscript;

namespace {

std::uint32_t addr(const char* dotted) {
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    return ntohl(a.s_addr);
}

const NetInterface en2{"en2", "en2", "10.2.0.1", "255.255.255.0"};

// en0 and en1 are configured for both protocols, en2 for presence only, and en3 not at all. The
// cases below depend on these differences. Channel 1 is watched in both protocols, so an accepted
// first frame shows up as one baseline line.
DMXReceiver::Config routingConfig() {
    DMXReceiver::Config c;
    c.artIfaces = {*en0, *en1};
    c.sacnIfaces = {*en0, *en1};
    c.presenceIfaces = {en2};
    c.artUniverses = {1};
    c.sacnUniverses = {1};
    c.channels = {{"artnet/1", {1}}, {"sacn/1", {1}}};
    return c;
}

// The descriptor is -1 because nothing is read from these sockets: the tests hand the bytes to
// routeFrom themselves. The third field marks a socket as sACN, the fourth as presence only.
const DMXReceiver::RxSocket en0Art{-1, en0, false, false};
const DMXReceiver::RxSocket en0SACN{-1, en0, true, false};

} // namespace

TEST(DMXReceiverRouting, DatagramsGoToTheInterfaceTheyArrivedOn) {
    // `arrivedOn` and `dst` are what is known of the arrival, either of which may be missing.
    // `says` lists the baselines expected; empty means the datagram must not reach the levels.
    struct Case {
        const char* what;
        std::optional<std::string> arrivedOn;
        std::optional<std::uint32_t> dst;
        DMXReceiver::RxSocket socket;
        bool sacn;
        std::vector<std::string> says;
    };
    // An arrival on the socket's own interface, or on an unknown one, counts for the socket's
    // interface. One from elsewhere is moved to its real interface only if its destination is
    // known to be unicast and that interface is configured for the protocol. Broadcast and
    // multicast from elsewhere are dropped. A socket without an interface takes the datagram under
    // an empty name, hence the line ending in "on ".
    const std::vector<Case> cases = {
        {"own interface", "en0", addr("10.0.0.1"), en0Art, false, {"baseline artnet/1 ch1=9 on en0"}},
        {"no arrival interface", std::nullopt, std::nullopt, en0Art, false, {"baseline artnet/1 ch1=9 on en0"}},
        {"unicast on another Art-Net interface", "en1", addr("10.1.0.1"), en0Art, false,
         {"baseline artnet/1 ch1=9 on en1"}},
        {"unicast without a destination", "en1", std::nullopt, en0Art, false, {}},
        {"limited broadcast elsewhere", "en1", addr("255.255.255.255"), en0Art, false, {}},
        {"directed broadcast elsewhere", "en1", addr("10.1.0.255"), en0Art, false, {}},
        {"multicast elsewhere", "en1", addr("239.255.0.1"), en0SACN, true, {}},
        {"unicast sACN on another sACN interface", "en1", addr("10.1.0.1"), en0SACN, true,
         {"baseline sacn/1 ch1=9 on en1"}},
        {"unicast on an interface not configured", "en3", addr("10.3.0.1"), en0Art, false, {}},
        {"unicast on a presence interface", "en2", addr("10.2.0.1"), en0Art, false, {}},
        {"socket without interface", "en1", addr("10.1.0.1"), {-1, std::nullopt, false, false}, false,
         {"baseline artnet/1 ch1=9 on "}},
    };
    for (const auto& c : cases) {
        // A new receiver for each case: with a shared one, a second frame at level 9 would no
        // longer be a first sight and would give no baseline.
        Listener l(routingConfig());
        const Packet p = c.sacn ? sacn({.level = 9}) : art({.level = 9});
        l.rx.routeFrom(p.bytes, c.arrivedOn, c.dst, "10.0.0.7", c.socket);
        std::vector<std::string> baselines;
        // Other reports, such as a new sACN source, may come along with the baseline and are not
        // what is tested here.
        for (auto& line : l.take())
            if (line.starts_with("baseline")) baselines.push_back(line);
        EXPECT_EQ(baselines, c.says) << c.what;
        const auto presence = l.rx.presence();
        // A datagram that gives no levels may still leave presence: en2 is noted in the one case
        // that arrives there, en3 never.
        EXPECT_EQ(presence.contains("en2"), std::string(c.what) == "unicast on a presence interface") << c.what;
        EXPECT_FALSE(presence.contains("en3")) << c.what;
    }
}

TEST(DMXReceiverRouting, PresenceOnlySocketsNoteArtDmxAndTakeNodeOffers) {
    Listener l(routingConfig());
    const DMXReceiver::RxSocket en2Only{-1, en2, false, true};
    const Packet dmx = art({.universe = 7, .level = 9});
    // Universe 7 is not declared in the configuration, yet it is noted along with its sender.
    l.rx.routeFrom(dmx.bytes, "en2", addr("10.2.0.1"), "10.2.0.9", en2Only);
    const auto p = l.rx.presence().at("en2");
    EXPECT_EQ(p.artUniverses, (std::set<int>{7}));
    EXPECT_EQ(p.artSources, (std::set<std::string>{"10.2.0.9"}));
    EXPECT_TRUE(l.take().empty());  // presence only: no frame, no report

    // A poll there stays unanswered and leaves no trace, and so does an
    // ArtDmx one byte short of its port-address.
    l.rx.emptyPresence();
    l.rx.sniffArtNet(ArtNetWire::poll(), "10.2.0.9", "en2");
    // The port-address takes up bytes 14 and 15, so a packet cut to 15 bytes has only its low
    // half.
    l.rx.sniffArtNet(Bytes(dmx.bytes.begin(), dmx.bytes.begin() + 15), "10.2.0.9", "en2");
    EXPECT_TRUE(l.rx.presence().empty());
    EXPECT_TRUE(l.take().empty());

    // A node's reply on an interface we only send on still subscribes it.
    const std::uint16_t offered[] = {1, 2};
    // Both universes lie in group 0, so one reply can offer them together.
    const auto reply = ArtNetPackets::pollReply("10.2.0.9", 0, offered, 1);
    ASSERT_TRUE(reply);
    l.rx.routeFrom(*reply, "en2", addr("10.2.0.1"), "10.2.0.9", en2Only);
    // One call per offered universe. 2 is passed on although only 1 is declared: subscribing does
    // not depend on what we listen to.
    EXPECT_EQ(l.take(), (std::vector<std::string>{"subscriber 1 10.2.0.9", "subscriber 2 10.2.0.9"}));
}
