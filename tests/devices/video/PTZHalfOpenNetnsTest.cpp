// A camera that loses its power mid-connection: the fake behind a veth pair,
// in a network namespace of the test's own, whose link then goes down, so
// neither a FIN nor a RST reaches the client. The camera is never polled, so
// only TCP keep-alive (shortened here) finds it gone; until then its
// commands would say "sent".
#include "devices/video/DeckRig.h"
#include "support/NetnsProcess.h"
#include "support/NetnsThread.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(PTZHalfOpen, ACameraThatVanishesFailsByKeepAliveAndIsRetried) {
    NetnsThread far;  // the camera's side
    REQUIRE_NETNS(far);
    NetnsHere near;  // the test's thread, and the client's queue made from it
    REQUIRE_NETNS(near);
    for (const std::string& step : {"ip link add pz0 type veth peer name pz1 netns " + std::to_string(far.tid()),
                                    std::string("ip addr add 10.39.8.1/24 dev pz0"), std::string("ip link set pz0 up")})
        ASSERT_EQ(testsupport::shell(step), "") << step;
    ASSERT_TRUE(far.sh("ip addr add 10.39.8.2/24 dev pz1"));
    ASSERT_TRUE(far.sh("ip link set pz1 up"));
    testsupport::TcpFake fake({.script = "ptz_fake.py", .args = {"--host", "10.39.8.2"}, .ns = &far});
    ASSERT_TRUE(fake.ok()) << fake.error();

    auto heard = std::make_shared<devtest::Heard>();
    auto timing = decktest::quickCamera();
    timing.connectDeadline = 1;
    timing.keepAliveIdle = 1;
    timing.keepAliveInterval = 1;
    timing.keepAliveProbes = 2;
    const std::string at = "10.39.8.2:" + std::to_string(fake.port());
    auto cam = decktest::camera(*heard, at, timing);
    ASSERT_TRUE(heard->waitFor("ptz: Cam: connected — PTZOptics at " + at));

    ASSERT_TRUE(far.sh("ip link set pz1 down"));
    ASSERT_TRUE(heard->waitFor("state: failed", 1, 15s));
    EXPECT_EQ(cam->goHome(), SendOutcome::refused("PTZ camera 'Cam' not connected — nothing sent"));
    ASSERT_TRUE(heard->waitFor("state: connecting", 2, 5s));  // and it is tried again
    EXPECT_EQ(fake.closed(), 0);

    std::weak_ptr<PTZClient> gone = cam;
    cam.reset();
    ASSERT_TRUE(testsupport::waitUntil([&] { return gone.expired(); }));
}
