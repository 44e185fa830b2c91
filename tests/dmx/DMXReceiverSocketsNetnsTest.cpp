// The receiver's sockets in a network namespace of the test's own: a veth
// pair va (10.50.0.1) / vb (10.50.0.2); what is sent out of vb arrives on va.
// The receiver's queue is made from the namespace's thread, so its sockets
// belong there.
#include "dmx/DMXReceiver.h"

#include "dmx/ArtNetPackets.h"
#include "dmx/ArtNetWire.h"
#include "dmx/E131Packets.h"
#include "support/NetnsThread.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace dmx_receiver_sockets_netns_test {

using namespace std::chrono_literals;

namespace {

const NetInterface va{"va", "va", "10.50.0.1", "255.255.255.0"};

class ReceiverSockets : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ns.ok()) << "the test needs to make a network namespace (run as root)";
        ASSERT_TRUE(ns.sh("ip link set lo up && ip link add va type veth peer name vb && "
                          "ip addr add 10.50.0.1/24 dev va && ip addr add 10.50.0.2/24 dev vb && "
                          "ip link set va up && ip link set vb up && "
                          // vb's datagrams come from an address of this namespace
                          "sysctl -qw net.ipv4.conf.all.accept_local=1 net.ipv4.conf.va.accept_local=1 "
                          "net.ipv4.conf.all.rp_filter=0 net.ipv4.conf.va.rp_filter=0"));
        rx = std::make_unique<DMXReceiver>(TxLedger::shared(), timing());
        rx->onEvent = [this](const std::string& kind, const std::string& text, const std::string&) { add(kind + ": " + text); };
        rx->onBaseline = [this](const std::string& net, int u, int c, int v, const std::string& i) {
            add("baseline " + net + "/" + std::to_string(u) + " ch" + std::to_string(c) + "=" + std::to_string(v) +
                " on " + i);
        };
        rx->onChange = [this](const std::string& net, int u, int c, int v, const std::string& i) {
            add("change " + net + "/" + std::to_string(u) + " ch" + std::to_string(c) + "=" + std::to_string(v) +
                " on " + i);
        };
    }
    void TearDown() override {
        rx.reset();
        if (sender >= 0) ::close(sender);
    }
    virtual DMXReceiver::Timing timing() const { return {}; }

    void add(const std::string& line) {
        std::lock_guard l(m);
        lines.push_back(line);
    }
    std::vector<std::string> take() {
        std::lock_guard l(m);
        return std::exchange(lines, {});
    }
    // The first configuration makes the receiver's queue: from inside.
    void configure(const DMXReceiver::Config& c) {
        ns.run([&] { rx->configure(c); });
        rx->settle();
        rx->settle();  // the reopen step queued by a rebuild
    }
    // Waits until `count` lines starting with `prefix` have been said.
    std::vector<std::string> waitFor(const std::string& prefix, std::size_t count,
                                     std::chrono::milliseconds limit = testsupport::patience) {
        std::vector<std::string> found;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            for (auto& line : take())
                if (line.starts_with(prefix)) found.push_back(line);
            if (found.size() >= count) break;
            std::this_thread::sleep_for(20ms);
        }
        return found;
    }

    void sendSACN(int universe, std::uint8_t level, std::uint8_t seq = 0) {
        if (sender < 0) {
            ns.run([&] {
                sender = ::socket(AF_INET, SOCK_DGRAM, 0);
                in_addr out{};
                ::inet_pton(AF_INET, "10.50.0.2", &out);
                ::setsockopt(sender, IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof out);
                const int buffer = 4 << 20;
                ::setsockopt(sender, SOL_SOCKET, SO_SNDBUFFORCE, &buffer, sizeof buffer);
            });
        }
        E131Packets::DataFields f;
        f.cid[0] = 0x42;
        f.priority = 100;
        f.sequenceNumber = seq;
        f.universe = static_cast<std::uint16_t>(universe);
        E131Packets::Levels levels{};
        levels[0] = level;
        const auto bytes = E131Packets::data(f, levels);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(5568);
        ::inet_pton(AF_INET, ArtNetWire::sacn4Group(universe).c_str(), &to.sin_addr);
        ASSERT_EQ(::sendto(sender, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(bytes.size()));
    }

    void sendDiscovery(std::uint16_t universe) {
        const std::uint16_t list[] = {universe};
        const auto bytes = E131Packets::discovery(E131Packets::CID{0x42}, E131Packets::SourceName{}, list);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(5568);
        ::inet_pton(AF_INET, "239.255.250.214", &to.sin_addr);
        ASSERT_EQ(::sendto(sender, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(bytes.size()));
    }

    static DMXReceiver::Config sacnOn(std::set<int> universes) {
        DMXReceiver::Config c;
        c.sacnIfaces = {va};
        c.sacnUniverses = std::move(universes);
        for (int u : c.sacnUniverses) c.channels["sacn/" + std::to_string(u)] = {1};
        return c;
    }

    NetnsThread ns;
    std::unique_ptr<DMXReceiver> rx;
    std::mutex m;
    std::vector<std::string> lines;
    int sender = -1;
};

} // namespace

TEST_F(ReceiverSockets, KeepsTheSocketsForNewUniversesAndRebuildsForNewInterfaces) {
    configure(sacnOn({1}));
    auto said = take();
    ASSERT_GE(said.size(), 3u);
    EXPECT_EQ(said[0], "system: dmx: configure: rebuilding sockets of [\"va\"] — sacn ifaces [] → [\"va\"], "
                       "art [] → [], universes [] → [1]");
    EXPECT_TRUE(said[1].starts_with("system: dmx: opened sACN socket fd ")) << said[1];
    EXPECT_TRUE(said[1].ends_with(" on va (10.50.0.1) port 5568")) << said[1];
    EXPECT_EQ(said[2], "system: dmx: joined 2 group(s) on va — kernel took them all");
    EXPECT_GT(rx->receiveBufferGranted(), 0);

    sendSACN(1, 7);
    EXPECT_EQ(waitFor("baseline", 1), (std::vector<std::string>{"baseline sacn/1 ch1=7 on va"}));

    configure(sacnOn({1, 2}));
    EXPECT_EQ(take(), (std::vector<std::string>{
                          "system: dmx: configure: universes only [1] → [1, 2] — kept the sockets, memberships 2 → 3"}));
    // The frame of universe 1 stayed: the next level is a change.
    sendSACN(1, 8, 1);
    EXPECT_EQ(waitFor("change", 1), (std::vector<std::string>{"change sacn/1 ch1=8 on va"}));
    sendSACN(2, 5);
    EXPECT_EQ(waitFor("baseline", 1), (std::vector<std::string>{"baseline sacn/2 ch1=5 on va"}));

    // A display name arriving changes nothing.
    auto named = sacnOn({1, 2});
    named.sacnIfaces[0].display = "Show LAN";
    configure(named);
    EXPECT_TRUE(take().empty());

    // Another address on the interface: its sockets are made again.
    auto moved = sacnOn({1, 2});
    moved.sacnIfaces[0].ip = "10.50.0.9";
    configure(moved);
    said = take();
    ASSERT_FALSE(said.empty());
    EXPECT_TRUE(said[0].starts_with("system: dmx: configure: rebuilding sockets of [\"va\"] — ")) << said[0];
}

TEST_F(ReceiverSockets, AStaleReopenDoesNothing) {
    // Two rebuilds queued back to back: the first one's reopen finds a later
    // generation and opens nothing.
    ns.run([&] {
        rx->configure(sacnOn({1}));
        auto other = sacnOn({1});
        other.sacnPort = 5569;
        rx->configure(other);
    });
    rx->settle();
    rx->settle();
    std::vector<std::string> opened;
    for (auto& line : take())
        if (line.find("opened sACN socket") != std::string::npos) opened.push_back(line);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].ends_with("port 5569")) << opened[0];
}

TEST_F(ReceiverSockets, RefusedJoinsAreNotRecordedAndAreRetried) {
    ASSERT_TRUE(ns.sh("sysctl -qw net.ipv4.igmp_max_memberships=0"));
    configure(sacnOn({1}));
    const auto said = take();
    ASSERT_GE(said.size(), 4u);
    EXPECT_EQ(said[2], "system: dmx: joined 0 group(s) on va — AT LEAST ONE REFUSED");
    EXPECT_TRUE(said[3].starts_with("fault: DMX: cannot join sACN groups on va (")) << said[3];
    EXPECT_TRUE(said[3].ends_with(") — retrying every 10 s")) << said[3];

    // The same configuration again tries the joins only; the socket stays.
    configure(sacnOn({1}));
    auto again = take();
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again[0], "fault: DMX: cannot join sACN groups on va (No buffer space available) — retrying every 10 s");
    EXPECT_EQ(again.back(), "system: dmx: configure: universes only [1] → [1] — kept the sockets, memberships 0 → 0");

    ASSERT_TRUE(ns.sh("sysctl -qw net.ipv4.igmp_max_memberships=20"));
    configure(sacnOn({1}));
    EXPECT_EQ(take(), (std::vector<std::string>{
                          "system: dmx: configure: universes only [1] → [1] — kept the sockets, memberships 0 → 2"}));
    configure(sacnOn({1}));
    EXPECT_TRUE(take().empty());  // nothing left to retry
    sendSACN(1, 3);
    EXPECT_EQ(waitFor("baseline", 1), (std::vector<std::string>{"baseline sacn/1 ch1=3 on va"}));
}

TEST_F(ReceiverSockets, FiveHundredTwelveUniversesAtTheStockMembershipLimit) {
    std::set<int> all;
    for (int u = 1; u <= 512; ++u) all.insert(u);
    configure(sacnOn(all));
    const auto said = take();
    ASSERT_GE(said.size(), 3u);
    EXPECT_EQ(said[2], "system: dmx: joined 513 group(s) on va — kernel took them all");
    EXPECT_EQ(said.size(), 3u);  // one opened and one joined line for the interface
    for (int u = 1; u <= 512; ++u) {
        sendSACN(u, 1);
        if (u % 64 == 0) std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(waitFor("baseline", 512).size(), 512u);
}

namespace {

// The silence watch at a fifth of its pace: checks every 0.4 s, the first
// step after 1 s of silence, the next after 2 s; the first frame comes
// 0.2 s after listening begins.
class SilenceWatch : public ReceiverSockets {
protected:
    DMXReceiver::Timing timing() const override { return {400ms, 1000ms, 24000ms, 1000ms, 200ms}; }
};

} // namespace

TEST_F(SilenceWatch, RejoinsAfterTheFirstSilenceAndSaysSo) {
    configure(sacnOn({1, 2}));
    const auto opened = std::chrono::steady_clock::now();
    sendSACN(1, 7);
    EXPECT_EQ(waitFor("baseline", 1), (std::vector<std::string>{"baseline sacn/1 ch1=7 on va"}));

    const auto rejoined = waitFor("system: sACN:", 1);
    EXPECT_GE(std::chrono::steady_clock::now() - opened, 1s);
    // The silence is counted when the watch looks, which a busy machine delays.
    ASSERT_EQ(rejoined.size(), 1u);
    EXPECT_TRUE(rejoined[0].starts_with("system: sACN: nothing heard on va for ")) << rejoined[0];
    EXPECT_TRUE(rejoined[0].ends_with(" s — re-joined its 3 multicast group(s)")) << rejoined[0];
}

namespace {

// The silence watch stepped by hand: its own timer never fires in a test,
// and each check is given the time it runs at. The receive queue is idle
// between the steps (each waits for the queue to settle).
class SilenceSteps : public ReceiverSockets {
protected:
    DMXReceiver::Timing timing() const override { return {3600s, 5000ms, 120000ms, 5000ms, 200ms}; }
    void check(platform::MonoTime at) {
        rx->checkSACNSilence(at);
        rx->settle();
        rx->settle();  // a rebind's reopen
    }
};

}  // namespace

// A desk switched off for minutes: its silence is said once, the rebinds in
// between say nothing, and its return is said once.
TEST_F(SilenceSteps, ASilenceIsSaidOnceWhileItLastsAndOnceWhenItEnds) {
    configure(sacnOn({1, 2}));
    sendSACN(1, 7);
    ASSERT_EQ(waitFor("baseline", 1), (std::vector<std::string>{"baseline sacn/1 ch1=7 on va"}));
    rx->settle();
    take();
    const auto t0 = platform::monoNow();

    check(t0 + 6s);
    const auto said = take();
    ASSERT_EQ(said.size(), 1u) << testing::PrintToString(said);
    EXPECT_TRUE(said[0].starts_with("system: sACN: nothing heard on va for ")) << said[0];
    EXPECT_TRUE(said[0].ends_with(" s — re-joined its 3 multicast group(s)")) << said[0];

    // Two rebinds, ten and twenty seconds on, and then some quiet checks.
    check(t0 + 17s);
    check(t0 + 39s);
    check(t0 + 45s);
    check(t0 + 50s);
    EXPECT_EQ(take(), std::vector<std::string>{});

    // The desk is back: a first frame again (the socket is new), and one line.
    sendSACN(1, 7, 1);
    ASSERT_EQ(waitFor("baseline", 1), (std::vector<std::string>{"baseline sacn/1 ch1=7 on va"}));
    rx->settle();
    check(platform::monoNow());
    std::vector<std::string> back;
    for (auto& line : take())
        if (line.starts_with("system: sACN:") || line.starts_with("fault: sACN:")) back.push_back(line);
    ASSERT_EQ(back.size(), 1u) << testing::PrintToString(back);
    EXPECT_TRUE(back[0].starts_with("system: sACN: heard on va again after ")) << back[0];
    EXPECT_TRUE(back[0].ends_with(" s of silence")) << back[0];
    check(platform::monoNow());
    EXPECT_EQ(take(), std::vector<std::string>{});
}

TEST_F(SilenceWatch, DiscoveryCountsAsHeardAndUnwatchedInterfacesAreLeftAlone) {
    configure(sacnOn({1}));
    sendSACN(1, 1);  // opens the sender
    for (int i = 0; i < 10; ++i) {
        sendDiscovery(1);
        std::this_thread::sleep_for(300ms);
    }
    EXPECT_TRUE(waitFor("system: sACN:", 1, 10ms).empty());

    auto unwatched = sacnOn({1});
    unwatched.sacnWatched = std::set<std::string>{"vz"};
    configure(unwatched);
    std::this_thread::sleep_for(2500ms);
    for (auto& line : take()) EXPECT_FALSE(line.find("sACN: nothing") != std::string::npos) << line;
}

TEST_F(ReceiverSockets, AFailedBindIsRetriedAloneAndTheOtherSocketsKeepTheirFrames) {
    // Another program holds the Art-Net port without sharing it.
    int blocker = -1;
    ns.run([&] {
        blocker = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(6454);
        ::bind(blocker, reinterpret_cast<sockaddr*>(&a), sizeof a);
    });
    auto c = sacnOn({1});
    c.artIfaces = {va};
    configure(c);
    auto said = take();
    ASSERT_GE(said.size(), 3u);
    EXPECT_EQ(said[1], "system: dmx: could NOT bind 6454 on va (Address already in use)");
    EXPECT_EQ(said[2], "fault: DMX: cannot bind UDP 6454 on va");
    sendSACN(1, 7);
    EXPECT_EQ(waitFor("baseline", 1), (std::vector<std::string>{"baseline sacn/1 ch1=7 on va"}));

    // Still held: the next configuration tries that one socket again, and
    // says nothing of a port that stays taken for the reason already said.
    configure(c);
    EXPECT_EQ(take(), (std::vector<std::string>{
                          "system: dmx: configure: universes only [1] → [1] — kept the sockets, memberships 2 → 2"}));

    ::close(blocker);
    configure(c);
    EXPECT_EQ(take(), (std::vector<std::string>{
                          "system: dmx: configure: universes only [1] → [1] — kept the sockets, memberships 2 → 2"}));
    configure(c);
    EXPECT_TRUE(take().empty());
    // The sACN socket was kept, and with it the frame: a change, not a first frame.
    sendSACN(1, 8, 1);
    EXPECT_EQ(waitFor("change", 1), (std::vector<std::string>{"change sacn/1 ch1=8 on va"}));
}

TEST_F(ReceiverSockets, ADatagramLongerThanAnEthernetFrameIsHandledAsItsFirst1500Bytes) {
    // A universe discovery list of 1,600 bytes: universes 1000-1689 in its
    // first 1,500 bytes, 1-50 after them. Presence keeps the 64 smallest it
    // was told of, so it shows where the datagram was cut.
    configure(sacnOn({1}));
    sendSACN(1, 1);  // opens the sender
    const std::uint16_t one[] = {1000};
    auto bytes = E131Packets::discovery(E131Packets::CID{0x42}, E131Packets::SourceName{}, one);
    ASSERT_EQ(bytes.size(), 122u);
    bytes.resize(120);
    for (int u = 1000; bytes.size() < 1500; ++u) {
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
    }
    for (int u = 1; bytes.size() < 1600; ++u) {
        bytes.push_back(0);
        bytes.push_back(static_cast<std::uint8_t>(u));
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(5568);
    ::inet_pton(AF_INET, "239.255.250.214", &to.sin_addr);
    ASSERT_EQ(::sendto(sender, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 1600);

    EXPECT_TRUE(testsupport::waitUntil([&] {
        const auto p = rx->presence();
        const auto va = p.find("va");
        return va != p.end() && va->second.lastSACNAnnounce;
    }));
    rx->settle();  // the list is being noted: let it end
    const auto heard = rx->presence()["va"].sacnUniverses;
    std::set<int> first64;
    for (int u = 1000; u < 1064; ++u) first64.insert(u);
    // Universe 1 is there from its data packet.
    first64.erase(1063);
    first64.insert(1);
    EXPECT_EQ(heard, first64);
}

}  // namespace dmx_receiver_sockets_netns_test
