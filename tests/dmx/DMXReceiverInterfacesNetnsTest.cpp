// The receiver while the machine's interfaces change under it, in network
// namespaces of the test's own: ours holds va (10.50.1.1), the lighting
// network's namespace the other end vb (10.50.1.2), where a desk sends sACN
// and ArtDmx, polls, and a node answers polls and takes our ArtDmx. The
// receiver's and the sender's queues are made from our namespace's thread,
// so their sockets belong there.
#include "dmx/DMXReceiver.h"

#include "dmx/ArtNetPackets.h"
#include "dmx/ArtNetWire.h"
#include "dmx/DMXSender.h"
#include "dmx/E131Packets.h"
#include "platform/UserDefaults.h"
#include "support/NetnsProcess.h"
#include "support/NetnsThread.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

const NetInterface va{"va", "va", "10.50.1.1", "255.255.255.0"};

class ChangingInterfaces : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_NETNS(ours);
        REQUIRE_NETNS(lan);
        ASSERT_TRUE(vethPair(ours, "va", lan, "vb", "10.50.1"));
        // Sampling shortened: the first frames come a fifth of a second
        // after listening begins.
        DMXReceiver::Timing timing;
        timing.samplingPeriod = 200ms;
        rx = std::make_unique<DMXReceiver>(TxLedger::shared(), timing);
        rx->onEvent = [this](const std::string& kind, const std::string& text, const std::string&) { add(kind + ": " + text); };
        rx->onBaseline = [this](const std::string& net, int u, int c, int v, const std::string& i) {
            add("baseline " + net + "/" + std::to_string(u) + " ch" + std::to_string(c) + "=" + std::to_string(v) +
                " on " + i);
        };
        rx->onChange = [this](const std::string& net, int u, int c, int v, const std::string& i) {
            add("change " + net + "/" + std::to_string(u) + " ch" + std::to_string(c) + "=" + std::to_string(v) +
                " on " + i);
        };
        rx->onArtSubscriber = [this](int u, const std::string& ip) {
            add("subscriber " + std::to_string(u) + " " + ip);
        };
        openDesk();
        ASSERT_GE(desk, 0);
    }
    // The lighting network's socket, 10.50.1.2 on the Art-Net port, sending
    // its multicast out of vb.
    void openDesk() {
        if (desk >= 0) ::close(desk);
        lan.run([&] {
            desk = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            const int one = 1;
            ::setsockopt(desk, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
            in_addr out{};
            ::inet_pton(AF_INET, "10.50.1.2", &out);
            ::setsockopt(desk, IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof out);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(ArtNetWire::port);
            a.sin_addr = out;
            ::bind(desk, reinterpret_cast<sockaddr*>(&a), sizeof a);
        });
    }
    void TearDown() override {
        rx.reset();  // its callbacks reach the sender
        tx.reset();
        if (desk >= 0) ::close(desk);
    }

    void add(const std::string& line) {
        std::lock_guard l(m);
        lines.push_back(line);
    }
    std::vector<std::string> take() {
        std::lock_guard l(m);
        return std::exchange(lines, {});
    }
    void configure(const DMXReceiver::Config& c) {
        ours.run([&] { rx->configure(c); });
        rx->settle();
        rx->settle();  // the reopen step queued by a rebuild
    }
    // Every line said until one equal to `line` (bounded); empty when it
    // never came.
    std::vector<std::string> until(const std::string& line, std::chrono::milliseconds limit = testsupport::patience) {
        std::vector<std::string> said;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            for (auto& l : take()) {
                said.push_back(l);
                if (l == line) return said;
            }
            std::this_thread::sleep_for(20ms);
        }
        return {};
    }
    // Sends the datagram from the lighting network until `line` is said
    // (bounded): what is sent while a socket is being made may be lost.
    std::vector<std::string> sendUntil(const std::vector<std::uint8_t>& bytes, const std::string& to,
                                       const std::string& line) {
        for (int i = 0; i < 150; ++i) {  // up to the shared patience
            send(bytes, to);
            if (auto said = until(line, 200ms); !said.empty()) return said;
        }
        return {};
    }
    void send(const std::vector<std::uint8_t>& bytes, const std::string& to) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        const bool group = to.starts_with("239.");
        a.sin_port = htons(group ? 5568 : ArtNetWire::port);
        ::inet_pton(AF_INET, to.c_str(), &a.sin_addr);
        ASSERT_EQ(::sendto(desk, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a),
                  static_cast<ssize_t>(bytes.size()))
            << std::strerror(errno);
    }
    std::vector<std::uint8_t> sacn(std::uint8_t level) {
        E131Packets::DataFields f;
        f.cid[0] = 0x42;
        f.priority = 100;
        f.sequenceNumber = sacnSeq++;
        f.universe = 1;
        E131Packets::Levels levels{};
        levels[0] = level;
        return E131Packets::data(f, levels);
    }
    std::vector<std::uint8_t> artDmx(std::uint8_t level) {
        ArtNetPackets::Levels levels{};
        levels[0] = level;
        if (++artSeq == 0) artSeq = 1;
        return ArtNetPackets::dmx(artSeq, 1, levels);
    }
    // Whether a datagram of the OpCode reached the desk's socket within the
    // time.
    bool arrived(ArtNetPackets::OpCode op, std::chrono::milliseconds within) {
        pollfd p{desk, POLLIN, 0};
        const auto end = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < end) {
            if (::poll(&p, 1, 50) != 1) continue;
            std::uint8_t b[1500];
            const ssize_t n = ::recv(desk, b, sizeof b, 0);
            if (n > 0 && ArtNetPackets::opCode(std::span<const std::uint8_t>(b, static_cast<std::size_t>(n))) == op)
                return true;
        }
        return false;
    }
    bool pollAnswered(std::chrono::milliseconds within) { return arrived(ArtNetPackets::OpCode::pollReply, within); }
    // Our DMX sender beside the receiver, as the application wires them:
    // a node that offers a universe is sent that universe.
    void makeSender() {
        ours.run([&] { tx = std::make_unique<DMXSender>(defaults, ledger); });
        rx->onArtSubscriber = [this](int u, const std::string& ip) {
            add("subscriber " + std::to_string(u) + " " + ip);
            tx->noteSubscriber(u, ip, "va");
        };
    }
    // The application configures the sender on every tick: sACN off, Art-Net
    // on va.
    void configureSender() { tx->configure({va}, 100, {}, {}, false, false, false, std::nullopt); }
    // Polls from the lighting network until an answer comes (bounded): an
    // address is answered once a second.
    bool pollUntilAnswered() {
        for (int i = 0; i < 20; ++i) {
            send(ArtNetWire::poll(), "10.50.1.1");
            if (pollAnswered(300ms)) return true;
        }
        return false;
    }
    unsigned indexOf(const std::string& name) {
        unsigned index = 0;
        ours.run([&] { index = ::if_nametoindex(name.c_str()); });
        return index;
    }
    static DMXReceiver::Config showLan() {
        DMXReceiver::Config c;
        c.sacnIfaces = {va};
        c.artIfaces = {va};
        c.sacnUniverses = {1};
        c.artUniverses = {1};
        c.channels = {{"sacn/1", {1}}, {"artnet/1", {1}}};
        c.presenceIfaces = {va};
        return c;
    }
    static bool has(const std::vector<std::string>& said, const std::string& part) {
        return std::any_of(said.begin(), said.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    NetnsThread ours;
    NetnsThread lan;
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    TxLedger ledger;
    std::unique_ptr<DMXReceiver> rx;
    std::unique_ptr<DMXSender> tx;
    std::mutex m;
    std::vector<std::string> lines;
    int desk = -1;
    std::uint8_t sacnSeq = 1;
    std::uint8_t artSeq = 0;
};

} // namespace

TEST_F(ChangingInterfaces, AReplugedAdapterWithTheSameNameAndAddressIsHeardAgain) {
    const auto group = ArtNetWire::sacn4Group(1);
    const std::uint16_t offered[] = {1};
    const auto reply = *ArtNetPackets::pollReply("10.50.1.2", 0, offered, 1);
    makeSender();
    configure(showLan());
    configureSender();
    EXPECT_FALSE(sendUntil(sacn(7), group, "baseline sacn/1 ch1=7 on va").empty());
    EXPECT_FALSE(sendUntil(artDmx(9), "10.50.1.1", "baseline artnet/1 ch1=9 on va").empty());
    EXPECT_FALSE(sendUntil(reply, "10.50.1.1", "subscriber 1 10.50.1.2").empty());
    EXPECT_TRUE(pollUntilAnswered());
    // The node is sent the universe it offered.
    ASSERT_EQ(tx->set("artnet", 1, 1, 200, "va"), "ok");
    EXPECT_TRUE(arrived(ArtNetPackets::OpCode::dmx, 5s));

    // Pulled and plugged back between two configurations: the same name and
    // addresses, a new kernel index.
    const unsigned before = indexOf("va");
    ASSERT_TRUE(ours.sh("ip link del va"));
    ASSERT_TRUE(vethPair(ours, "va", lan, "vb", "10.50.1"));
    ASSERT_NE(indexOf("va"), before);
    openDesk();  // the desk's end was made anew too
    take();
    configure(showLan());
    configureSender();
    const auto said = take();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said[0], "system: dmx: configure: rebuilding sockets of [\"va\"] — sacn ifaces [\"va\"] → [\"va\"], "
                       "art [\"va\"] → [\"va\"], universes [1] → [1]");

    // Levels arrive again, as first frames: what was heard on the dead
    // interface is forgotten. Polls are answered and the node's offer is
    // heard, so our output to it goes on.
    EXPECT_FALSE(sendUntil(sacn(8), group, "baseline sacn/1 ch1=8 on va").empty());
    EXPECT_FALSE(sendUntil(artDmx(10), "10.50.1.1", "baseline artnet/1 ch1=10 on va").empty());
    EXPECT_FALSE(sendUntil(reply, "10.50.1.1", "subscriber 1 10.50.1.2").empty());
    EXPECT_TRUE(pollUntilAnswered());
    // The node that answers polls is sent the universe again.
    ASSERT_EQ(tx->set("artnet", 1, 1, 201, "va"), "ok");
    EXPECT_TRUE(arrived(ArtNetPackets::OpCode::dmx, 5s));
    // A configuration that finds nothing changed keeps the new sockets.
    configure(showLan());
    EXPECT_TRUE(take().empty());
}

TEST_F(ChangingInterfaces, InterfacesThatComeAndGoLeaveTheShowNetworkAlone) {
    const auto group = ArtNetWire::sacn4Group(1);
    configure(showLan());
    EXPECT_FALSE(sendUntil(sacn(7), group, "baseline sacn/1 ch1=7 on va").empty());
    EXPECT_FALSE(sendUntil(artDmx(9), "10.50.1.1", "baseline artnet/1 ch1=9 on va").empty());
    take();

    // A container bridge, a second adapter that hears sACN and Art-Net, and
    // a network only watched for activity come up.
    ASSERT_TRUE(ours.sh("ip link add vc type veth peer name vd && ip addr add 10.50.2.1/24 dev vc && "
                        "ip link set vc up && ip link add ve type veth peer name vf && "
                        "ip addr add 10.50.3.1/24 dev ve && ip link set ve up"));
    const NetInterface vc{"vc", "vc", "10.50.2.1", "255.255.255.0"};
    const NetInterface ve{"ve", "ve", "10.50.3.1", "255.255.255.0"};
    auto more = showLan();
    more.sacnIfaces.push_back(vc);
    more.artIfaces.push_back(vc);
    more.presenceIfaces.push_back(vc);
    more.presenceIfaces.push_back(ve);
    configure(more);
    auto said = take();
    ASSERT_FALSE(said.empty());
    EXPECT_TRUE(said[0].starts_with("system: dmx: configure: rebuilding sockets of [\"vc\", \"ve\"] — ")) << said[0];
    EXPECT_FALSE(has(said, " on va"));
    EXPECT_FALSE(has(said, "fault: "));

    // The desk's levels, owner and sequence carry on: the same level is no
    // change, a new one is a change, never a first frame.
    EXPECT_FALSE(sendUntil(sacn(8), group, "change sacn/1 ch1=8 on va").empty());
    EXPECT_FALSE(sendUntil(artDmx(10), "10.50.1.1", "change artnet/1 ch1=10 on va").empty());
    const auto frames = rx->frame("sacn", 1, "va")->frames;
    send(sacn(8), group);
    EXPECT_TRUE(testsupport::waitUntil([&] { return rx->frame("sacn", 1, "va")->frames == frames + 1; }));
    EXPECT_EQ(rx->frame("sacn", 1, "va")->seqGaps, 0);

    // One goes again, the watched one changes its address: only they are
    // rebuilt.
    ASSERT_TRUE(ours.sh("ip link del vc && ip addr flush dev ve && ip addr add 10.50.4.1/24 dev ve"));
    auto fewer = showLan();
    fewer.presenceIfaces.push_back({"ve", "ve", "10.50.4.1", "255.255.255.0"});
    configure(fewer);
    said = take();
    ASSERT_FALSE(said.empty());
    EXPECT_TRUE(said[0].starts_with("system: dmx: configure: rebuilding sockets of [\"vc\", \"ve\"] — ")) << said[0];
    EXPECT_FALSE(has(said, " on va"));
    said = sendUntil(sacn(9), group, "change sacn/1 ch1=9 on va");
    EXPECT_FALSE(said.empty());
    EXPECT_FALSE(has(said, "baseline"));
    EXPECT_FALSE(has(said, "fault: "));
}
