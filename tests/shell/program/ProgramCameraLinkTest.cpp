// A camera link in the built program: a desk's sACN level on Stage ch 7
// drives the gain of "Cam A", the camera fake of tests/peers, while the show
// is ENABLED; DISABLED by remote OSC, nothing reaches the camera and the DMX
// rows carry no camera part. The program, the desk and the camera share the
// lo of the test's own network namespace.
#include "model/MachineConfig.h"
#include "shell/program/ProgramRun.h"
#include "support/LibloTools.h"
#include "support/NetnsThread.h"
#include "support/SacnDesk.h"
#include "support/TcpFake.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using programtest::Home;
using programtest::Program;
using testsupport::TcpFake;

namespace {

// The bodies of the gain writes the camera fake took, in order.
std::vector<nlohmann::json> programGainBodies(const TcpFake& fake) {
    std::vector<nlohmann::json> out;
    for (const auto& line : fake.lines()) {
        if (line.rfind("req ", 0) != 0) continue;
        std::istringstream in(line.substr(4));
        std::string conn, method, path, at;
        in >> conn >> method >> path >> at;
        if (method != "PUT" || path != "video/gain") continue;
        std::string rest;
        std::getline(in, rest);
        const auto quoted = nlohmann::json::parse(rest, nullptr, false);
        if (quoted.is_string()) out.push_back(nlohmann::json::parse(quoted.get<std::string>(), nullptr, false));
    }
    return out;
}

// Whether the bodies hold the gains in this order (others may come between:
// the camera is sent the current state when it connects).
bool programGainsInOrder(const std::vector<nlohmann::json>& bodies, const std::vector<int>& gains) {
    std::size_t next = 0;
    for (const auto& b : bodies)
        if (next < gains.size() && b == nlohmann::json({{"gain", gains[next]}})) ++next;
    return next == gains.size();
}

std::string programLogText(const Home& home) {
    std::string text;
    for (const auto& l : home.logLines()) text += l + "\n";
    return text;
}

}  // namespace

TEST(ProgramCameraLink, ADesksLevelDrivesTheCameraWhileEnabledAndNothingWhileDisabled) {
    NetnsHere ns;
    REQUIRE_NETNS(ns);
    TcpFake camera({.script = "camera_fake.py"});
    ASSERT_TRUE(camera.ok()) << camera.error();

    Home home;
    {
        ParlaneDocument show;
        auto& s = show.settings;
        s.startEnabled = true;
        s.oscInEnabled = true;  // for the remote disable and enable
        s.debounceMs = 0;
        s.dmxAliases = {DMXAlias{.name = "Stage", .net = "sacn", .universe = 1}};
        CameraDef cam;
        cam.name = "Cam A";
        cam.host = "127.0.0.1:" + std::to_string(camera.port());
        s.cameras = std::vector{cam};
        CameraLink link;
        link.camera = "Cam A";
        link.param = "gain";
        link.slot = "Stage";
        link.channel = 7;
        s.cameraLinks = std::vector{link};
        MachineConfig machine;
        machine.ifaceRules = {IfaceRule{.name = "lo"}};
        home.prepare(show, machine);
    }
    Program parlane(home.path);
    ASSERT_TRUE(home.logHasPart(" cue entries. ENABLED.")) << parlane.stderrText();

    testsupport::SacnDesk desk(1);
    ASSERT_TRUE(desk.started()) << "python3 is not installed";
    ASSERT_TRUE(desk.say("unicast 127.0.0.1"));
    ASSERT_TRUE(desk.say("level 7 255"));
    ASSERT_TRUE(desk.say("start"));
    ASSERT_TRUE(camera.waitFor([&] { return programGainsInOrder(programGainBodies(camera), {36}); }, 20s))
        << programLogText(home) << parlane.stderrText();

    // The first change of the channel: its row is written at once, with
    // what went to the camera. (Changes closer than the monitor's fold
    // window are folded into one later row, which tells only the level.)
    ASSERT_TRUE(desk.say("level 7 0"));
    ASSERT_TRUE(camera.waitFor([&] { return programGainsInOrder(programGainBodies(camera), {36, -12}); }, testsupport::patience));
    EXPECT_TRUE(home.logHasPart("Stage \u00B7 u1 ch7 = 0% (0)  [\u25B6 Cam A Gain -12 dB]")) << programLogText(home);
    ASSERT_TRUE(desk.say("level 7 128"));
    ASSERT_TRUE(camera.waitFor([&] { return programGainsInOrder(programGainBodies(camera), {36, -12, 0}); }, testsupport::patience));

    // DISABLED: the desk moves, the rows say so, the camera hears nothing.
    ASSERT_TRUE(testsupport::oscsend("osc.udp://127.0.0.1:57130", "/parlane/disable"));
    ASSERT_TRUE(home.logHasPart("DISABLED \u2014 listening and logging continue"));
    const auto before = programGainBodies(camera).size();
    ASSERT_TRUE(desk.say("level 7 255"));
    ASSERT_TRUE(home.logHasPart("Stage \u00B7 u1 ch7 = 100% (255)")) << programLogText(home);
    ASSERT_TRUE(desk.say("level 7 0"));
    ASSERT_TRUE(home.logHasPart("Stage \u00B7 u1 ch7 = 0% (0)")) << programLogText(home);
    // Enabled again, the current level is sent: the first body since the
    // disable is that one, so nothing went while DISABLED.
    ASSERT_TRUE(testsupport::oscsend("osc.udp://127.0.0.1:57130", "/parlane/enable"));
    ASSERT_TRUE(camera.waitFor([&] { return programGainBodies(camera).size() > before; }, testsupport::patience));
    EXPECT_EQ(programGainBodies(camera)[before], nlohmann::json({{"gain", -12}}));
    const auto lines = home.logLines();
    const auto disabledAt = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("DISABLED \u2014 listening and logging continue") != std::string::npos;
    });
    ASSERT_NE(disabledAt, lines.end());
    long rowsWhileDisabled = 0;
    for (auto l = disabledAt; l != lines.end(); ++l) {
        if (l->find("ENABLED") != std::string::npos && l->find("DISABLED") == std::string::npos) break;
        if (l->find("Stage \u00B7 u1 ch7") == std::string::npos) continue;
        ++rowsWhileDisabled;
        EXPECT_EQ(l->find("\u25B6"), std::string::npos) << *l;
    }
    EXPECT_GE(rowsWhileDisabled, 1);
    EXPECT_TRUE(parlane.terminateCleanly()) << parlane.err();
}
