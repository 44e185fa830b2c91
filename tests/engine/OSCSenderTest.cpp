// The OSC sender on real sockets on 127.0.0.1: datagrams read by liblo's
// oscdump, one socket per interface, and every way a send can fail said
// plainly and left out of the sent-packet ledger.
#include "engine/OSCSender.h"

#include "net/OSCEncode.h"
#include "net/TxLedger.h"
#include "support/LibloTools.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <thread>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace osc_sender_test {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

namespace {

using testsupport::Oscdump;


// A UDP socket on 127.0.0.1 that tells where each datagram came from.
class Receiver {
public:
    // The port is left at zero for the bind, so the kernel picks a free one, and getsockname reads
    // it back for port().
    Receiver() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~Receiver() { ::close(fd_); }
    std::uint16_t port() const { return port_; }

    struct Datagram {
        Bytes bytes;
        std::uint16_t fromPort = 0;
    };
    // Polls once, then reads one datagram. A timeout, a failed poll and a failed read all give
    // nullopt, so a caller learns only that nothing was read within the wait.
    std::optional<Datagram> next(std::chrono::milliseconds within = testsupport::patience) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(within.count())) != 1) return std::nullopt;
        Datagram d;
        // More than an IPv4 UDP datagram can carry (65507 bytes), so recvfrom cuts nothing off and
        // the bytes can be compared whole.
        d.bytes.resize(65536);
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(fd_, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0) return std::nullopt;
        d.bytes.resize(static_cast<std::size_t>(n));
        d.fromPort = ntohs(from.sin_port);
        return d;
    }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// The encoder's optional is dereferenced unchecked, so the address and arguments must be ones it
// accepts.
Bytes message(std::string_view address, std::vector<OSCArg> args = {}) {
    return *OSCEncode::message(address, args);
}

// A missing interface and a missing "OSC" entry both read as 0. Sends without a pinned interface
// are found under the empty name.
std::int64_t counted(const TxLedger& ledger, const std::string& iface) {
    const auto all = ledger.snapshot();
    auto it = all.find(iface);
    if (it == all.end()) return 0;
    auto k = it->second.find("OSC");
    return k == it->second.end() ? 0 : k->second;
}

} // namespace

TEST(OSCSender, ADatagramReachesOscdumpByAddressAndByName) {
    const int port = testsupport::freeUdpPort();
    Oscdump dump(port);
    ASSERT_TRUE(dump.started()) << "oscdump (liblo-tools) is not installed";
    HostResolver resolver;
    TxLedger ledger;
    OSCSender sender(resolver, ledger);

    // oscdump takes a moment to open its port; send until it has read one.
    const Bytes cue = message("/cue/go", {OSCArg(std::int32_t{1}), OSCArg(0.5f), OSCArg(std::string("ab"))});
    std::optional<std::string> line;
    int sent = 0;
    // UDP does not wait for a reader, so each send must succeed even before oscdump listens. Fifty
    // tries of 100 ms give it about five seconds.
    for (int i = 0; i < 50 && !line; ++i) {
        ASSERT_EQ(sender.send(cue, "127.0.0.1", static_cast<std::uint16_t>(port), std::nullopt), std::nullopt);
        ++sent;
        line = dump.line(100ms);
    }
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->ends_with(" /cue/go ifs 1 0.500000 \"ab\"")) << *line;
    // The ledger counts sends, not what was read: if oscdump prints only the third datagram, the
    // count is still 3.
    EXPECT_EQ(counted(ledger, ""), sent);
    // Late copies of the cue may still be printed. They are drained until 200 ms pass in silence,
    // or the next line read could be a cue instead of /via/name.
    while (dump.line(200ms)) {
    }

    // A host name goes to the address it resolves to, once resolved.
    resolver.warm("localhost");
    // Sending before the lookup has finished would return the "still being looked up" text instead
    // of nullopt.
    ASSERT_TRUE(testsupport::waitUntil([&] { return resolver.lookup("localhost").resolved(); }));
    ASSERT_EQ(sender.send(message("/via/name", {OSCArg(std::int32_t{-7})}), "localhost",
                          static_cast<std::uint16_t>(port), std::nullopt),
              std::nullopt);
    line = dump.line(5s);
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->ends_with(" /via/name i -7")) << *line;
    EXPECT_EQ(counted(ledger, ""), sent + 1);
}

// Tells sockets apart by source port: a UDP socket gets its port with its first send and keeps it
// until closed, so a socket opened anew for each send would show up as a changing port.
TEST(OSCSender, OneSocketPerInterfaceName) {
    Receiver rx;
    TxLedger ledger;
    OSCSender sender(HostResolver::shared(), ledger);
    const Bytes data = message("/x");
    std::vector<std::uint16_t> from;
    // Two sends without an interface, then two pinned to lo, so from[0] and from[1] belong to one
    // socket and from[2] and from[3] to the other.
    for (const auto& iface : {std::optional<std::string>(), std::optional<std::string>(),
                              std::optional<std::string>("lo"), std::optional<std::string>("lo")}) {
        ASSERT_EQ(sender.send(data, "127.0.0.1", rx.port(), iface), std::nullopt);
        const auto d = rx.next();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->bytes, data);
        from.push_back(d->fromPort);
    }
    // Same socket, same source port; the pinned one is another socket.
    EXPECT_EQ(from[0], from[1]);
    EXPECT_EQ(from[2], from[3]);
    EXPECT_NE(from[0], from[2]);
    EXPECT_EQ(counted(ledger, ""), 2);
    EXPECT_EQ(counted(ledger, "lo"), 2);
}

TEST(OSCSender, FailuresAreSaidAndNothingIsCounted) {
    Receiver rx;
    TxLedger ledger;
    // A resolver whose lookup finds nothing, so the name fails without asking the network.
    HostResolver names([](const std::string&) -> std::optional<std::string> { return std::nullopt; }, {});
    OSCSender sender(names, ledger);
    const Bytes small = message("/x");
    const Bytes huge(70000, 0x2F);
    struct Case {
        const char* what;
        const Bytes& data;
        std::string host;
        std::uint16_t port;
        std::optional<std::string> iface;
        std::string want;
    };
    // The numbers in the wanted texts are Linux errno values: 22 is EINVAL, 90 is EMSGSIZE.
    const Case cases[] = {
        {"pinned to an interface this computer lacks", small, "127.0.0.1", rx.port(), "nosuch0",
         "not sent — interface nosuch0 is not on this computer"},
        {"the kernel refuses port 0", small, "127.0.0.1", 0, std::nullopt, "send failed (22)"},
        {"too big for one datagram", huge, "127.0.0.1", rx.port(), std::nullopt, "send failed (90)"},
        {"a name not looked up yet", small, "nowhere.lan", rx.port(), std::nullopt,
         "not sent — the address of nowhere.lan is still being looked up"},
    };
    for (const auto& c : cases) EXPECT_EQ(sender.send(c.data, c.host, c.port, c.iface), c.want) << c.what;

    // The same send gives another text once the lookup has ended: first "still being looked up",
    // then "cannot resolve".
    ASSERT_TRUE(testsupport::waitUntil([&] { return names.lookup("nowhere.lan").state == HostResolver::Answer::State::failed; }));
    EXPECT_EQ(sender.send(small, "nowhere.lan", rx.port(), std::nullopt), "cannot resolve nowhere.lan");

    // Nothing left by another way, and nothing counted.
    EXPECT_FALSE(rx.next(200ms));
    // An entry with a zero count would fail here too, as the snapshot must have no entries.
    EXPECT_TRUE(ledger.snapshot().empty());
}

}  // namespace osc_sender_test
