// A camera whose link goes mid-connection: the fake behind a veth pair, in a
// network namespace of the test's own, whose link then goes down, so neither
// a FIN nor a RST reaches the client. TCP keep-alive (shortened here) finds
// it gone; so does the client's own power inquiry, which the camera no longer
// answers, and a command written into that connection is said as never
// confirmed instead of standing as "sent".
#include "devices/video/DeckRig.h"
#include "support/NetnsProcess.h"
#include "support/NetnsThread.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The camera's side in a namespace of its own, reached over pz0 ⇄ pz1 from
// the test's thread (and the client's queue made from it) in another.
struct FarCamera {
    NetnsThread far;
    NetnsHere near;
    std::optional<testsupport::TcpFake> fake;

    // Empty when everything is up; else what failed.
    std::string setUp() {
        if (!far.ok() || !near.ok()) return "no network namespace";
        for (const std::string& step :
             {"ip link add pz0 type veth peer name pz1 netns " + std::to_string(far.tid()),
              std::string("ip addr add 10.39.8.1/24 dev pz0"), std::string("ip link set pz0 up")})
            if (const auto out = testsupport::shell(step); !out.empty()) return step + ": " + out;
        if (!far.sh("ip addr add 10.39.8.2/24 dev pz1") || !far.sh("ip link set pz1 up")) return "pz1 not up";
        fake.emplace(
            testsupport::TcpFake::Options{.script = "ptz_fake.py", .args = {"--host", "10.39.8.2"}, .ns = &far});
        if (!fake->ok()) return fake->error();
        return {};
    }
    std::string at() const { return "10.39.8.2:" + std::to_string(fake->port()); }
};

}  // namespace

TEST(PTZHalfOpen, ACameraThatVanishesFailsByKeepAliveAndIsRetried) {
    FarCamera cam0;
    REQUIRE_NETNS(cam0.far);
    REQUIRE_NETNS(cam0.near);
    ASSERT_EQ(cam0.setUp(), "");

    auto heard = std::make_shared<devtest::Heard>();
    auto timing = decktest::quickCamera();
    timing.connectDeadline = 1;
    timing.keepAliveIdle = 1;
    timing.keepAliveInterval = 1;
    timing.keepAliveProbes = 2;
    const std::string at = cam0.at();
    auto cam = decktest::camera(*heard, at, timing);
    ASSERT_TRUE(heard->waitFor("ptz: Cam: connected — PTZOptics at " + at));

    ASSERT_TRUE(cam0.far.sh("ip link set pz1 down"));
    ASSERT_TRUE(heard->waitFor("state: failed", 1, 15s));
    EXPECT_EQ(cam->goHome(), SendOutcome::refused("PTZ camera 'Cam' not connected — nothing sent"));
    ASSERT_TRUE(heard->waitFor("state: connecting", 2, testsupport::patience));  // and it is tried again
    EXPECT_EQ(cam0.fake->closed(), 0);

    std::weak_ptr<PTZClient> gone = cam;
    cam.reset();
    ASSERT_TRUE(testsupport::waitUntil([&] { return gone.expired(); }));
}

TEST(PTZHalfOpen, ARecallIntoAVanishedCameraIsNeverConfirmedAndTheOutageSaidOnce) {
    FarCamera cam0;
    REQUIRE_NETNS(cam0.far);
    REQUIRE_NETNS(cam0.near);
    ASSERT_EQ(cam0.setUp(), "");

    auto heard = std::make_shared<devtest::Heard>();
    auto timing = decktest::quickCamera();  // keep-alive as the program has it: too slow to matter here
    timing.connectDeadline = 1;
    timing.answerWait = 3;
    timing.pollEvery = 0.3;
    const std::string at = cam0.at();
    auto cam = decktest::camera(*heard, at, timing);
    ASSERT_TRUE(heard->waitFor("ptz: Cam: connected — PTZOptics at " + at, 1, 15s));

    ASSERT_TRUE(cam0.far.sh("ip link set pz1 down"));
    EXPECT_TRUE(cam->recallPreset(3).isSent());
    ASSERT_TRUE(heard->waitFor("fault: ptz 'Cam': not answering at " + at, 1, 30s))
        << testing::PrintToString(heard->texts());
    EXPECT_EQ(heard->countPrefix("fault: ptz 'Cam' recall preset 3 was never confirmed — "), 1)
        << testing::PrintToString(heard->texts());
    // Tried again while the link stays down: the same outage, no new row.
    const int before = heard->count("state: connecting");
    ASSERT_TRUE(heard->waitFor("state: connecting", before + 2, 30s));

    ASSERT_TRUE(cam0.far.sh("ip link set pz1 up"));
    ASSERT_TRUE(heard->waitFor("system: resolved: ptz 'Cam' is answering at " + at, 1, 30s))
        << testing::PrintToString(heard->texts());
    ASSERT_TRUE(heard->waitFor("ptz: Cam: connected — PTZOptics at " + at, 2, 30s));
    EXPECT_EQ(heard->countPrefix("fault"), 2) << testing::PrintToString(heard->texts());
    EXPECT_EQ(heard->countPrefix("system: resolved: "), 1);
}
