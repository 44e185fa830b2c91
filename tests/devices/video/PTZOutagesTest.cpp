// Outages of a PTZ camera as the operator reads them: a camera that stops
// answering mid-connection (its process stopped, so the kernel still holds
// the connection open) is noticed, said once, and reconnected; a peer that
// cuts every connection off before answering is said once and retried with
// a growing wait; a camera cut mid-command that then takes no connection
// is one FAULT row, whatever fails after; and supervision leaves a client
// that is waiting out its backoff alone.
#include "devices/video/DeckRig.h"

#include <csignal>
#include <optional>
#include <sys/types.h>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace ptzoutages {

// Stops the fake until the end of the scope (or resume()).
class Stopped {
public:
    explicit Stopped(testsupport::TcpFake& fake) {
        if (!fake.command("pid")) return;
        for (const auto& line : fake.lines())
            if (line.rfind("pid ", 0) == 0) pid_ = static_cast<pid_t>(std::stol(line.substr(4)));
        if (pid_ > 0 && ::kill(pid_, SIGSTOP) != 0) pid_ = -1;
    }
    ~Stopped() { resume(); }
    Stopped(const Stopped&) = delete;
    Stopped& operator=(const Stopped&) = delete;
    bool ok() const { return pid_ > 0; }
    void resume() {
        if (pid_ > 0) ::kill(pid_, SIGCONT);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

}  // namespace ptzoutages

using namespace ptzoutages;

TEST(PTZOutages, AStalledCameraIsSaidOnceReconnectedAndResolvedOnce) {
    struct Case {
        const char* what;
        bool command;  // a recall is fired into the stalled camera
    };
    for (const Case& c : {Case{"idle: found by its poll", false}, Case{"a recall goes unanswered", true}}) {
        SCOPED_TRACE(c.what);
        testsupport::TcpFake fake{{.script = "ptz_fake.py"}};
        ASSERT_TRUE(fake.ok()) << fake.error();
        const std::string at = devtest::at(fake.port());
        auto heard = std::make_shared<devtest::Heard>();
        auto timing = decktest::quickCamera();
        timing.answerWait = 3;
        timing.pollEvery = 0.3;
        auto cam = decktest::camera(*heard, at, timing);
        ASSERT_TRUE(heard->waitFor("ptz: Cam: connected — PTZOptics at " + at, 1, 15s));

        Stopped stopped(fake);
        ASSERT_TRUE(stopped.ok());
        if (c.command) EXPECT_TRUE(cam->recallPreset(3).isSent());
        ASSERT_TRUE(heard->waitFor("fault: ptz 'Cam': not answering at " + at, 1, 30s))
            << testing::PrintToString(heard->texts());
        EXPECT_EQ(cam->recallPreset(3), SendOutcome::refused("PTZ camera 'Cam' not connected — nothing sent"));
        // Tried again while it stays stopped: the kernel still takes the
        // connection, the camera still says nothing, and that is no new fault.
        const int before = heard->count("state: connecting");
        ASSERT_TRUE(heard->waitFor("state: connecting", before + 2, 30s));
        ASSERT_TRUE(heard->waitFor("state: failed", heard->count("state: failed") + 1, 30s));

        stopped.resume();
        ASSERT_TRUE(heard->waitFor("system: resolved: ptz 'Cam' is answering at " + at, 1, 30s))
            << testing::PrintToString(heard->texts());
        ASSERT_TRUE(heard->waitFor("ptz: Cam: connected — PTZOptics at " + at, 2, 30s));
        const auto texts = testing::PrintToString(heard->texts());
        EXPECT_EQ(heard->countPrefix("fault: ptz 'Cam' recall preset 3 was never confirmed — "), c.command ? 1 : 0)
            << texts;
        EXPECT_EQ(heard->countPrefix("fault"), c.command ? 2 : 1) << texts;
        EXPECT_EQ(heard->countPrefix("system: resolved: "), 1) << texts;
    }
}

TEST(PTZOutages, APeerThatCutsEveryConnectionOffIsSaidOnceAndBackedOff) {
    testsupport::TcpFake fake{{.script = "ptz_fake.py"}};
    ASSERT_TRUE(fake.ok()) << fake.error();
    ASSERT_TRUE(fake.command("hangup"));
    const std::string at = devtest::at(fake.port());
    auto heard = std::make_shared<devtest::Heard>();
    auto cam = decktest::camera(*heard, at);
    ASSERT_TRUE(fake.waitFor([&] { return fake.accepted() >= 5; }, 30s));
    EXPECT_EQ(heard->count("fault: ptz 'Cam' connection dropped"), 1) << testing::PrintToString(heard->texts());
    EXPECT_EQ(heard->countPrefix("fault"), 1) << testing::PrintToString(heard->texts());
    const auto t = heard->times("state: connecting");
    ASSERT_GE(t.size(), 5u);
    const double base = decktest::quickCamera().retryBase;
    for (std::size_t i = 0; i + 1 < 5; ++i)
        EXPECT_GE(t[i + 1] - t[i], std::min(base * (1 << i), decktest::quickCamera().retryCap) - 0.001) << i;

    ASSERT_TRUE(fake.command("serve"));
    ASSERT_TRUE(heard->waitFor("ptz: Cam: connected — PTZOptics at " + at, 1, 30s));
    EXPECT_EQ(heard->count("system: resolved: ptz 'Cam' is answering at " + at), 1);
}

TEST(PTZOutages, SupervisionLeavesADroppedConnectionToItsBackoff) {
    testsupport::TcpFake fake{{.script = "ptz_fake.py"}};
    ASSERT_TRUE(fake.ok()) << fake.error();
    const std::string at = devtest::at(fake.port());
    auto heard = std::make_shared<devtest::Heard>();
    auto timing = decktest::quickCamera();
    timing.supervisionGrace = 0.5;
    timing.retryBase = 0.8;
    timing.retryCap = 3;
    auto cam = decktest::camera(*heard, at, timing);
    ASSERT_TRUE(heard->waitFor("ptz: Cam: connected — PTZOptics at " + at, 1, 15s));
    // The connection outlives the grace before it drops.
    const auto up = std::chrono::steady_clock::now();
    ASSERT_TRUE(testsupport::waitUntil([&] { return std::chrono::steady_clock::now() - up > 0.8s; }));

    ASSERT_TRUE(fake.command("refuse"));
    ASSERT_TRUE(fake.command("close"));
    ASSERT_TRUE(heard->waitFor("state: failed", 1, 15s));
    // The application's tick, as often as it likes, while the retries wait
    // 0.8 s and then 1.6 s.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            cam->supervise();
            return heard->count("state: connecting") >= 3;
        },
        30s));
    EXPECT_EQ(heard->countPrefix("fault: ptz 'Cam' had not tried to connect"), 0)
        << testing::PrintToString(heard->texts());
    const auto failed = heard->times("state: failed");
    const auto connecting = heard->times("state: connecting");
    ASSERT_GE(failed.size(), 2u);
    EXPECT_GE(connecting[1] - failed[0], timing.retryBase - 0.001);
    EXPECT_GE(connecting[2] - failed[1], 2 * timing.retryBase - 0.001);
}

// A camera in standby is not connected, but it answers every poll: it is
// alive, and supervision never restarts it, however long ago it connected.
TEST(PTZOutages, SupervisionLeavesACameraInStandbyThatAnswersItsPolls) {
    testsupport::TcpFake fake{{.script = "ptz_fake.py", .args = {"--standby"}}};
    ASSERT_TRUE(fake.ok()) << fake.error();
    const std::string at = devtest::at(fake.port());
    auto heard = std::make_shared<devtest::Heard>();
    auto timing = decktest::quickCamera();
    timing.supervisionGrace = 1.5;
    timing.pollEvery = 0.1;
    timing.connectDeadline = 5;
    auto cam = decktest::camera(*heard, at, timing);
    ASSERT_TRUE(heard->waitFor("ptz: Cam: answered, but the camera is in STANDBY at " + at, 1, 15s));
    const auto up = std::chrono::steady_clock::now();
    const std::string inquiry("\x81\x09\x04\x00\xff", 5);
    const auto asked = [&] {
        const std::string all = fake.received(1);
        std::size_t n = 0;
        for (auto i = all.find(inquiry); i != std::string::npos; i = all.find(inquiry, i + 1)) ++n;
        return n;
    };
    // A tick after each poll the camera has answered, for twice the grace.
    while (std::chrono::steady_clock::now() - up < 2 * std::chrono::duration<double>(timing.supervisionGrace)) {
        ASSERT_EQ(heard->countPrefix("fault: "), 0) << testing::PrintToString(heard->texts());
        const auto before = asked();
        // The next inquiry comes only once the last answer has been read.
        ASSERT_TRUE(fake.waitFor([&] { return asked() > before; }, 15s));
        cam->supervise();
    }
    const auto before = asked();
    ASSERT_TRUE(fake.waitFor([&] { return asked() > before + 1; }, 15s));
    EXPECT_EQ(heard->countPrefix("fault: "), 0) << testing::PrintToString(heard->texts());
    EXPECT_EQ(cam->snapshot().state, PTZClient::State::standby);
    EXPECT_EQ(fake.accepted(), 1);
    EXPECT_EQ(fake.closed(), 0);
}

// A camera cut while a command is in flight: its connection is reset, and
// from then on it takes no connection at all (a listener whose backlog is
// full drops every SYN), so each attempt ends at the connect deadline. One
// outage, one FAULT row: the drop says it, the deadlines after it go to the
// session log only, and its end is one "resolved:" row.
TEST(PTZOutages, ACameraCutMidCommandIsOneFaultRowWhateverFailsAfter) {
    testsupport::TcpFake fake{{.script = "ptz_fake.py"}};
    ASSERT_TRUE(fake.ok()) << fake.error();
    const std::string at = devtest::at(fake.port());
    auto heard = std::make_shared<devtest::Heard>();
    auto timing = decktest::quickCamera();
    timing.connectDeadline = 1;  // only a connect that truly hangs ends at it
    timing.answerWait = 60;      // the cut, not the camera's silence, ends the command
    auto cam = decktest::camera(*heard, at, timing);
    ASSERT_TRUE(heard->waitFor("ptz: Cam: connected — PTZOptics at " + at, 1, 15s));

    ASSERT_TRUE(fake.command("answers none"));
    ASSERT_TRUE(cam->recallPreset(3).isSent());
    const std::string recall("\x81\x01\x04\x3f\x02\x03\xff", 7);
    ASSERT_TRUE(fake.waitFor([&] { return fake.received(1).find(recall) != std::string::npos; }));
    ASSERT_TRUE(fake.command("refuse"));
    ASSERT_TRUE(fake.command("reset"));
    // Refused for a moment, then hanging: the camera's port is held by a
    // listener that takes nothing (once the reset has freed it).
    std::optional<testsupport::TcpFake> hung;
    hung.emplace(testsupport::TcpFake::Options{.args = {"--full-backlog", "--port", std::to_string(fake.port())}});
    ASSERT_TRUE(hung->ok()) << hung->error();

    // The deadline has ended an attempt, and the next attempt has ended too.
    const std::string deadline = "ptz 'Cam': not answering at " + at;
    const auto saidDeadline = [&] {
        for (const auto& s : heard->all())
            if (s.what.size() > deadline.size() && s.what.ends_with(": " + deadline)) return true;
        return false;
    };
    ASSERT_TRUE(testsupport::waitUntil(saidDeadline, 30s)) << testing::PrintToString(heard->texts());
    const int failedSoFar = heard->count("state: failed");
    ASSERT_TRUE(heard->waitFor("state: failed", failedSoFar + 1, 30s));

    hung.reset();
    ASSERT_TRUE(fake.command("back"));
    ASSERT_TRUE(heard->waitFor("system: resolved: ptz 'Cam' is answering at " + at, 1, 30s))
        << testing::PrintToString(heard->texts());
    const auto texts = testing::PrintToString(heard->texts());
    EXPECT_EQ(heard->count("fault: ptz 'Cam' connection dropped"), 1) << texts;
    EXPECT_EQ(heard->count("fault: ptz 'Cam' recall preset 3 was never confirmed — the connection was lost first; the "
                           "camera may still carry it out"),
              1)
        << texts;
    EXPECT_EQ(heard->countPrefix("fault: "), 2) << texts;  // the outage's one row, and the command's
    EXPECT_EQ(heard->count("fault-log: " + deadline), 1) << texts;
    EXPECT_EQ(heard->countPrefix("system: resolved: "), 1) << texts;
}
