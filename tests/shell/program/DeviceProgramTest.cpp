// The built program with one device of each kind in its last show, each
// aimed at a fake of tests/peers (and a pymodbus server) on 127.0.0.1 inside
// the test's own network namespace: every device in force gets exactly one
// connection, and the ones that are not (suspended, a second definition of
// a taken name, a second console at one address) get none.
#include "model/DocStore.h"
#include "model/MachineConfig.h"
#include "platform/UserDefaults.h"
#include "shell/program/ProgramRun.h"
#include "support/NetnsThread.h"
#include "support/TcpFake.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace std::chrono_literals;
using programtest::Home;
using programtest::Program;
using testsupport::TcpFake;

namespace {

std::string deviceProgramAt(const TcpFake& fake) { return "127.0.0.1:" + std::to_string(fake.port()); }

int deviceProgramRequests(const TcpFake& fake) {
    const auto lines = fake.lines();
    return int(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("req ", 0) == 0; }));
}

template <class Def>
Def deviceProgramDef(std::string name, std::string host) {
    Def d;
    d.name = std::move(name);
    d.host = std::move(host);
    return d;
}

}  // namespace

TEST(DeviceProgram, EachDeviceInForceGetsOneConnectionAndTheOthersNone) {
    NetnsHere ns;  // the show's beacon multicasts and the fakes stay in here
    REQUIRE_NETNS(ns);
    TcpFake hub({.script = "videohub_fake.py"});
    TcpFake suspendedHub({.script = "videohub_fake.py"});
    TcpFake secondHub({.script = "videohub_fake.py"});
    TcpFake deck({.script = "hyperdeck_fake.py"});
    TcpFake galaxy({.script = "galaxy_fake.py"});
    TcpFake ptz({.script = "ptz_fake.py"});
    TcpFake eos({.script = "eos_fake.py"});
    TcpFake helo({.script = "helo_fake.py"});
    TcpFake camera({.script = "camera_fake.py"});
    TcpFake modbus({.script = "modbus_server.py", .args = {"--control", "--inputs", "00000000"}});
    for (const TcpFake* f : {&hub, &suspendedHub, &secondHub, &deck, &galaxy, &ptz, &eos, &helo, &camera, &modbus})
        ASSERT_TRUE(f->ok()) << f->error();

    Home home;
    {
        ParlaneDocument show;
        auto& s = show.settings;
        auto suspended = deviceProgramDef<VideohubDef>("Spare", deviceProgramAt(suspendedHub));
        suspended.suspended = true;
        s.videohubs = std::vector{deviceProgramDef<VideohubDef>("Hub", deviceProgramAt(hub)), suspended,
                                  deviceProgramDef<VideohubDef>("Hub", deviceProgramAt(secondHub))};
        s.hyperdecks = std::vector{deviceProgramDef<HyperDeckDef>("Deck", deviceProgramAt(deck))};
        auto gal = deviceProgramDef<GalaxyDevice>("Galaxy", "127.0.0.1");
        gal.port = static_cast<std::uint16_t>(galaxy.port());
        s.galaxies = std::vector{gal};
        s.ptzCameras = std::vector{deviceProgramDef<PTZDef>("PTZ", deviceProgramAt(ptz))};
        s.eosConsoles = std::vector{deviceProgramDef<EosDef>("A", deviceProgramAt(eos)),
                                    deviceProgramDef<EosDef>("B", "127.0.0.1:0" + std::to_string(eos.port()))};
        s.helos = std::vector{deviceProgramDef<HeloDef>("HELO", deviceProgramAt(helo))};
        s.cameras = std::vector{deviceProgramDef<CameraDef>("Camera", deviceProgramAt(camera))};
        GPIOBoxDef box;
        box.name = "Box";
        box.host = deviceProgramAt(modbus);
        s.gpioBoxes = std::vector{box};
        MachineConfig machine;
        machine.ifaceRules = {IfaceRule{.name = "lo"}};
        home.prepare(show, machine);
    }
    Program parlane(home.path);
    const std::string duplicate =
        "Eos console 'B' has the same address as 'A' \u2014 Parlane connects once, or every cue would fire twice";
    ASSERT_TRUE(home.logHasPart(duplicate)) << parlane.stderrText();

    for (TcpFake* f : {&hub, &deck, &galaxy, &ptz, &eos})
        EXPECT_TRUE(f->waitFor([f] { return f->accepted() >= 1; }, 20s)) << f->error();
    EXPECT_TRUE(helo.waitFor([&] { return deviceProgramRequests(helo) >= 1; }, 20s));
    EXPECT_TRUE(camera.waitFor([&] { return deviceProgramRequests(camera) >= 1; }, 20s));
    EXPECT_TRUE(home.logHasPart("Box: connected")) << parlane.stderrText();

    // Everything in force is up by now; the program made each connection at
    // launch, so what was not made by now is not made at all.
    for (const TcpFake* f : {&hub, &deck, &galaxy, &ptz, &eos}) {
        EXPECT_EQ(f->accepted(), 1);
        EXPECT_EQ(f->closed(), 0);
    }
    EXPECT_EQ(suspendedHub.accepted(), 0);
    EXPECT_EQ(secondHub.accepted(), 0);
    const auto lines = home.logLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find(duplicate) != std::string::npos; }),
              1);
    EXPECT_TRUE(parlane.terminateCleanly()) << parlane.err();
}
