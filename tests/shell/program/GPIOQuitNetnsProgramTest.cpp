// The built program quitting on SIGTERM while a cue's relay pulse is under
// way, run inside the test's own network namespace with the GPIO box (a
// real pymodbus server) in a namespace of its own behind a veth link. A box
// that answers has the relay switched off before the program ends; a box
// cut off has the relay said plainly, in the session log, as maybe left on.
#include "model/DocStore.h"
#include "model/MachineConfig.h"
#include "shell/program/MonitorLogRows.h"
#include "shell/program/ProgramRun.h"
#include "support/LibloTools.h"
#include "support/Mbpoll.h"
#include "support/NetnsThread.h"
#include "support/TcpFake.h"
#include "support/VethBoxLink.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using programtest::Home;
using programtest::Program;
using testsupport::TcpFake;

namespace {

struct QuitCase {
    std::string label;
    bool cut;  // the box's link goes down before the signal
};

std::string quitRows(const Home& home) {
    std::string text;
    for (const auto& r : programtest::monitorLogRows(home.logLines())) text += "  " + r.text() + "\n";
    return text;
}

}  // namespace

// Relay 5 is in the middle of a 3 s pulse when the program is told to quit.
TEST(GPIOQuitNetnsProgram, QuittingMidPulseLeavesNoRelayOnUnsaid) {
    const std::vector<QuitCase> cases = {{"the box answers", false}, {"the box is cut off", true}};
    int net = 90;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        NetnsHere here;  // the program and its OSC port
        REQUIRE_NETNS(here);
        testsupport::VethBoxLink link;
        REQUIRE_NETNS(link.ns);
        ASSERT_EQ(link.make("qa", "qb", 2, net++), "");
        TcpFake box({.script = "modbus_server.py",
                     .args = {"--control", "--inputs", "00000000", "--host", link.address, "--port", "502"},
                     .ns = &link.ns});
        ASSERT_TRUE(box.ok()) << "pymodbus server did not start (python3-pymodbus): " << box.error();

        const int inPort = testsupport::freeUdpPort();
        Home home;
        {
            ParlaneDocument show;
            auto& s = show.settings;
            s.startEnabled = true;
            s.oscInEnabled = true;
            s.oscInPort = static_cast<std::uint16_t>(inPort);
            GPIOBoxDef def;
            def.name = "Box";
            def.host = link.address + ":502";
            s.gpioBoxes = std::vector{def};
            CueEntry pulse;
            pulse.name = "Pulse relay 5";
            pulse.trigger = trigger::OscAddress{"/pulse"};
            pulse.actions = {action::GpioRelay{.device = "Box", .relay = 5, .cmd = "pulse", .ms = 3000}};
            show.entries = {pulse};
            MachineConfig machine;
            machine.ifaceRules = {IfaceRule{.name = "lo"}};
            home.prepare(show, machine);
        }
        Program parlane(home.path);

        // The OSC port and the box come up a moment after start-up: pulse
        // until the box has the relay on.
        const std::string url = "osc.udp://127.0.0.1:" + std::to_string(inPort);
        ASSERT_TRUE(testsupport::waitUntil([&] {
            if (!testsupport::oscsend(url, "/pulse")) return false;
            return testsupport::mbpollCoil(link.address, 502, 5) == 1;
        })) << "relay 5 never went on (oscsend of liblo-tools and mbpoll needed)\n"
            << quitRows(home) << parlane.stderrText();
        if (c.cut) ASSERT_TRUE(link.down());
        EXPECT_TRUE(parlane.terminateCleanly()) << parlane.err();

        if (!c.cut) {
            EXPECT_EQ(testsupport::mbpollCoil(link.address, 502, 5), 0) << quitRows(home);
            continue;
        }
        const auto rows = programtest::monitorLogRows(home.logLines());
        const std::string said =
            "GPIO box 'Box' relay 5 may be left ON \u2014 Parlane could not switch it off before quitting";
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                                [&](const auto& r) { return r.fault() && r.message == said; }),
                  1)
            << quitRows(home);
        EXPECT_FALSE(std::any_of(rows.begin(), rows.end(), [](const auto& r) {
            return r.message.find("will be switched off") != std::string::npos;
        })) << quitRows(home);
    }
}
