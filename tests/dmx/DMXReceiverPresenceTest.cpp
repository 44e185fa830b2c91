// Presence: what each interface has heard, noted before anything is judged,
// with its sets held to their caps.
#include "dmx/DMXReceiver.h"

#include "ReceiverScript.h"

using namespace rxscript;

// A full set still takes in a new member and then drops its largest, so what remains is the
// smallest members ever offered, whatever the order of arrival.
TEST(DMXReceiverPresence, SetsKeepTheFirstMembersInTheirOrder) {
    DMXReceiver rx;
    for (int u = 1; u <= 64; ++u) rx.notePresence("en0", u, std::nullopt, at(0).mono);
    rx.notePresence("en0", 100, std::nullopt, at(1).mono);  // the 65th: the one just seen goes
    EXPECT_EQ(rx.presence().at("en0").artUniverses.size(), 64u);
    EXPECT_FALSE(rx.presence().at("en0").artUniverses.contains(100));
    rx.notePresence("en0", 0, std::nullopt, at(2).mono);  // a smaller one: 64 goes
    EXPECT_TRUE(rx.presence().at("en0").artUniverses.contains(0));
    EXPECT_FALSE(rx.presence().at("en0").artUniverses.contains(64));

    for (int i = 1; i <= 17; ++i) rx.notePresence("en1", 1, "10.0.0." + std::to_string(i), at(3).mono);
    const auto sources = rx.presence().at("en1").artSources;
    EXPECT_EQ(sources.size(), 16u);
    EXPECT_TRUE(sources.contains("10.0.0.10"));  // sorts before 10.0.0.2
    EXPECT_FALSE(sources.contains("10.0.0.9"));

    // Offered from 200 down to 101. The first 64 fill the set with 137 to 200; each later one is
    // smaller and pushes out the largest, which leaves 101 to 164.
    for (int u = 200; u > 100; --u) rx.noteSACNPresence("en2", u, false, at(4).mono);
    const auto sacn = rx.presence().at("en2").sacnUniverses;
    EXPECT_EQ(sacn.size(), 64u);
    EXPECT_EQ(*sacn.begin(), 101);
    EXPECT_EQ(*sacn.rbegin(), 164);
}

TEST(DMXReceiverPresence, EveryValidSACNPacketIsNotedBeforeItIsJudged) {
    DMXReceiver::Config config;
    config.sacnUniverses = {1};
    Listener l(config);
    const E131Packets::CID cid = cidOf(0x0a);
    // 0 and 64000 lie just outside the sACN data universes 1 to 63999 and must not be noted; 7, 8
    // and 9 must.
    const std::uint16_t listed[] = {0, 7, 8, 64000, 9};
    l.rx.handleSACN(E131Packets::discovery(cid, {}, listed), en0, at(1000));
    E131Packets::DataFields f;
    f.cid = cid;
    f.universe = 5;  // not declared
    l.rx.handleSACN(E131Packets::data(f, {}), en0, at(2000));
    f.universe = 1;
    f.options = 0x80;  // preview
    l.rx.handleSACN(E131Packets::data(f, {}), en1, at(3000));
    Bytes bad = E131Packets::data(f, {});
    // This packet has no interface either. It must not add an entry of its own, which is why the
    // size below stays at 2.
    bad[117] = 0x03;  // not a data packet
    l.rx.handleSACN(bad, std::nullopt, at(4000));

    const auto p = l.rx.presence();
    ASSERT_EQ(p.size(), 2u);
    // The two times are kept apart: the discovery packet sets only the announce time, the data
    // packet a second later only the data time.
    EXPECT_EQ(p.at("en0").lastSACNAnnounce, at(1000).mono);
    EXPECT_EQ(p.at("en0").lastSACN, at(2000).mono);
    EXPECT_EQ(p.at("en0").sacnUniverses, (std::set<int>{5, 7, 8, 9}));
    EXPECT_EQ(p.at("en1").lastSACN, at(3000).mono);
    EXPECT_EQ(p.at("en1").lastSACNAnnounce, std::nullopt);
    EXPECT_EQ(p.at("en1").sacnUniverses, (std::set<int>{1}));
    // Being noted is all that happens to universe 5: no frame is stored for it, nor is it listed
    // as observed.
    EXPECT_FALSE(l.rx.frame("sacn", 5, "en0"));
    EXPECT_EQ(l.rx.observedUniverses(), std::vector<DMXReceiver::Observed>{});
}

TEST(DMXReceiverPresence, WireKeysNameTheInterfaceOrAny) {
    EXPECT_EQ(DMXReceiver::wireKey(en0, 1), "en0/1");
    EXPECT_EQ(DMXReceiver::wireKey(std::nullopt, 63999), "any/63999");
}
