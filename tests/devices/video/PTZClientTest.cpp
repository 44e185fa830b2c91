// The PTZ client against a fake VISCA camera on 127.0.0.1: the power answer
// that makes it connected or standby, the preset and home frames, the
// camera's refusals, and every connection fault with its text and kind.
#include "devices/video/DeckRig.h"

#include <algorithm>

#include <gtest/gtest.h>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace ptz_client_test {

using namespace std::chrono_literals;
using CamState = PTZClient::State;

namespace {

struct Camera : ::testing::Test {
    testsupport::TcpFake fake{{.script = "ptz_fake.py"}};
    std::shared_ptr<devtest::Heard> heard = std::make_shared<devtest::Heard>();
    void SetUp() override { ASSERT_TRUE(fake.ok()) << fake.error(); }
    std::string host() const { return devtest::at(fake.port()); }
    std::string connectedLine() const { return "ptz: Cam: connected — PTZOptics at " + host(); }
    static std::string bytes(const std::string& hexText) {
        std::string out;
        for (std::size_t i = 0; i + 1 < hexText.size(); i += 2)
            out.push_back(static_cast<char>(std::stoi(hexText.substr(i, 2), nullptr, 16)));
        return out;
    }
};

const std::string kNotConnected = "PTZ camera 'Cam' not connected — nothing sent";

}  // namespace

TEST_F(Camera, APowerAnswerConnectsItAndPresetsGoOutAsVISCAFrames) {
    // Preset 95 opens the camera's menu: refused before anything else, even
    // with no connection.
    // Its own deadlines are the program's: the quick ones of the other cases
    // let a loaded machine's late power answer end the first connection, and
    // the frames below went out on a second one.
    auto timing = decktest::quickCamera();
    timing.connectDeadline = PTZClient::Timing{}.connectDeadline;
    timing.powerGate = PTZClient::Timing{}.powerGate;
    auto cam = decktest::camera(*heard, host(), timing);
    const auto menu = cam->recallPreset(95);
    ASSERT_FALSE(menu.isSent());
    EXPECT_NE(menu.refusal()->find(" — nothing sent"), std::string::npos);
    EXPECT_NE(*menu.refusal(), kNotConnected);

    ASSERT_TRUE(heard->waitFor(connectedLine()));
    ASSERT_TRUE(fake.sync());
    EXPECT_EQ(fake.received(1).substr(0, 5), bytes("81090400ff")) << testing::PrintToString(fake.lines());
    EXPECT_EQ(cam->snapshot().state, CamState::connected);
    EXPECT_EQ(cam->recallPreset(95), menu);
    EXPECT_TRUE(cam->recallPreset(12).isSent());
    EXPECT_TRUE(cam->storePreset(3).isSent());
    EXPECT_TRUE(cam->goHome().isSent());
    const std::string frames =
        bytes("81090400ff") + bytes("8101043f020cff") + bytes("8101043f0103ff") + bytes("81010604ff");
    ASSERT_TRUE(fake.waitFor([&] { return fake.received(1) == frames; }));

    // The camera's refusal, then a second power answer that says standby:
    // the state follows, the connected line is not said again.
    ASSERT_TRUE(fake.command("send 906141ff"));
    ASSERT_TRUE(heard->waitFor("fault: ptz 'Cam': the camera could not do that just now — it may still be moving"));
    EXPECT_EQ(cam->snapshot().lastRefusal, "the camera could not do that just now — it may still be moving");
    EXPECT_EQ(cam->snapshot().state, CamState::connected);
    ASSERT_TRUE(fake.command("send 9050"));
    ASSERT_TRUE(fake.command("send 03ff"));  // split across reads
    ASSERT_TRUE(heard->waitFor("state: standby"));
    EXPECT_EQ(cam->snapshot().lastRefusal, std::nullopt);
    EXPECT_EQ(heard->countPrefix("ptz: "), 1);
    EXPECT_EQ(cam->goHome(), SendOutcome::refused(kNotConnected));
    cam->shutdown();
    ASSERT_TRUE(heard->waitFor("state: failed"));
    EXPECT_EQ(cam->recallPreset(12), SendOutcome::refused(kNotConnected));
    EXPECT_EQ(cam->recallPreset(95), menu);  // the preset's own refusal, connected or not
}

// Supervision leaves a camera in standby alone while it answers its polls
// (PTZOutagesTest); the poll is what sees it wake.
TEST_F(Camera, AStandbyCameraIsNotConnectedUntilItsPollHearsItOn) {
    testsupport::TcpFake asleep{{.script = "ptz_fake.py", .args = {"--standby"}}};
    ASSERT_TRUE(asleep.ok()) << asleep.error();
    const std::string at = devtest::at(asleep.port());
    auto timing = decktest::quickCamera();
    timing.pollEvery = 0.1;
    auto cam = decktest::camera(*heard, at, timing);
    ASSERT_TRUE(heard->waitFor("ptz: Cam: answered, but the camera is in STANDBY at " + at));
    EXPECT_EQ(cam->snapshot().state, CamState::standby);
    EXPECT_EQ(cam->recallPreset(12), SendOutcome::refused(kNotConnected));
    EXPECT_EQ(cam->storePreset(12), SendOutcome::refused(kNotConnected));
    EXPECT_EQ(cam->goHome(), SendOutcome::refused(kNotConnected));
    ASSERT_TRUE(asleep.command("power on"));
    ASSERT_TRUE(heard->waitFor("state: connected"));
    EXPECT_EQ(cam->goHome(), SendOutcome::sent());
    // On the same connection, and said once for it.
    EXPECT_EQ(asleep.accepted(), 1);
    EXPECT_EQ(heard->countPrefix("ptz: Cam: "), 1);
    EXPECT_EQ(heard->countPrefix("fault: "), 0);
}

TEST_F(Camera, ASilentCameraIsSaidOnceAndRetriedAfterEachGate) {
    testsupport::TcpFake silent;  // accepts and never answers
    ASSERT_TRUE(silent.ok()) << silent.error();
    const std::string at = devtest::at(silent.port());
    auto cam = decktest::camera(*heard, at);
    ASSERT_TRUE(silent.waitFor([&] { return silent.accepted() >= 3; }));
    EXPECT_EQ(heard->count("fault-timing: ptz 'Cam': " + at + " accepted a connection but did not answer as a camera"),
              1);
    EXPECT_EQ(heard->countPrefix("fault"), 1);
    // Each connection became ready, so each wait is the base again.
    const auto t = heard->times("state: connecting");
    ASSERT_GE(t.size(), 3u);
    EXPECT_LT(t[2] - t[1], 4 * decktest::quickCamera().retryBase + decktest::quickCamera().powerGate);
}

TEST_F(Camera, EveryConnectionFaultWithItsTextAndTheWayBack) {
    ASSERT_TRUE(fake.command("refuse"));
    auto cam = decktest::camera(*heard, host());
    ASSERT_TRUE(heard->waitFor("state: connecting", 6, testsupport::patience));
    EXPECT_EQ(heard->count("fault-timing: ptz 'Cam' failed: Connection refused"), 1);
    const auto t = heard->times("state: connecting");
    const double base = decktest::quickCamera().retryBase;
    for (std::size_t i = 0; i + 1 < 5; ++i) EXPECT_GE(t[i + 1] - t[i], std::min(base * (1 << i), 10 * base) - 0.001);
    ASSERT_TRUE(fake.command("back"));
    ASSERT_TRUE(heard->waitFor(connectedLine()));
    EXPECT_EQ(heard->count("system: resolved: ptz 'Cam' is answering at " + host()), 1);

    // A drop is said, once, and so is its end; the camera is asked again.
    ASSERT_TRUE(fake.command("close"));
    ASSERT_TRUE(heard->waitFor(connectedLine(), 2));
    EXPECT_EQ(heard->count("fault: ptz 'Cam' connection dropped"), 1);
    EXPECT_EQ(heard->count("system: resolved: ptz 'Cam' is answering at " + host()), 2);
    // Noise that holds no frame from the camera changes nothing.
    ASSERT_TRUE(fake.command("garbage 3000"));
    ASSERT_TRUE(fake.command("send ff"));
    EXPECT_TRUE(cam->goHome().isSent());
    ASSERT_TRUE(fake.waitFor([&] { return fake.received(2).find(bytes("81010604ff")) != std::string::npos; }));
    EXPECT_EQ(cam->snapshot().state, CamState::connected) << testing::PrintToString(heard->texts());
    // More than 8 KiB without a frame end.
    ASSERT_TRUE(fake.command("flood 8193"));
    ASSERT_TRUE(heard->waitFor("fault: ptz 'Cam' buffer overflow — reconnecting"));
    ASSERT_TRUE(heard->waitFor(connectedLine(), 3));
    EXPECT_EQ(heard->count("fault: ptz 'Cam' buffer overflow — reconnecting"), 1);
    EXPECT_EQ(heard->countPrefix("system: resolved: "), 3);

    testsupport::TcpFake hung({.args = {"--full-backlog"}});
    ASSERT_TRUE(hung.ok()) << hung.error();
    const std::string at = devtest::at(hung.port());
    heard->clear();
    auto lost = decktest::camera(*heard, at);
    ASSERT_TRUE(heard->waitFor("state: connecting", 3));
    EXPECT_EQ(heard->count("fault: ptz 'Cam': not answering at " + at), 1);

    heard->clear();
    auto nowhere = decktest::camera(*heard, ":80");
    ASSERT_TRUE(heard->waitFor("fault: ptz 'Cam': “:80” is not a usable host:port — not connecting"));
    ASSERT_TRUE(heard->waitFor("state: failed"));  // said just after the fault
    EXPECT_EQ(heard->count("state: connecting"), 0);
}

}  // namespace ptz_client_test
