// OSC out through network interfaces, in network namespaces the test makes:
// a sender's namespace joined to a receiver's by two veth pairs, so a
// datagram's arrival interface shows which way it left. Also the send gate
// judging real routes through a virtual and a switched-off interface.
#include "engine/OSCSender.h"
#include "net/VirtualGate.h"

#include "engine/EngineApp.h"

#include "net/OSCEncode.h"
#include "model/MachineConfig.h"
#include "net/NetIfaces.h"
#include "net/TxLedger.h"
#include "support/NetnsThread.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

namespace {

using Netns = NetnsThread;

// A UDP socket that says on which interface each datagram arrived.
struct ArrivalSocket {
    int fd = -1;
    explicit ArrivalSocket(std::uint16_t port) {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~ArrivalSocket() {
        if (fd >= 0) ::close(fd);
    }
    struct Arrival {
        Bytes bytes;
        std::string iface;
    };
    std::optional<Arrival> next(std::chrono::milliseconds within) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(within.count())) != 1) return std::nullopt;
        Arrival a;
        a.bytes.resize(2048);
        iovec io{a.bytes.data(), a.bytes.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
        msghdr msg{};
        msg.msg_iov = &io;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(fd, &msg, 0);
        if (n < 0) return std::nullopt;
        a.bytes.resize(static_cast<std::size_t>(n));
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO) continue;
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            char name[IF_NAMESIZE] = {};
            if (::if_indextoname(static_cast<unsigned>(info.ipi_ifindex), name)) a.iface = name;
        }
        return a;
    }
};

// Sender's namespace: s0 10.77.1.1/24 and s1 10.77.2.1/24. Receiver's
// namespace: their peers r0 10.77.1.2/24 and r1 10.77.2.2/24. The route to
// 10.77.1.2 is through s0; only a pin makes a datagram leave by s1.
class PinnedOSC : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_NETNS(sender);
        REQUIRE_NETNS(receiver);
        pair("s0", "r0", "10.77.1");
        pair("s1", "r1", "10.77.2");
        receiver.run([&] { rx = std::make_unique<ArrivalSocket>(port); });
        ASSERT_TRUE(rx && rx->fd >= 0);
    }
    void TearDown() override {
        if (rx) receiver.run([&] { rx.reset(); });
    }

    void pair(const std::string& mine, const std::string& theirs, const std::string& net) {
        ASSERT_TRUE(sender.sh("ip link add " + mine + " type veth peer name " + theirs + " netns " +
                              std::to_string(receiver.tid())));
        ASSERT_TRUE(sender.sh("ip addr add " + net + ".1/24 dev " + mine));
        ASSERT_TRUE(sender.sh("ip link set " + mine + " up"));
        ASSERT_TRUE(receiver.sh("ip addr add " + net + ".2/24 dev " + theirs));
        ASSERT_TRUE(receiver.sh("ip link set " + theirs + " up"));
    }

    std::optional<std::string> send(const std::string& host, const std::optional<std::string>& iface) {
        std::optional<std::string> result;
        sender.run([&] { result = osc->send(data, host, port, iface); });
        return result;
    }
    std::optional<std::string> egress(const std::string& host) {
        std::optional<std::string> via;
        sender.run([&] { via = osc->egress(host); });
        return via;
    }
    std::optional<std::string> arrivedOn() {
        std::optional<ArrivalSocket::Arrival> a;
        receiver.run([&] { a = rx->next(testsupport::patience); });
        if (!a) return std::nullopt;
        EXPECT_EQ(a->bytes, data);
        return a->iface;
    }

    Netns sender;
    Netns receiver;
    const std::uint16_t port = 53001;  // each test has namespaces of its own
    std::unique_ptr<ArrivalSocket> rx;
    TxLedger ledger;
    std::unique_ptr<OSCSender> osc = std::make_unique<OSCSender>(HostResolver::shared(), ledger);
    const Bytes data = *OSCEncode::message("/cue/go", {});
};

std::int64_t counted(const TxLedger& ledger, const std::string& iface) {
    const auto all = ledger.snapshot();
    auto it = all.find(iface);
    if (it == all.end()) return 0;
    auto k = it->second.find("OSC");
    return k == it->second.end() ? 0 : k->second;
}

} // namespace

TEST_F(PinnedOSC, APinnedSendLeavesThroughItsInterfaceWhateverTheRoute) {
    ASSERT_EQ(send("10.77.1.2", std::nullopt), std::nullopt);
    EXPECT_EQ(arrivedOn(), "r0");  // the route
    ASSERT_EQ(send("10.77.1.2", "s1"), std::nullopt);
    EXPECT_EQ(arrivedOn(), "r1");  // the pin
    ASSERT_EQ(send("10.77.1.2", "s0"), std::nullopt);
    EXPECT_EQ(arrivedOn(), "r0");
    EXPECT_EQ(counted(ledger, ""), 1);
    EXPECT_EQ(counted(ledger, "s1"), 1);
    EXPECT_EQ(counted(ledger, "s0"), 1);
}

TEST_F(PinnedOSC, AMissingInterfaceRefusesAndItsSocketIsMadeAgainWhenItReturns) {
    // Pinned to an interface that is not there yet: refused, not sent by
    // the route.
    EXPECT_EQ(send("10.77.1.2", "s2"), "not sent — interface s2 is not on this computer");
    pair("s2", "r2", "10.77.3");
    ASSERT_EQ(send("10.77.1.2", "s2"), std::nullopt);
    EXPECT_EQ(arrivedOn(), "r2");

    // Unplugged: refused; plugged in again (under a new index): sent by it.
    ASSERT_TRUE(sender.sh("ip link del s2"));
    EXPECT_EQ(send("10.77.1.2", "s2"), "not sent — interface s2 is not on this computer");
    std::optional<ArrivalSocket::Arrival> stray;
    receiver.run([&] { stray = rx->next(200ms); });
    EXPECT_FALSE(stray);
    pair("s2", "r2", "10.77.3");
    ASSERT_EQ(send("10.77.1.2", "s2"), std::nullopt);
    EXPECT_EQ(arrivedOn(), "r2");
    EXPECT_EQ(counted(ledger, "s2"), 2);
    EXPECT_EQ(counted(ledger, ""), 0);
}

TEST_F(PinnedOSC, TheKeptProbeJudgesEachQuestionByItsOwnRoute) {
    // One probe socket answers every question of the sender: each by its own
    // route, never from the address the question before left from, and the
    // same as a probe made for it alone.
    const std::pair<const char*, std::optional<std::string>> asked[] = {
        {"10.77.1.2", "s0"}, {"10.77.2.2", "s1"},         {"127.0.0.1", "lo"}, {"10.77.1.9", "s0"},
        {"10.99.0.1", std::nullopt},  // no route there
        {"10.77.2.7", "s1"}, {"cue-host", std::nullopt},  // not an address
        {"10.77.1.2", "s0"},
    };
    for (const auto& [host, want] : asked) {
        std::optional<std::string> fresh;
        const char* const question = host;  // a lambda takes no structured binding here
        sender.run([&] { fresh = NetIfaces::egressInterface(question); });
        EXPECT_EQ(egress(host), want) << host;
        EXPECT_EQ(fresh, want) << host;
    }
    // A route changed between two questions is followed.
    ASSERT_TRUE(sender.sh("ip route add 10.77.9.0/24 dev s1"));
    EXPECT_EQ(egress("10.77.9.5"), "s1");
    ASSERT_TRUE(sender.sh("ip route replace 10.77.9.0/24 dev s0"));
    EXPECT_EQ(egress("10.77.9.5"), "s0");
}

TEST(SendGateNetns, RefusesRealRoutesThroughAVirtualOrSwitchedOffInterface) {
    Netns ns;
    REQUIRE_NETNS(ns);
    // wg0 counts as a virtual network by its name; eth7 is an ordinary one.
    for (const char* cmd : {"ip link add wg0 type veth peer name wgp", "ip addr add 10.78.1.1/24 dev wg0",
                            "ip link set wg0 up", "ip link set wgp up", "ip link add eth7 type veth peer name ethp",
                            "ip addr add 10.78.2.1/24 dev eth7", "ip link set eth7 up", "ip link set ethp up"})
        ASSERT_TRUE(ns.sh(cmd));

    MachineConfig machine;
    machine.ifaceRules = {IfaceRule{.name = "eth7", .enabled = false}};
    machine.virtualNetworks = false;
    std::optional<std::string> viaVirtual, viaOff, viaLoopback, afterOn;
    ns.run([&] {
        VirtualGate::apply(machine);
        viaVirtual = VirtualGate::refusal("10.78.1.20");
        viaOff = VirtualGate::refusal("10.78.2.20:8000");
        viaLoopback = VirtualGate::refusal("127.0.0.1");
        machine.virtualNetworks = true;
        machine.ifaceRules.front().enabled = true;
        VirtualGate::apply(machine);
        afterOn = VirtualGate::refusal("10.78.1.20");
        if (!afterOn) afterOn = VirtualGate::refusal("10.78.2.20");
    });
    EXPECT_EQ(viaVirtual, "not sent — 10.78.1.20 is reached through wg0, a virtual network (ZeroTier or VPN), "
                          "and virtual networks are off in Settings → network");
    EXPECT_EQ(viaOff, "not sent — 10.78.2.20 is reached through eth7, which is switched off in Settings → network");
    EXPECT_EQ(viaLoopback, std::nullopt);
    EXPECT_EQ(afterOn, std::nullopt);

    // The device orchestration's question: who would virtual networks being
    // off cut off?
    std::optional<std::string> cutOff;
    ns.run([&] { cutOff = VirtualGate::refusal("10.78.1.20", false); });
    EXPECT_TRUE(cutOff && cutOff->find("a virtual network") != std::string::npos);
}

TEST(RunnerEgressNetns, OSCStepsAskTheSendersKeptAnswersAndFollowEachRouteChange) {
    // The program's main queue is this thread: it moves into a namespace of
    // its own for this test, and back afterwards.
    NetnsHere here;
    REQUIRE_NETNS(here);
    for (const char* cmd : {"ip link add d0 type veth peer name p0", "ip addr add 10.77.1.1/24 dev d0",
                            "ip link set d0 up", "ip link set p0 up", "ip link add d1 type veth peer name p1",
                            "ip addr add 10.77.2.1/24 dev d1", "ip link set d1 up", "ip link set p1 up",
                            "ip route add 10.77.9.0/24 dev d0"})
        ASSERT_EQ(testsupport::shell(cmd), "") << cmd;

    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    {
        EngineApp app{defaults};
        app.doc.settings.oscDestinations = {OSCDestination{.name = "Far", .host = "10.77.9.5", .port = 9}};
        app.machine.ifaceRules = {IfaceRule{.name = "d0"}, IfaceRule{.name = "d1", .txOsc = false}};
        // A step runs on this thread or on the action queue's: both must be
        // in this namespace before anything goes to 10.77.9.5, which outside
        // it would leave the machine by the default route.
        const auto netns = [] {
            struct stat st {};
            return ::stat("/proc/thread-self/ns/net", &st) == 0 ? st.st_ino : ino_t{0};
        };
        ino_t actionNetns = 0;
        app.actionQueue->sync([&] { actionNetns = netns(); });
        ASSERT_NE(netns(), ino_t{0});
        ASSERT_EQ(actionNetns, netns());
        app.setEnabled(true);
        const auto step = [&] {
            auto said = std::make_shared<std::vector<std::string>>();
            auto calls = std::make_shared<std::atomic<int>>(0);
            app.execute({action::OscSend{.dest = "Far", .address = "/x"}}, "Egress", false,
                        [said, calls](const std::vector<std::string>& log) {
                            *said = log;
                            ++*calls;
                        });
            EXPECT_TRUE(testsupport::waitUntil([&] { return *calls > 0; }));
            app.actionQueue->sync([] {});
            return std::pair{said->empty() ? std::string() : said->front(), app.oscSender->egressAsked()};
        };
        const std::string ok = "osc Far /x \u2192 ok";
        const std::string blocked =
            "osc Far /x \u2192 blocked: TX OSC is off on d1, which is where this would leave by";
        const std::pair<const char*, std::pair<std::string, std::size_t>> steps[] = {
            {nullptr, {ok, 1}},
            {nullptr, {ok, 1}},  // nothing changed: no question to the kernel
            {"ip route replace 10.77.9.0/24 dev d1", {blocked, 2}},
            {nullptr, {blocked, 2}},
            {"ip route replace 10.77.9.0/24 dev d0", {ok, 3}},
            {"ip link set d0 down", {"osc Far /x \u2192 send failed (101)", 4}},  // its route went with it
        };
        for (const auto& [change, want] : steps) {
            if (change) ASSERT_EQ(testsupport::shell(change), "") << change;
            EXPECT_EQ(step(), want) << (change ? change : "(no change)");
        }
    }
}
