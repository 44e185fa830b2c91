// A router that vanishes without a word: the fake behind a veth pair, in a
// network namespace of the test's own, whose link then goes down, so neither
// a FIN nor a RST ever reaches the client. Only its silence rule ends it, and
// when the link comes back the outage reads one fault and one "resolved".
#include "devices/video/VideohubRig.h"
#include "support/NetnsProcess.h"
#include "support/NetnsThread.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vhtest::Heard;

TEST(VideohubHalfOpen, APeerThatVanishesIsDroppedForSilence) {
    NetnsThread far;  // the router's side
    REQUIRE_NETNS(far);
    NetnsHere near;   // the test's thread, and the client's queue made from it
    REQUIRE_NETNS(near);
    for (const std::string& step : {"ip link add vh0 type veth peer name vh1 netns " + std::to_string(far.tid()),
                                     std::string("ip addr add 10.39.7.1/24 dev vh0"), std::string("ip link set vh0 up")})
        ASSERT_EQ(testsupport::shell(step), "") << step;
    ASSERT_TRUE(far.sh("ip addr add 10.39.7.2/24 dev vh1"));
    ASSERT_TRUE(far.sh("ip link set vh1 up"));
    testsupport::TcpFake fake({.script = "videohub_fake.py", .args = {"--host", "10.39.7.2"}, .ns = &far});
    ASSERT_TRUE(fake.ok()) << fake.error();

    auto heard = std::make_shared<Heard>();
    auto hub = vhtest::client(*heard);
    hub->configure("10.39.7.2:" + std::to_string(fake.port()), true);
    ASSERT_TRUE(heard->waitForPrefix("vh: route map received"));
    ASSERT_TRUE(heard->waitFor("log: videohub 'Main' answers pings"));

    ASSERT_TRUE(far.sh("ip link set vh1 down"));
    ASSERT_TRUE(heard->waitFor("fault: videohub 'Main' silent for 0.25 s — reconnecting", 1, 20s));
    ASSERT_TRUE(fake.sync());
    EXPECT_EQ(heard->countPrefix("fault: videohub 'Main' connection dropped"), 0);  // nothing said it ended
    EXPECT_EQ(fake.closed(), 0);
    // The attempts that follow hang or fail: the same outage, said in the
    // log only.
    ASSERT_TRUE(heard->waitForPrefix("log: videohub 'Main'", 1, 20s));

    // The router is back: one row says so, and the outage was one row.
    ASSERT_TRUE(far.sh("ip link set vh1 up"));
    ASSERT_TRUE(heard->waitFor("system: resolved: videohub 'Main' is answering at 10.39.7.2:" +
                                   std::to_string(fake.port()),
                               1, 20s));
    EXPECT_EQ(hub->state(), VideohubClient::State::connected);
    EXPECT_EQ(heard->countPrefix("fault: "), 1);
    EXPECT_EQ(heard->countPrefix("system: resolved: "), 1);

    // The client's queue thread leaves the namespace with the client.
    std::weak_ptr<VideohubClient> gone = hub;
    hub.reset();
    ASSERT_TRUE(testsupport::waitUntil([&] { return gone.expired(); }));
}
