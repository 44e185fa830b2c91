// The egress answers a sender keeps, against links this test makes in a
// network namespace of its own: an answer is kept while nothing changes, and
// the very next question after a route, address, rule or link changes is
// answered afresh.
#include "net/EgressAnswers.h"
#include "net/NetIfaces.h"
#include "support/NetnsThread.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include <optional>
#include <string>
#include <vector>

namespace {

// d0 10.77.1.1/24 and d1 10.77.2.1/24, each a veth whose peer is up too.
// Without IPv6 in the namespace: a link's IPv6 address comes a moment after
// the link and passes its duplicate check about a second later, and either
// is a change the answers rightly follow, between questions the cases ask
// with nothing changed.
const char* const kLinks[] = {
    "echo 1 >/proc/sys/net/ipv6/conf/all/disable_ipv6", "echo 1 >/proc/sys/net/ipv6/conf/default/disable_ipv6",
    "ip link add d0 type veth peer name p0", "ip addr add 10.77.1.1/24 dev d0", "ip link set d0 up",
    "ip link set p0 up",
    "ip link add d1 type veth peer name p1", "ip addr add 10.77.2.1/24 dev d1", "ip link set d1 up",
    "ip link set p1 up",
};

// The kernel marks a veth running once both its ends are up, a moment after
// `ip link set … up` returns (and says so to the watchers then): a case
// starts asking only once all four ends run, so that report is not taken for
// the change under test.
bool linksRunning(NetnsThread& ns) {
    bool running = true;
    ns.run([&] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        for (const char* name : {"d0", "p0", "d1", "p1"}) {
            ifreq req{};
            std::strncpy(req.ifr_name, name, IFNAMSIZ - 1);
            if (fd < 0 || ::ioctl(fd, SIOCGIFFLAGS, &req) != 0 || !(req.ifr_flags & IFF_RUNNING)) running = false;
        }
        if (fd >= 0) ::close(fd);
    });
    return running;
}

struct Change {
    const char* what;
    std::vector<const char*> setup;
    const char* host;
    std::optional<std::string> before;
    std::vector<const char*> change;
    std::optional<std::string> after;
};

}  // namespace

TEST(EgressAnswersNetns, AnAnswerIsKeptUntilTheNextChangeAndNeverPastIt) {
    const std::optional<std::string> none;
    const Change changes[] = {
        {"a route added", {}, "10.77.9.5", none, {"ip route add 10.77.9.0/24 dev d1"}, "d1"},
        {"a route replaced",
         {"ip route add 10.77.9.0/24 dev d0"},
         "10.77.9.5",
         "d0",
         {"ip route replace 10.77.9.0/24 dev d1"},
         "d1"},
        {"a route removed", {"ip route add 10.77.9.0/24 dev d0"}, "10.77.9.5", "d0", {"ip route del 10.77.9.0/24"}, none},
        {"a default route added", {}, "10.55.0.1", none, {"ip route add default dev d0"}, "d0"},
        {"a default route moved",
         {"ip route add default dev d0"},
         "10.55.0.1",
         "d0",
         {"ip route replace default dev d1"},
         "d1"},
        {"an address added", {}, "10.77.5.9", none, {"ip addr add 10.77.5.1/24 dev d0"}, "d0"},
        {"an address removed", {}, "10.77.2.9", "d1", {"ip addr del 10.77.2.1/24 dev d1"}, none},
        {"a link taken down", {}, "10.77.2.9", "d1", {"ip link set d1 down"}, none},
        {"a link renamed",
         {},
         "10.77.2.9",
         "d1",
         {"ip link set d1 down", "ip link set d1 name d9", "ip link set d9 up"},
         "d9"},
        {"a rule added",
         {"ip route add 10.77.9.0/24 dev d0", "ip route add 10.77.9.0/24 dev d1 table 100"},
         "10.77.9.5",
         "d0",
         {"ip rule add to 10.77.9.0/24 lookup 100 pref 100"},
         "d1"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        NetnsThread ns;
        REQUIRE_NETNS(ns);
        for (const char* cmd : kLinks) ASSERT_TRUE(ns.sh(cmd));
        for (const char* cmd : c.setup) ASSERT_TRUE(ns.sh(cmd));
        ASSERT_TRUE(testsupport::waitUntil([&] { return linksRunning(ns); }));
        EgressAnswers answers;
        std::vector<std::optional<std::string>> heard;
        std::vector<std::size_t> asked;
        auto ask = [&] {
            ns.run([&] {
                heard.push_back(answers(c.host));
                asked.push_back(answers.asked());
            });
        };
        ask();
        ask();  // nothing changed: kept
        for (const char* cmd : c.change) ASSERT_TRUE(ns.sh(cmd));
        ask();  // the very next question
        ask();
        std::optional<std::string> fresh;
        ns.run([&] { fresh = NetIfaces::egressInterface(c.host); });

        EXPECT_EQ(heard, (std::vector<std::optional<std::string>>{c.before, c.before, c.after, c.after}));
        EXPECT_EQ(fresh, c.after);
        EXPECT_EQ(asked.at(0), 1u);
        EXPECT_EQ(asked.at(1), 1u);
        EXPECT_EQ(asked.at(2), 2u);
    }
}

TEST(EgressAnswersNetns, EachHostHasItsOwnAnswerAndTheKeptOnesAreBounded) {
    NetnsThread ns;
    REQUIRE_NETNS(ns);
    for (const char* cmd : kLinks) ASSERT_TRUE(ns.sh(cmd));
    EgressAnswers answers;
    ns.run([&] {
        EXPECT_EQ(answers("10.77.1.9"), "d0");
        EXPECT_EQ(answers("10.77.2.9"), "d1");
        EXPECT_EQ(answers("127.0.0.1"), "lo");
        EXPECT_EQ(answers("cue-host"), std::nullopt);  // not an address
        EXPECT_EQ(answers("10.77.1.9"), "d0");
        EXPECT_EQ(answers("10.77.2.9"), "d1");
        EXPECT_EQ(answers.asked(), 4u);
        // More hosts than are kept: every answer still right, asked afresh
        // once the first ones are forgotten.
        for (std::size_t i = 0; i <= EgressAnswers::kKept; ++i) {
            const bool routed = i < 128;
            const std::string host = routed ? "10.77.1." + std::to_string(i + 2) : "10.77.3." + std::to_string(i - 127);
            EXPECT_EQ(answers(host), routed ? std::optional<std::string>("d0") : std::nullopt) << host;
        }
        const auto before = answers.asked();
        EXPECT_EQ(answers("10.77.2.9"), "d1");
        EXPECT_EQ(answers.asked(), before + 1);
    });
}
