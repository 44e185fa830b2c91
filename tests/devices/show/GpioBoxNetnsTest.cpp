// The GPIO box client against a real Modbus TCP server (pymodbus) behind a
// veth pair, in network namespaces the test makes: the box drops off the
// network by its link going down, with no close and no reset, and comes
// back.
#include "devices/show/GpioRig.h"
#include "support/NetnsProcess.h"
#include "support/NetnsThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using testsupport::TcpFake;
using testsupport::waitUntil;

namespace {

// The coils as the server holds them, coil 1 first.
std::string coilsOf(TcpFake& server) {
    if (!server.command("coils")) return "?";
    const auto lines = server.lines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->starts_with("coils ")) return it->substr(6);
    return "?";
}

// Where the first event holding `piece` stands in the log; -1 when none does.
long indexOf(const ClientLog& log, const std::string& piece) {
    const auto events = log.events();
    const auto it = std::find_if(events.begin(), events.end(),
                                 [&](const auto& e) { return e.second.find(piece) != std::string::npos; });
    return it == events.end() ? -1 : static_cast<long>(it - events.begin());
}

TEST(GpioBoxNetns, APulseWhoseOffWasLostWhileTheBoxWasAwayIsEndedWhenItAnswersAgain) {
    NetnsThread ours;
    REQUIRE_NETNS(ours);
    NetnsThread gear;
    REQUIRE_NETNS(gear);
    ASSERT_TRUE(vethPair(ours, "ga", gear, "gb", "10.39.41"));
    TcpFake server({.script = "modbus_server.py",
                    .args = {"--control", "--inputs", "00000000", "--host", "10.39.41.2"},
                    .ns = &gear});
    ASSERT_TRUE(server.ok()) << "pymodbus server did not start (python3-pymodbus): " << server.error();
    const std::string host = "10.39.41.2:" + std::to_string(server.port());

    // Answers are waited for longer than the pulse lasts, so its end falls
    // while the client still takes the box for connected: the off is queued
    // behind a poll that is never answered, and lost with the connection.
    auto options = GpioRig::quick();
    options.timing.replyTimeout = 2.5;
    std::unique_ptr<GpioRig> box;
    ours.run([&] { box = std::make_unique<GpioRig>(GpioRig::InOwnNamespace{}, "Stage", host, options); });
    ASSERT_TRUE(waitUntil([&] { return box->connected(); }, 15s)) << box->log.dump();

    ASSERT_TRUE(box->client->pulseRelay(3, 1000).isSent());
    ASSERT_TRUE(waitUntil([&] { return coilsOf(server) == "00100000"; }, 15s)) << box->log.dump();
    // The box's side goes dark in the middle of the pulse.
    ASSERT_TRUE(gear.sh("ip link set gb down"));
    const std::string owed = "GPIO box 'Stage': relay 3 pulse off was NOT done \u2014 the box dropped off the network "
                             "before it answered; relay 3 may be left ON \u2014 it will be switched off when the box "
                             "answers again";
    ASSERT_TRUE(waitUntil([&] { return box->log.count("fault", owed) == 1; }, 15s)) << box->log.dump();
    // Away for a while: an attempt that finds nothing there.
    ASSERT_TRUE(waitUntil(
        [&] { return box->log.containing("not answering at") + box->log.containing("' failed: ") > 0; }, 15s))
        << box->log.dump();
    EXPECT_EQ(coilsOf(server), "00100000");

    const std::size_t before = server.lines().size();
    ASSERT_TRUE(gear.sh("ip link set gb up"));
    const std::string answering = "resolved: GPIO box 'Stage' is answering at " + host;
    const std::string off = "resolved: GPIO box 'Stage' relay 3 is off \u2014 switched off when the box answered again";
    ASSERT_TRUE(waitUntil([&] { return box->log.count("system", off) == 1; }, 30s)) << box->log.dump();
    EXPECT_EQ(coilsOf(server), "00000000");
    // In this order: the off owed, the box answering, the off done.
    EXPECT_LT(indexOf(box->log, owed), indexOf(box->log, answering)) << box->log.dump();
    EXPECT_LT(indexOf(box->log, answering), indexOf(box->log, off)) << box->log.dump();
    // The box was told it on the connection made once it was back, and
    // before anything else was switched.
    const auto lines = server.lines();
    std::vector<std::string> told;
    for (auto it = lines.begin() + static_cast<long>(before); it != lines.end(); ++it)
        if (it->starts_with("accepted ") || it->starts_with("coil ")) told.push_back(it->substr(0, it->find(" at ")));
    const auto firstCoil = std::find_if(told.begin(), told.end(), [](const auto& t) { return t.starts_with("coil "); });
    ASSERT_NE(firstCoil, told.end());
    EXPECT_EQ(*firstCoil, "coil 2 0");
    EXPECT_NE(std::find_if(told.begin(), firstCoil, [](const auto& t) { return t.starts_with("accepted "); }),
              firstCoil);
    EXPECT_EQ(std::count(told.begin(), told.end(), "coil 2 0"), 1);
    EXPECT_EQ(box->log.containing("relay 3 pulse off was NOT done"), 1) << box->log.dump();

    // Stopped, and its last timers let pass, so that the client is released
    // here rather than by work on its own queue: its queue's thread then ends
    // inside the namespace, joined by the thread that made it.
    box->client->shutdown();
    const auto quiet = platform::monoNow() + platform::fromSeconds(options.timing.connectDeadline + 1);
    ASSERT_TRUE(waitUntil([&] { return platform::monoNow() > quiet && !box->connected(); }, 15s));
    ours.run([&] { box.reset(); });
}

} // namespace
