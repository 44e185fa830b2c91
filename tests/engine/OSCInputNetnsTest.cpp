// OSC input per interface, in network namespaces the test makes: this test's
// process moves into a namespace of its own, joined to a peer's namespace by
// two veth pairs. Each allowed link gets its own UDP socket and TCP
// listener; a link without a rule gets none; a changed address rebinds.
#include "engine/EngineApp.h"
#include "support/NetnsThread.h"
#include "support/TestSupport.h"

#include "OSCBytes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

bool sh(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

using Netns = NetnsThread;

} // namespace

TEST(OSCInputNetns, OneSocketAndListenerPerAllowedLinkAndARebindWhenAnAddressChanges) {
    // The program's main queue is this thread: it moves into a namespace of
    // its own for this test, and back afterwards.
    NetnsHere here;
    REQUIRE_NETNS(here);
    Netns peer;
    REQUIRE_NETNS(peer);
    for (const auto& [mine, theirs, net] : {std::tuple{"o0", "p0", "10.79.1"}, std::tuple{"o1", "p1", "10.79.2"},
                                            std::tuple{"o2", "p2", "10.79.4"}}) {
        ASSERT_TRUE(sh(std::string("ip link add ") + mine + " type veth peer name " + theirs + " netns " +
                       std::to_string(peer.tid())));
        ASSERT_TRUE(sh(std::string("ip addr add ") + net + ".1/24 dev " + mine));
        ASSERT_TRUE(sh(std::string("ip link set ") + mine + " up"));
        ASSERT_TRUE(peer.sh(std::string("ip addr add ") + net + ".2/24 dev " + theirs));
        ASSERT_TRUE(peer.sh(std::string("ip link set ") + theirs + " up"));
    }

    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    EngineApp app{defaults};
    const std::uint16_t port = 53110;  // the namespace is this test's alone
    app.doc.settings.oscInEnabled = true;
    app.doc.settings.oscInPort = port;
    // o2 has no rule and lo hears no OSC: neither is bound.
    app.machine.ifaceRules = {IfaceRule{.name = "o1"}, IfaceRule{.name = "o0"}, IfaceRule{.name = "lo", .osc = false}};
    app.configureOSCIn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.oscInUDP.size() == 2 && app.oscInTCP.size() == 2; }));
    EXPECT_EQ(app.remoteOSCStatus(), "\u00B7 listening on  10.79.1.1:53110 (o0) UDP + TCP   "
                                     "10.79.2.1:53110 (o1) UDP + TCP");

    const auto send = [&](const std::string& to) {
        const auto bytes = oscbytes::cat({oscbytes::ostr("/go"), oscbytes::ostr(",")});
        peer.run([&] {
            const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            ::inet_pton(AF_INET, to.c_str(), &a.sin_addr);
            ::sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
            ::close(s);
        });
    };
    const auto heardOn = [&](const std::string& iface, std::int64_t count) {
        return testsupport::waitUntil([&] {
            const auto e = app.oscArrivals.entry(iface);
            return e && e->count == count;
        });
    };
    send("10.79.1.1");
    ASSERT_TRUE(heardOn("o0", 1));
    EXPECT_EQ(app.oscArrivals.entry("o0")->from, std::vector<std::string>{"10.79.1.2"});
    send("10.79.2.1");
    ASSERT_TRUE(heardOn("o1", 1));
    EXPECT_EQ(app.oscArrivals.entry("o1")->from, std::vector<std::string>{"10.79.2.2"});
    send("10.79.4.1");  // o2: nothing listens there
    testsupport::waitUntil([] { return false; }, 200ms);
    EXPECT_FALSE(app.oscArrivals.entry("o2"));

    // TCP on o1's own address.
    bool connected = false;
    peer.run([&] {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        ::inet_pton(AF_INET, "10.79.2.1", &a.sin_addr);
        connected = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        const auto bytes = oscbytes::cat({oscbytes::ostr("/go"), oscbytes::ostr(",")});
        const auto framed = oscbytes::cat({oscbytes::be32(static_cast<std::uint32_t>(bytes.size())), bytes});
        if (connected) ::send(s, framed.data(), framed.size(), MSG_NOSIGNAL);
        ::close(s);
    });
    EXPECT_TRUE(connected);
    ASSERT_TRUE(heardOn("o1", 2));

    // o0 moves to another address: the key changes, everything closes at
    // once and is bound again one turn later, on the new address.
    ASSERT_TRUE(sh("ip addr flush dev o0"));
    ASSERT_TRUE(sh("ip addr add 10.79.3.1/24 dev o0"));
    ASSERT_TRUE(peer.sh("ip addr add 10.79.3.2/24 dev p0"));
    const auto before = *app.oscInCurrent;
    app.configureOSCIn();
    EXPECT_NE(*app.oscInCurrent, before);
    EXPECT_TRUE(app.oscInUDP.empty() && app.oscInTCP.empty());
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.oscInUDP.size() == 2 && app.oscInTCP.size() == 2; }));
    EXPECT_EQ(app.remoteOSCStatus(), "\u00B7 listening on  10.79.3.1:53110 (o0) UDP + TCP   "
                                     "10.79.2.1:53110 (o1) UDP + TCP");
    send("10.79.3.1");
    ASSERT_TRUE(heardOn("o0", 2));
    EXPECT_EQ(app.oscArrivals.entry("o0")->from, (std::vector<std::string>{"10.79.3.2", "10.79.1.2"}));

    // The same key again: nothing is closed or rebound.
    const int fd = app.oscInUDP.at("o0")->fd;
    app.configureOSCIn();
    EXPECT_EQ(app.oscInUDP.at("o0")->fd, fd);
}
