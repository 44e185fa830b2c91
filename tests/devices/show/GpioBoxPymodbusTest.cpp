// The GPIO box client against a real Modbus TCP server (pymodbus, started by
// the test on 127.0.0.1 with inputs the test sets), with mbpoll reading the
// relays back as an operator's tool would.
#include "devices/show/GpioRig.h"
#include "support/Mbpoll.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace std::chrono_literals;
using testsupport::TcpFake;
using testsupport::waitUntil;

namespace {

TcpFake::Options pymodbus(const std::string& inputs) {
    return {.script = "modbus_server.py", .args = {"--control", "--inputs", inputs}};
}

using testsupport::mbpollCoil;

bool relayBecomes(int port, int relay, int value) {
    return waitUntil([&] { return mbpollCoil(port, relay) == value; }, 5s);
}

TEST(GpioBoxPymodbus, FirstReadIsABaselineAndAChangeIsReportedAfterItsDebounceWithItsFirstTime) {
    TcpFake server(pymodbus("10000000"));
    ASSERT_TRUE(server.ok()) << "pymodbus server did not start (python3-pymodbus): " << server.error();
    auto options = GpioRig::quick();
    options.pollMs = 25;
    options.debounceMs = std::vector<double>(8, 20);
    GpioRig box("Stage", "127.0.0.1:" + std::to_string(server.port()), options);

    ASSERT_TRUE(waitUntil([&] { return box.connected() && !box.baselinesSeen().empty(); }, 5s)) << box.log.dump();
    EXPECT_EQ(box.baselinesSeen().front(), (std::vector<bool>{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(box.inputsSeen().empty());
    EXPECT_EQ(box.log.count("modbus", "Stage: connected \u2014 Modbus TCP at 127.0.0.1:" +
                                          std::to_string(server.port()) + ", unit 1"),
              1);

    const auto before = platform::monoNow();
    ASSERT_TRUE(server.command("input 3 1"));
    ASSERT_TRUE(waitUntil([&] { return !box.inputsSeen().empty(); }, 3s));
    const auto change = box.inputsSeen().front();
    EXPECT_EQ(change.index, 3);
    EXPECT_TRUE(change.closed);
    // Reported at a later poll than the one that first saw it, with that
    // first poll's time: at least the debounce after it.
    EXPECT_GT(change.seen, before);
    EXPECT_GE(platform::seconds(change.reported - change.seen), 0.020);
    EXPECT_EQ(box.client->snapshot().inputs, (std::vector<bool>{1, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(box.baselinesSeen().size(), 1u);
}

TEST(GpioBoxPymodbus, APulseSwitchesTheRelayOnThenOffAndASetDuringItCancelsItsOff) {
    TcpFake server(pymodbus("00000000"));
    ASSERT_TRUE(server.ok()) << "pymodbus server did not start (python3-pymodbus): " << server.error();
    GpioRig box("Stage", "127.0.0.1:" + std::to_string(server.port()));
    ASSERT_TRUE(waitUntil([&] { return box.connected(); }, 5s)) << box.log.dump();

    ASSERT_TRUE(box.client->pulseRelay(3, 500).isSent());
    EXPECT_TRUE(relayBecomes(server.port(), 3, 1)) << "mbpoll never read relay 3 on";
    EXPECT_TRUE(relayBecomes(server.port(), 3, 0)) << "relay 3 was not switched off after its pulse";

    // Relay 3's off is due before relay 4's: once 4 is off again, 3's off
    // would have come, and the set after the pulse has the last word.
    ASSERT_TRUE(box.client->pulseRelay(3, 300).isSent());
    ASSERT_TRUE(box.client->setRelay(3, true).isSent());
    ASSERT_TRUE(box.client->pulseRelay(4, 300).isSent());
    EXPECT_TRUE(relayBecomes(server.port(), 4, 1));
    EXPECT_TRUE(relayBecomes(server.port(), 4, 0));
    EXPECT_EQ(mbpollCoil(server.port(), 3), 1);
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto relays = box.client->snapshot().relays;
            return relays && (*relays)[2] && !(*relays)[3];
        },
        3s));
    EXPECT_EQ(box.log.containing("NOT done"), 0) << box.log.dump();
}

TEST(GpioBoxPymodbus, AnInputReadTheBoxRefusesStillConnectsAndIsSaidOnce) {
    TcpFake server(pymodbus("0000000000"));
    ASSERT_TRUE(server.ok()) << "pymodbus server did not start (python3-pymodbus): " << server.error();
    auto options = GpioRig::quick();
    options.inputs = 11;  // one more than the server has: exception 02 on every read
    GpioRig box("Stage", "127.0.0.1:" + std::to_string(server.port()), options);

    ASSERT_TRUE(waitUntil([&] { return box.connected(); }, 5s)) << box.log.dump();
    const std::string sentence = "the box has no such relay or input (exception 02)";
    EXPECT_TRUE(waitUntil([&] { return box.client->snapshot().lastRefusal == "inputs?: " + sentence; }, 3s));
    // Polling goes on; the refusal is said once however often it repeats.
    const int accepted = server.accepted();
    ASSERT_TRUE(waitUntil([&] { return box.client->snapshot().relays.has_value(); }, 3s));
    EXPECT_EQ(box.log.count("fault", "GPIO box 'Stage': reading inputs \u2014 " + sentence), 1) << box.log.dump();
    EXPECT_EQ(server.accepted(), accepted);
    EXPECT_TRUE(box.baselinesSeen().empty());
    EXPECT_FALSE(box.client->snapshot().inputs);
}

} // namespace
