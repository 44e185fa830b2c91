// The program does not hear itself. One interface (va, 10.93.1.1, in a
// network namespace of the test's own) hears and sends sACN and Art-Net
// (legacy broadcast); the show sends on universes 1 and 2, and a desk on the
// far end of the veth pair (vb, 10.93.1.2) sends universe 2. Nothing of ours
// may appear as a source, a frame or presence, and the desk keeps universe 2.
#include "GlueApp.h"
#include "GlueShow.h"
#include "dmx/ArtNetPackets.h"
#include "dmx/ArtNetWire.h"
#include "dmx/DMXOwnOutput.h"
#include "dmx/E131Packets.h"
#include "dmx/UdpListener.h"
#include "model/SACNSourceName.h"
#include "support/NetnsProcess.h"
#include "support/NetnsThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using namespace glueshow;

namespace {

constexpr std::uint8_t ours = 77;

// What the shared ledger has counted on va.
std::int64_t sentOnVa(const char* kind) {
    auto all = TxLedger::shared().snapshot();
    return all["va"][kind];
}
constexpr std::uint8_t desks = 200;

struct OwnOutput : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(program.ok() && desk.ok()) << "the test makes network namespaces: run it as root";
        ASSERT_TRUE(vethPair(program, "va", desk, "vb", "10.93.1"));
        // The glue's sender makes its queue when it is made, the receiver
        // with its first configuration: both from inside.
        program.run([&] { rig = std::make_unique<GlueRig>(); });
        desk.run([&] { deskSocket = std::make_unique<UdpListener>(0); });
        ASSERT_GE(deskSocket->fd, 0);
    }
    void TearDown() override {
        program.run([&] { rig.reset(); });
    }

    void heard(const std::string& kind, const std::string& text) {
        std::lock_guard l(m);
        events.push_back(kind + ": " + text);
    }
    std::vector<std::string> said() {
        std::lock_guard l(m);
        return events;
    }

    // One packet of each protocol from the desk, unicast to va.
    void deskSends(std::uint8_t seq) {
        E131Packets::DataFields f;
        f.cid.fill(0xFF);  // loses every tie of priority
        f.sourceName = SACNSourceName::bytes("Desk");
        f.sequenceNumber = seq;
        f.universe = 2;
        E131Packets::Levels levels{};
        levels[0] = desks;
        EXPECT_TRUE(deskSocket->send(E131Packets::data(f, levels), "10.93.1.1", E131Packets::port));
        EXPECT_TRUE(deskSocket->send(ArtNetPackets::dmx(seq == 0 ? 1 : seq, 2, levels), "10.93.1.1", ArtNetWire::port));
    }

    NetnsThread program;
    NetnsThread desk;
    std::unique_ptr<GlueRig> rig;
    std::unique_ptr<UdpListener> deskSocket;
    std::mutex m;
    std::vector<std::string> events;
};

} // namespace

TEST_F(OwnOutput, NothingOfOursIsHeardAndTheDeskKeepsItsUniverse) {
    auto& app = rig->app;
    const NetInterface va{"va", "va", "10.93.1.1", "255.255.255.0"};
    app.ifaces = {va};
    app.route = "va";
    app.machine.ifaceRules = {rule("va")};
    auto& s = app.doc.settings;
    s.artnetLegacyBroadcast = true;
    s.dmxAliases = {alias("wash", "sacn", 1), alias("washArt", "artnet", 1), alias("desk", "sacn", 2),
                    alias("deskArt", "artnet", 2)};
    app.machine.slotInterfaces = {{"wash", "va"}, {"washArt", "va"}, {"desk", "va"}, {"deskArt", "va"}};
    app.doc.entries = {sendCue("wash"), sendCue("washArt"), sendCue("desk"), sendCue("deskArt"),
                       levelCue("desk", 1), levelCue("deskArt", 1)};
    app.dmxRx.onEvent = [this](const std::string& kind, const std::string& text, const std::string&) { heard(kind, text); };
    program.run([&] { app.applyDMXConfig(); });
    app.dmxRx.settle();
    app.dmxRx.settle();

    // Our output first, on both universes: today's receiver would take
    // ownership of the desk's universe before the desk is heard.
    const auto sacnBefore = sentOnVa(TxKind::sacnLevels), artBefore = sentOnVa(TxKind::artDmxLevels);
    for (const char* net : {"sacn", "artnet"})
        for (int u : {1, 2}) ASSERT_EQ(app.dmxTx.set(net, u, 1, ours, "va"), "ok");
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return sentOnVa(TxKind::sacnLevels) >= sacnBefore + 6 && sentOnVa(TxKind::artDmxLevels) >= artBefore + 6;
    }));

    // The desk, until its levels stand on universe 2 (bounded).
    std::uint8_t seq = 0;
    auto deskHolds = [&] {
        const auto s2 = app.dmxRx.frame("sacn", 2, "va");
        const auto a2 = app.dmxRx.frame("artnet", 2, "va");
        return s2 && s2->levels[0] == desks && a2 && a2->levels[0] == desks;
    };
    const bool held = testsupport::waitUntil([&] {
        desk.run([&] { deskSends(++seq); });
        std::this_thread::sleep_for(20ms);
        return deskHolds();
    });
    EXPECT_TRUE(held);
    // Our refreshes go on meanwhile; the desk is still the one heard.
    const auto refreshed = sentOnVa(TxKind::artDmxLevels);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sentOnVa(TxKind::artDmxLevels) >= refreshed + 2; }));
    desk.run([&] { deskSends(++seq); });
    app.dmxRx.settle();
    EXPECT_TRUE(deskHolds());

    const auto s2 = app.dmxRx.frame("sacn", 2, "va");
    ASSERT_TRUE(s2);
    EXPECT_EQ(s2->sourceName, "Desk");
    EXPECT_FALSE(app.dmxRx.frame("sacn", 1, "va"));
    EXPECT_FALSE(app.dmxRx.frame("artnet", 1, "va"));
    const auto presence = app.dmxRx.presence();
    ASSERT_TRUE(presence.contains("va"));
    EXPECT_EQ(presence.at("va").sacnUniverses, std::set<int>{2});
    EXPECT_EQ(presence.at("va").artUniverses, std::set<int>{2});
    EXPECT_EQ(presence.at("va").artSources, std::set<std::string>{"10.93.1.2"});
    // The receiver's news names the desk alone. (Our own ArtPoll is
    // answered like anyone's: that is no source.)
    const auto events = said();
    EXPECT_NE(std::find(events.begin(), events.end(), "dmx: sACN universe 2: source \u201cDesk\u201d prio 100"),
              events.end());
    for (const auto& e : events) {
        EXPECT_EQ(e.find("source \u201cParlane"), std::string::npos) << e;
        if (e.find("active source now") != std::string::npos) EXPECT_NE(e.find("now ffffffff"), std::string::npos) << e;
        EXPECT_EQ(e.find("universe 1"), std::string::npos) << e;
        EXPECT_FALSE(e.starts_with("fault: ")) << e;
    }
}

// The same rule on single datagrams: the CID of this installation, and an
// ArtDmx from one of the sender's Art-Net ports on an address of this
// machine. Everything else is someone else's.
TEST(OwnOutputRule, OurCIDAndOurArtNetPortsAreOursAndNothingElse) {
    SacnCID::CID cid{};
    cid.fill(0x42);
    auto own = std::make_shared<DMXOwnOutput>(cid);
    own->artPortOpened(40000);
    DMXReceiver rx;
    rx.leaveOut(own);
    rx.setLocalIPs({"127.0.0.1", "10.93.1.1"});

    E131Packets::Levels levels{};
    levels[0] = 9;
    E131Packets::DataFields f;
    f.universe = 5;
    DMXReceiver::Config c;
    c.sacnUniverses = {5};
    rx.setConfig(c);
    struct SacnCase {
        const char* name;
        std::uint8_t cidByte;
        bool discovery;
        bool heard;
    };
    for (const auto& k : {SacnCase{"our data", 0x42, false, false}, SacnCase{"our discovery", 0x42, true, false},
                          SacnCase{"another's data", 0x43, false, true},
                          SacnCase{"another's discovery", 0x43, true, true}}) {
        DMXReceiver one;
        one.leaveOut(own);
        one.setConfig(c);
        f.cid.fill(k.cidByte);
        const std::vector<std::uint16_t> listed{5};
        const auto bytes = k.discovery ? E131Packets::discovery(f.cid, f.sourceName, listed) : E131Packets::data(f, levels);
        one.handleSACN(bytes, NetInterface{"va", "va", "10.93.1.1", "255.255.255.0"});
        const auto p = one.presence();
        EXPECT_EQ(p.contains("va") && p.at("va").sacnUniverses.contains(5), k.heard) << k.name;
        if (!k.discovery) EXPECT_EQ(one.frame("sacn", 5, "va").has_value(), k.heard) << k.name;
    }

    const auto artDmx = ArtNetPackets::dmx(1, 5, levels);
    const auto poll = ArtNetWire::poll();
    struct ArtCase {
        const char* name;
        const std::vector<std::uint8_t>& bytes;
        std::string from;
        std::uint16_t port;
        bool ours;
    };
    for (const auto& k : {ArtCase{"ArtDmx from our port here", artDmx, "10.93.1.1", 40000, true},
                          ArtCase{"on the loopback", artDmx, "127.0.0.1", 40000, true},
                          ArtCase{"from another port here", artDmx, "10.93.1.1", 40001, false},
                          ArtCase{"from our port number elsewhere", artDmx, "10.93.1.2", 40000, false},
                          ArtCase{"our own poll", poll, "10.93.1.1", 40000, false}})
        EXPECT_EQ(rx.isOwnArtDmx(k.bytes, k.from, k.port), k.ours) << k.name;

    // A closed socket's port is ours a moment longer, for what it sent that
    // is still on its way, and then no more.
    const auto t0 = platform::monoNow();
    own->artPortClosed(40000, t0);
    EXPECT_TRUE(own->isArtPort(40000, t0 + 1s));
    EXPECT_FALSE(own->isArtPort(40000, t0 + DMXOwnOutput::closedPortHeld));
}
