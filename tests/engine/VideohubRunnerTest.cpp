// A route step run through the action runner reaches a real Videohub client
// and, through it, a fake router on 127.0.0.1; the router's refusal is the
// step's row; and a router that stalls or floods never holds the main
// thread.
#include "devices/video/VideohubRig.h"
#include "engine/EngineApp.h"
#include "engine/MainThreadWatch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace std::chrono_literals;

namespace {

struct VideohubRunner : ::testing::Test {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    EngineApp app{defaults};
    testsupport::TcpFake router{{.script = "videohub_fake.py", .args = {"--inputs", "8", "--outputs", "8"}}};
    std::shared_ptr<vhtest::Heard> heard = std::make_shared<vhtest::Heard>();
    std::shared_ptr<VideohubClient> hub = vhtest::client(*heard, "Main");

    std::vector<std::string> run(std::vector<Action> actions) {
        auto calls = std::make_shared<std::atomic<int>>(0);
        auto log = std::make_shared<std::vector<std::string>>();
        app.execute(std::move(actions), "Routes", true, [calls, log](const std::vector<std::string>& l) {
            *log = l;
            ++*calls;
        });
        EXPECT_TRUE(testsupport::waitUntil([&] { return *calls > 0; }));
        return *log;
    }
};

}  // namespace

TEST_F(VideohubRunner, ARouteStepReachesTheRouterAndALockedOutputIsTheStepsRow) {
    ASSERT_TRUE(router.ok()) << router.error();
    app.doc.settings.videohubs = {VideohubDef{.name = "Main"}};
    app.videohubs = {{"Main", hub}};
    hub->configure(vhtest::at(router.port()), true);
    ASSERT_TRUE(heard->waitForPrefix("vh: route map received"));

    // Holds of the main thread of a second or more, while the router works,
    // stalls and floods.
    std::vector<double> held;
    auto watch = MainThreadWatch::create(0.05, 1.0);
    watch->setOnHeld([&](double seconds, platform::WallTime) { held.push_back(seconds); });
    watch->start();

    auto log = run({action::VideohubRoute{.output = 1, .input = 3, .device = "Main"}});
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("— sent (awaiting confirm)"), std::string::npos) << log[0];
    ASSERT_TRUE(heard->waitFor("route: 1←3 ours"));
    // The fake logs what it read on a pipe of its own, which may trail the
    // confirmation the client already heard over TCP.
    EXPECT_TRUE(router.waitFor([&] {
        return router.received(1).find("VIDEO OUTPUT ROUTING:\n0 2\n\n") != std::string::npos;
    })) << router.received(1);

    ASSERT_TRUE(router.command("lock 3 L"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return hub->snapshot().locks.at(3) == "L"; }));
    log = run({action::VideohubRoute{.output = 4, .input = 1, .device = "Main"}});
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("output 4 is locked by another client"), std::string::npos) << log[0];
    ASSERT_FALSE(app.rows.empty());
    EXPECT_NE(app.rows.back().message.find("output 4 is locked by another client"), std::string::npos)
        << app.rows.back().message;

    ASSERT_TRUE(router.command("stall"));
    ASSERT_TRUE(heard->waitFor("fault: videohub 'Main' silent for 0.25 s — reconnecting"));
    ASSERT_TRUE(router.command("serve"));
    ASSERT_TRUE(router.command("close"));
    ASSERT_TRUE(heard->waitForPrefix("vh: route map received", 2));
    ASSERT_TRUE(router.command("flood 1048577", 20s));
    ASSERT_TRUE(
        heard->waitFor("fault: videohub 'Main' buffer overflow (peer not speaking the protocol?) — reconnecting"));
    ASSERT_TRUE(heard->waitForPrefix("vh: route map received", 3));
    watch->stop();
    EXPECT_TRUE(held.empty()) << "the main thread was held for " << held.front() << " s";
}
