/*
 * Opens real UDP sockets through boundUDPSocket and asks the kernel what came of it. Small helpers
 * read back options, device and address, and send and receive single datagrams together with their
 * arrival details. The first tests use loopback alone and cover options, port sharing and refusal
 * of a bad address. The last one builds a small network out of two namespaces to show that a
 * socket bound to one interface does not hear another. Descriptors are plain ints, so each test
 * closes those it opened.
 */
#include "net/BoundUDPSocket.h"
#include "support/NetnsThread.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The result stays -1 if the call fails, which matches neither the 0 nor the 1 the tests expect.
int intOption(int fd, int level, int name) {
    int v = -1;
    socklen_t len = sizeof v;
    ::getsockopt(fd, level, name, &v, &len);
    return v;
}

// Keeps failure apart from an unbound socket: "?" means the option could not be read, an empty
// string that no device is set.
std::string boundDevice(int fd) {
    char name[IFNAMSIZ] = {};
    socklen_t len = sizeof name;
    if (::getsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, name, &len) != 0) return "?";
    // The kernel's length may include the closing zero, so the text ends at whichever comes first.
    return std::string(name, strnlen(name, len));
}

// The address starts zeroed, so a failed call shows up as port 0 in the caller's check.
sockaddr_in localAddress(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return a;
}

std::string dotted(in_addr a) {
    char buf[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a, buf, sizeof buf);
    return buf;
}

sockaddr_in to(const char* ip, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

// Sends from a fresh, unbound socket, which belongs to the network namespace of the calling
// thread; that decides which links the datagram can take. The result is not checked here, so a
// failed send shows as a timeout in receive.
void sendTo(const char* ip, int port, const std::string& text) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const auto a = to(ip, port);
    ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    ::close(fd);
}

// One datagram as it arrived: its bytes, and the interface index and
// destination address the kernel gave with it.
struct Arrival {
    std::string text;
    // Zero is no valid interface index, so it marks a datagram that came without packet info.
    unsigned ifIndex = 0;
    std::string destination;
};

// Waits with poll because the sockets under test are non-blocking: recvmsg alone would fail at
// once if the datagram had not arrived yet. A timeout and an error both give no value.
std::optional<Arrival> receive(int fd, int timeoutMs = int(testsupport::patience.count())) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) != 1) return std::nullopt;
    char data[512];
    // The buffer is walked through cmsghdr pointers, so it needs that type's alignment, which a
    // plain char array does not promise.
    alignas(cmsghdr) char control[256];
    iovec iov{data, sizeof data};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(fd, &msg, 0);
    if (n < 0) return std::nullopt;
    Arrival a;
    a.text.assign(data, static_cast<std::size_t>(n));
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO) continue;
        in_pktinfo info{};
        // Copied out because the data of a control message need not be aligned for in_pktinfo.
        std::memcpy(&info, CMSG_DATA(c), sizeof info);
        a.ifIndex = static_cast<unsigned>(info.ipi_ifindex);
        // This is the destination from the packet's header, which can belong to another interface
        // than the one it arrived on.
        a.destination = dotted(info.ipi_addr);
    }
    return a;
}

// Everything the socket hears up to and including the datagram `last`.
std::vector<std::string> textsUntil(int fd, const std::string& last) {
    std::vector<std::string> out;
    // Also ends when receive times out, so a lost end marker gives a short list and a failed
    // comparison, not a hang.
    while (auto a = receive(fd)) {
        out.push_back(a->text);
        if (a->text == last) break;
    }
    return out;
}

const NetInterface lo{"lo", "Loopback", "127.0.0.1", "255.0.0.0"};

} // namespace

TEST(BoundUDPSocket, OptionsAndAddressPerUse) {
    struct Case {
        const char* what;
        std::optional<NetInterface> iface;
        bool reusePort, bindToIfaceIP;
        bool reuse;
        const char* device;
        const char* address;
    };
    // An interface without an address is still bound by device, with the wildcard address. One the
    // kernel does not know is no error either: the socket opens with no device set.
    const Case cases[] = {
        {"DMX on every interface", std::nullopt, true, false, true, "", "0.0.0.0"},
        {"DMX on lo", lo, true, false, true, "lo", "0.0.0.0"},
        {"OSC on lo", lo, false, true, false, "lo", "127.0.0.1"},
        {"OSC on lo without an address", NetInterface{"lo", "Loopback", "", ""}, false, true, false, "lo", "0.0.0.0"},
        {"an interface the kernel does not know", NetInterface{"nosuch0", "x", "", ""}, false, true, false, "",
         "0.0.0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int port = testsupport::freeUdpPort();
        // The third argument decides both reuse options together, and the fourth whether the
        // interface's own address replaces 0.0.0.0.
        const int fd = boundUDPSocket(static_cast<std::uint16_t>(port), c.iface, c.reusePort, c.bindToIfaceIP);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        EXPECT_TRUE(::fcntl(fd, F_GETFL) & O_NONBLOCK);
        EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
        EXPECT_EQ(intOption(fd, SOL_SOCKET, SO_REUSEADDR), c.reuse ? 1 : 0);
        EXPECT_EQ(intOption(fd, SOL_SOCKET, SO_REUSEPORT), c.reuse ? 1 : 0);
        EXPECT_EQ(intOption(fd, IPPROTO_IP, IP_PKTINFO), 1);
        EXPECT_EQ(boundDevice(fd), c.device);
        const auto local = localAddress(fd);
        EXPECT_EQ(dotted(local.sin_addr), c.address);
        EXPECT_EQ(ntohs(local.sin_port), port);
        ::close(fd);
    }
}

TEST(BoundUDPSocket, OSCPortCannotBeTakenOverButDMXPortsAreShared) {
    const auto port = static_cast<std::uint16_t>(testsupport::freeUdpPort());
    const int osc = boundUDPSocket(port, lo, false, true);
    ASSERT_GE(osc, 0);
    // Cleared first so that the value checked below must come from this call. It also has to
    // survive whatever clean-up happens before -1 is returned.
    errno = 0;
    EXPECT_EQ(boundUDPSocket(port, lo, false, true), -1);
    EXPECT_EQ(errno, EADDRINUSE);
    // Another program asking for address reuse is refused as well.
    const int other = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // On Linux, address reuse lets UDP sockets share a port only if both ask for it. The OSC
    // socket did not, so asking from this side alone does not help.
    const int one = 1;
    ::setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const auto a = to("127.0.0.1", port);
    EXPECT_NE(::bind(other, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
    ::close(other);
    ::close(osc);

    const auto dmxPort = static_cast<std::uint16_t>(testsupport::freeUdpPort());
    // Both sockets ask for reuse, so the second bind to the same port and device succeeds.
    const int first = boundUDPSocket(dmxPort, lo, true, false);
    const int second = boundUDPSocket(dmxPort, lo, true, false);
    EXPECT_GE(first, 0);
    EXPECT_GE(second, 0);
    ::close(first);
    ::close(second);
}

// The last octet is above 255. Unlike an empty address, which falls back to the wildcard, an
// unreadable one must fail.
TEST(BoundUDPSocket, AnAddressThatDoesNotReadIsRefused) {
    const auto port = static_cast<std::uint16_t>(testsupport::freeUdpPort());
    errno = 0;
    EXPECT_EQ(boundUDPSocket(port, NetInterface{"lo", "Loopback", "127.0.0.300", ""}, false, true), -1);
    EXPECT_EQ(errno, EINVAL);
}

TEST(BoundUDPSocket, DatagramsCarryTheirArrivalInterfaceAndDestination) {
    const int port = testsupport::freeUdpPort();
    const int fd = boundUDPSocket(static_cast<std::uint16_t>(port), lo, false, true);
    ASSERT_GE(fd, 0);
    sendTo("127.0.0.1", port, "/cue/1");
    const auto a = receive(fd);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text, "/cue/1");
    EXPECT_EQ(a->ifIndex, ::if_nametoindex("lo"));
    EXPECT_EQ(a->destination, "127.0.0.1");
    ::close(fd);
}

// Two namespaces joined by two veth pairs: v0-v1 (10.9.0.0/24) and w0-w1
// (10.9.1.0/24). Sockets on v0 and w0 share the DMX port; each hears only
// what comes in on its own link, whatever the destination address.
TEST(BoundUDPSocket, BoundToOneInterfaceHearsOnlyThatInterface) {
    NetnsThread here, peer;
    REQUIRE_NETNS(here);
    REQUIRE_NETNS(peer);
    // The ip tool accepts a process or thread id as the name of a namespace, which is how the far
    // ends land on the peer's side.
    const std::string peerNs = std::to_string(peer.tid());
    for (const std::string& cmd : {"ip link add v0 type veth peer name v1 netns " + peerNs,
                                   "ip link add w0 type veth peer name w1 netns " + peerNs,
                                   std::string("ip addr add 10.9.0.1/24 dev v0"),
                                   std::string("ip addr add 10.9.1.1/24 dev w0"), std::string("ip link set v0 up"),
                                   std::string("ip link set w0 up")})
        ASSERT_TRUE(here.sh(cmd));
    // These run second, since v1 and w1 exist in the peer only once the pairs have been made. The
    // /32 route is more specific than the /24 of the w link and so wins for 10.9.1.1.
    for (const char* cmd : {"ip addr add 10.9.0.2/24 dev v1", "ip addr add 10.9.1.2/24 dev w1", "ip link set v1 up",
                            "ip link set w1 up",
                            // w0's address reached over the v link: arrives on v0.
                            "ip route add 10.9.1.1/32 via 10.9.0.1 dev v1"})
        ASSERT_TRUE(peer.sh(cmd));

    const int port = 6454;  // the namespace is ours alone
    int onV = -1, onW = -1;
    unsigned v0Index = 0;
    // A socket belongs to the namespace of the thread that creates it, so both are opened on that
    // thread. Afterwards the descriptors work from the test's own thread too.
    here.run([&] {
        onV = boundUDPSocket(port, NetInterface{"v0", "v0", "10.9.0.1", "255.255.255.0"}, true, false);
        onW = boundUDPSocket(port, NetInterface{"w0", "w0", "10.9.1.1", "255.255.255.0"}, true, false);
        v0Index = ::if_nametoindex("v0");
    });
    ASSERT_GE(onV, 0);
    ASSERT_GE(onW, 0);

    peer.run([&] {
        sendTo("10.9.0.1", port, "to v0");
        sendTo("10.9.1.1", port, "to w0 over v");
    });
    ASSERT_TRUE(peer.sh("ip route del 10.9.1.1/32"));
    peer.run([&] {
        sendTo("10.9.1.1", port, "to w0");
        // The end markers go out last on each link. Once one is read, whatever else that socket
        // was going to hear has come before it, so absence is shown without waiting for a timeout.
        sendTo("10.9.0.1", port, "end v");
        sendTo("10.9.1.1", port, "end w");
    });

    const auto first = receive(onV);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, "to v0");
    EXPECT_EQ(first->ifIndex, v0Index);
    EXPECT_EQ(first->destination, "10.9.0.1");
    // The datagram was addressed to w0 but came in on v0, and the v0 socket is the one that gets
    // it: the link decides, not the destination.
    const auto second = receive(onV);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->text, "to w0 over v");
    EXPECT_EQ(second->ifIndex, v0Index);
    EXPECT_EQ(second->destination, "10.9.1.1");
    // "to w0" must not appear here, and "to w0 over v" must not appear in the list for the other
    // socket.
    EXPECT_EQ(textsUntil(onV, "end v"), (std::vector<std::string>{"end v"}));
    EXPECT_EQ(textsUntil(onW, "end w"), (std::vector<std::string>{"to w0", "end w"}));
    ::close(onV);
    ::close(onW);
}
