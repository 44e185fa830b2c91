// The status pass over live clients talking to real peers on 127.0.0.1: a
// pymodbus server as a GPIO box and the Eos console fake. The box's line
// counts the inputs the server holds closed; a console that goes away
// turns its line not ok, and the summary names it.
#include "devices/show/ClientLog.h"
#include "orchestration/StatusApp.h"
#include "support/TcpFake.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace statustest;
using namespace std::chrono_literals;
using testsupport::TcpFake;
using testsupport::waitUntil;

namespace {

ModbusClient::Options statusLiveBox() {
    ModbusClient::Options o;
    o.timing.replyTimeout = 0.3;
    o.timing.answerGrace = 0.6;
    o.timing.retryBase = 0.1;
    o.timing.retryCap = 0.4;
    o.timing.connectDeadline = 0.8;
    return o;
}

struct DeviceStatusLive : ::testing::Test {
    StatusRig rig;
    StatusApp& app = *rig.app;
    std::shared_ptr<ModbusClient> box;
    std::shared_ptr<EosClient> eos;

    ~DeviceStatusLive() override {
        app.gpioBoxes.clear();
        app.eosConsoles.clear();
        stopAndWait(box);
        stopAndWait(eos);
    }
    std::string lineOf(const std::string& name) {
        for (const auto& l : DeviceStatus::lines(app, app.dmxRx, platform::monoNow()))
            if (l.text.rfind(name + ": ", 0) == 0) return l.text + (l.ok ? "" : " (not ok)");
        return "(no line)";
    }
};

TEST_F(DeviceStatusLive, ALiveBoxCountsItsClosedInputsAndALostConsoleIsNamedInTheSummary) {
    TcpFake server({.script = "modbus_server.py", .args = {"--control", "--inputs", "00000000"}});
    ASSERT_TRUE(server.ok()) << "pymodbus server did not start (python3-pymodbus): " << server.error();
    std::optional<TcpFake> console(TcpFake::Options{.script = "eos_fake.py", .args = {"--version", "3.2.1"}});
    ASSERT_TRUE(console->ok()) << console->error();

    box = ModbusClient::start("Box", testsupport::requireLocal("127.0.0.1:" + std::to_string(server.port())),
                              statusLiveBox(), {});
    EosClient::Timing t;
    t.retryBase = 0.1;
    t.retryCap = 0.2;
    eos = EosClient::start("Desk", testsupport::requireLocal("127.0.0.1:" + std::to_string(console->port())), t, {});
    app.gpioBoxes["Box"] = box;
    app.eosConsoles["Desk"] = eos;

    ASSERT_TRUE(server.command("input 1 1"));
    ASSERT_TRUE(server.command("input 4 1"));
    ASSERT_TRUE(waitUntil([&] { return lineOf("Box") == "Box: connected \u00b7 2 in closed \u00b7 0 relay(s) on"; }))
        << lineOf("Box");
    ASSERT_TRUE(waitUntil([&] { return lineOf("Desk") == "Desk: connected \u00b7 Eos 3.2.1"; })) << lineOf("Desk");
    app.refreshDeviceStatus();
    EXPECT_EQ(app.summary, "\u00b7 2 device(s) declared \u00b7 all reporting");

    // The console goes away: its line is no longer ok, and the summary
    // names it after the count.
    console.reset();
    ASSERT_TRUE(waitUntil([&] { return lineOf("Desk").ends_with(" (not ok)"); })) << lineOf("Desk");
    app.refreshDeviceStatus();
    const std::string failing = lineOf("Desk").substr(0, lineOf("Desk").size() - std::string(" (not ok)").size());
    EXPECT_TRUE(failing == "Desk: not connected" || failing == "Desk: waiting for the console to answer") << failing;
    EXPECT_TRUE(app.summary == "\u00b7 2 device(s) declared \u00b7 Desk: not connected" ||
                app.summary == "\u00b7 2 device(s) declared \u00b7 Desk: waiting for the console to answer")
        << app.summary;
    EXPECT_EQ(app.tooltip.substr(0, app.tooltip.find('\n')), "Desk: " + failing.substr(6));
}

}  // namespace
