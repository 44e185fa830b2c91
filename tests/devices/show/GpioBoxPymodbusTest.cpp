// The GPIO box client against a real Modbus TCP server (pymodbus, started by
// the test on 127.0.0.1 with inputs the test sets), with mbpoll reading the
// relays back as an operator's tool would.
#include "devices/show/GpioRig.h"
#include "support/Mbpoll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using testsupport::TcpFake;
using testsupport::waitUntil;

namespace {

TcpFake::Options pymodbus(const std::string& inputs, std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--control", "--inputs", inputs};
    args.insert(args.end(), more.begin(), more.end());
    return {.script = "modbus_server.py", .args = std::move(args)};
}

// When the server accepted each connection, on the monotonic clock, first
// connection first.
std::vector<double> acceptTimes(const TcpFake& server) {
    std::vector<double> out;
    for (const auto& line : server.lines()) {
        if (!line.starts_with("accepted ")) continue;
        const auto at = line.find(" at ");
        if (at != std::string::npos) out.push_back(std::stod(line.substr(at + 4)));
    }
    return out;
}

// The events after the first one holding `piece`; all of them when none does.
std::vector<std::pair<std::string, std::string>> eventsAfter(const ClientLog& log, const std::string& piece) {
    auto events = log.events();
    const auto it = std::find_if(events.begin(), events.end(),
                                 [&](const auto& e) { return e.second.find(piece) != std::string::npos; });
    if (it == events.end()) return events;
    return {it + 1, events.end()};
}

using testsupport::mbpollCoil;

bool relayBecomes(int port, int relay, int value) {
    return waitUntil([&] { return mbpollCoil(port, relay) == value; }, testsupport::patience);
}

TEST(GpioBoxPymodbus, FirstReadIsABaselineAndAChangeIsReportedAfterItsDebounceWithItsFirstTime) {
    TcpFake server(pymodbus("10000000"));
    ASSERT_TRUE(server.ok()) << "pymodbus server did not start (python3-pymodbus): " << server.error();
    auto options = GpioRig::quick();
    options.pollMs = 25;
    options.debounceMs = std::vector<double>(8, 20);
    GpioRig box("Stage", "127.0.0.1:" + std::to_string(server.port()), options);

    ASSERT_TRUE(waitUntil([&] { return box.connected() && !box.baselinesSeen().empty(); }, testsupport::patience)) << box.log.dump();
    EXPECT_EQ(box.baselinesSeen().front(), (std::vector<bool>{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(box.inputsSeen().empty());
    EXPECT_EQ(box.log.count("modbus", "Stage: connected \u2014 Modbus TCP at 127.0.0.1:" +
                                          std::to_string(server.port()) + ", unit 1"),
              1);

    const auto before = platform::monoNow();
    ASSERT_TRUE(server.command("input 3 1"));
    ASSERT_TRUE(waitUntil([&] { return !box.inputsSeen().empty(); }, testsupport::patience));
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
    ASSERT_TRUE(waitUntil([&] { return box.connected(); }, testsupport::patience)) << box.log.dump();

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

    ASSERT_TRUE(waitUntil([&] { return box.connected(); }, testsupport::patience)) << box.log.dump();
    const std::string sentence = "the box has no such relay or input (exception 02)";
    EXPECT_TRUE(waitUntil([&] { return box.client->snapshot().lastRefusal == "inputs?: " + sentence; }, testsupport::patience));
    ASSERT_TRUE(server.sync());
    // Polling goes on; the refusal is said once however often it repeats.
    const int accepted = server.accepted();
    ASSERT_TRUE(waitUntil([&] { return box.client->snapshot().relays.has_value(); }, testsupport::patience));
    ASSERT_TRUE(server.sync());
    EXPECT_EQ(box.log.count("fault", "GPIO box 'Stage': reading inputs \u2014 " + sentence), 1) << box.log.dump();
    EXPECT_EQ(server.accepted(), accepted);
    EXPECT_TRUE(box.baselinesSeen().empty());
    EXPECT_FALSE(box.client->snapshot().inputs);
}

TEST(GpioBoxPymodbus, ABoxThatHangsUpIsSaidOnceAndWaitedForLongerEachTimeUntilItAnswers) {
    TcpFake server(pymodbus("00000000", {"--hangup"}));
    ASSERT_TRUE(server.ok()) << "pymodbus server did not start (python3-pymodbus): " << server.error();
    auto options = GpioRig::quick();
    options.timing.retryBase = 0.1;
    options.timing.retryCap = 0.8;
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    GpioRig box("Stage", host, options);

    // Every connection is taken and closed at once: the waits between
    // attempts double (0.1, 0.2, 0.4, 0.8, 0.8 s), as for a refused one.
    ASSERT_TRUE(waitUntil([&] { return acceptTimes(server).size() >= 6; }, 30s)) << box.log.dump();
    const auto at = acceptTimes(server);
    EXPECT_GE(at[4] - at[3], 0.75) << box.log.dump();
    EXPECT_GE(at[5] - at[4], 0.75) << box.log.dump();
    // One row; each hang-up after it is in the session log.
    const std::string closed = "GPIO box 'Stage' closed the connection at " + host;
    EXPECT_EQ(box.log.count("fault", closed), 1) << box.log.dump();
    EXPECT_GE(box.log.count("fault-log", closed), 4) << box.log.dump();
    EXPECT_EQ(box.log.containing("GPIO box 'Stage'"), 1 + box.log.count("fault-log", closed)) << box.log.dump();

    // The client's state and its rows reach the test by two roads: wait
    // for the row, then check it came once.
    ASSERT_TRUE(server.command("hangup off"));
    const std::string back = "resolved: GPIO box 'Stage' is answering at " + host;
    ASSERT_TRUE(waitUntil([&] { return box.connected() && box.log.count("system", back) >= 1; }))
        << box.log.dump();
    EXPECT_EQ(box.log.count("system", back), 1) << box.log.dump();
}

// The connect deadline of every attempt outlives the quick retries here, so
// the deadlines of attempts the box hung up on fall due after the box's
// real connection is up; they must not be taken for it, whatever address
// its socket was given.
TEST(GpioBoxPymodbus, AnOldAttemptsDeadlineNeverEndsTheConnectionThatFollows) {
    TcpFake server(pymodbus("00000000", {"--hangup"}));
    ASSERT_TRUE(server.ok()) << "pymodbus server did not start (python3-pymodbus): " << server.error();
    auto options = GpioRig::quick();
    options.timing.retryBase = 0.02;
    options.timing.retryCap = 0.02;
    options.timing.connectDeadline = 3;
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    GpioRig box("Stage", host, options);

    ASSERT_TRUE(waitUntil([&] { return server.accepted() >= 60; }, 30s)) << box.log.dump();
    ASSERT_TRUE(server.command("hangup off"));
    ASSERT_TRUE(waitUntil([&] { return box.connected(); })) << box.log.dump();
    // Its answer to a command follows every line it printed before.
    ASSERT_TRUE(server.command("coils"));
    const int held = server.accepted();
    const double last = acceptTimes(server).back();
    // Until every earlier attempt's deadline has come and gone.
    const auto quiet = platform::MonoTime() + platform::fromSeconds(last + options.timing.connectDeadline + 1);
    ASSERT_TRUE(waitUntil([&] { return platform::monoNow() > quiet; }, 15s));
    ASSERT_TRUE(server.sync());

    EXPECT_TRUE(box.connected()) << box.log.dump();
    EXPECT_EQ(server.accepted(), held) << box.log.dump();
    EXPECT_EQ(server.closed(), held - 1);
    EXPECT_EQ(box.log.count("system", "resolved: GPIO box 'Stage' is answering at " + host), 1) << box.log.dump();
    for (const auto& [kind, text] : eventsAfter(box.log, "resolved: GPIO box 'Stage' is answering"))
        EXPECT_FALSE(kind.starts_with("fault")) << text;
}

} // namespace
