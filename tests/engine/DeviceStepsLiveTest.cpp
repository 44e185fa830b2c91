// Device steps run by the action runner on live clients: a GPIO pulse step
// switches a real Modbus TCP server's coil (pymodbus, read back by mbpoll)
// on and then off; and while an Eos console and a GPIO box flood or stall,
// the main thread, which runs the steps' starts and reads the clients'
// snapshots, is never held for a second.
#include "devices/show/EosClient.h"
#include "devices/show/ModbusClient.h"
#include "engine/EngineApp.h"
#include "engine/MainThreadWatch.h"
#include "support/Mbpoll.h"
#include "support/TcpFake.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace std::chrono_literals;
using testsupport::TcpFake;
using testsupport::waitUntil;

namespace {

ModbusClient::Options quickBox() {
    ModbusClient::Options o;
    o.timing.replyTimeout = 0.3;
    o.timing.answerGrace = 0.6;
    o.timing.retryBase = 0.1;
    o.timing.retryCap = 0.4;
    return o;
}

struct LiveSteps : ::testing::Test {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    EngineApp app{defaults};

    // Starts the list and waits for its completion.
    std::vector<std::string> run(std::vector<Action> actions) {
        auto log = std::make_shared<std::vector<std::string>>();
        auto done = std::make_shared<std::atomic<bool>>(false);
        app.execute(std::move(actions), "Live", true, [log, done](const std::vector<std::string>& l) {
            *log = l;
            *done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return done->load(); }));
        return *log;
    }
};

TEST_F(LiveSteps, APulseStepSwitchesTheBoxsRelayOnThenOff) {
    TcpFake server({.script = "modbus_server.py", .args = {"--control", "--inputs", "00000000"}});
    ASSERT_TRUE(server.ok()) << "pymodbus server did not start (python3-pymodbus): " << server.error();
    const std::string host = testsupport::requireLocal("127.0.0.1:" + std::to_string(server.port()));
    auto box = ModbusClient::start("Box", host, quickBox(), {});
    app.gpioBoxes = {{"Box", box}};
    ASSERT_TRUE(waitUntil([&] { return box->snapshot().state == ModbusClient::State::connected; }));

    const auto log = run({action::GpioRelay{.device = "Box", .relay = 3, .cmd = "pulse", .ms = 400}});
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("sent"), std::string::npos) << log[0];
    EXPECT_TRUE(waitUntil([&] { return testsupport::mbpollCoil(server.port(), 3) == 1; }))
        << "mbpoll never read relay 3 on";
    EXPECT_TRUE(waitUntil([&] { return testsupport::mbpollCoil(server.port(), 3) == 0; }))
        << "relay 3 stayed on after its pulse";
    box->shutdown();
    app.gpioBoxes.clear();
}

TEST_F(LiveSteps, PeersThatFloodOrStallNeverHoldTheMainThreadForASecond) {
    TcpFake console({.script = "eos_fake.py"});
    TcpFake gpio({.script = "modbus_fake.py"});
    ASSERT_TRUE(console.ok() && gpio.ok());
    EosClient::Timing t;
    t.retryBase = 0.1;
    t.retryCap = 0.2;
    t.pingEvery = 0.1;
    auto eos = EosClient::start("Desk", testsupport::requireLocal("127.0.0.1:" + std::to_string(console.port())), t,
                                {});
    auto box = ModbusClient::start("Box", testsupport::requireLocal("127.0.0.1:" + std::to_string(gpio.port())),
                                   quickBox(), {});
    app.gpioBoxes = {{"Box", box}};
    app.eosConsoles = {{"Desk", eos}};
    ASSERT_TRUE(waitUntil([&] {
        return eos->snapshot().state == EosClient::State::connected &&
               box->snapshot().state == ModbusClient::State::connected;
    }));

    std::vector<double> holds;
    auto watch = MainThreadWatch::create(0.05, 1.0);
    watch->setOnHeld([&](double seconds, platform::WallTime) { holds.push_back(seconds); });
    watch->start();

    // Floods: packets too big to hold, and replies of garbage; then both
    // peers stall with the connections open. Meanwhile the main thread
    // starts steps on the box and reads both snapshots, as the views do.
    int reads = 0;
    auto busy = [&] {
        ++reads;
        (void)eos->snapshot();
        (void)box->snapshot();
        if (reads % 20 == 0) app.execute({action::GpioRelay{.device = "Box", .relay = 1, .cmd = "on"}}, "Busy",
                                         true, {});
    };
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(console.command("flood 200000"));
        ASSERT_TRUE(gpio.command("flood 200000"));
        const int consoles = console.accepted(), boxes = gpio.accepted();
        ASSERT_TRUE(waitUntil(
            [&] {
                busy();
                return console.accepted() > consoles && gpio.accepted() > boxes;
            },
            testsupport::patience));
    }
    ASSERT_TRUE(console.command("stall"));
    ASSERT_TRUE(gpio.command("stall"));
    const int boxes = gpio.accepted();
    // The stalled box stops answering and is dropped; the stalled console
    // stays until its link dies.
    ASSERT_TRUE(waitUntil(
        [&] {
            busy();
            return gpio.accepted() > boxes;
        },
        testsupport::patience));
    watch->stop();
    EXPECT_TRUE(holds.empty()) << "the main thread was held for " << holds.front() << " s";
    eos->shutdown();
    box->shutdown();
    app.gpioBoxes.clear();
    app.eosConsoles.clear();
}

} // namespace
