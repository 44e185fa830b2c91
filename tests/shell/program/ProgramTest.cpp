// The built program itself, started as the operator starts it, each copy in
// a temporary home of its own.
#include "model/DocStore.h"
#include "model/MachineConfig.h"
#include "platform/UserDefaults.h"
#include "shell/BuildInfo.h"
#include "shell/program/ProgramRun.h"
#include "support/LibloTools.h"
#include "support/TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using programtest::Home;
using programtest::kProgram;
using programtest::Program;

namespace {

std::string upLine(int cues) {
    return "Parlane " + BuildInfo::shortVersion() + " (build " + BuildInfo::buildNumber() + ") up. " +
           std::to_string(cues) + " cue entries. DISABLED.";
}

const std::string kAlreadyRunning = "Parlane is already running";

}  // namespace

TEST(Program, StartsOnTheLastDocumentAndEndsInOrderOnSigterm) {
    Home home;
    {
        auto defaults = home.defaults();
        ParlaneDocument show;
        show.entries.push_back(CueEntry{});
        ASSERT_FALSE(DocStore::save(show, home.path / "Show.parlane"));
        DocStore::setLastURL(home.path / "Show.parlane", defaults);
        MachineConfig machine;
        machine.launchAtLogin = true;
        MachineConfig::setStore(&defaults);
        ASSERT_TRUE(machine.save());
        MachineConfig::setStore(nullptr);
    }
    Program parlane(home.path);
    ASSERT_TRUE(home.logHas(upLine(1))) << parlane.stderrText();

    // Launch at login is on for this machine: the autostart entry names the program.
    std::ifstream entry(home.path / "config" / "autostart" / "parlane.desktop");
    std::string text((std::istreambuf_iterator<char>(entry)), {});
    EXPECT_NE(text.find(fs::canonical(kProgram).string()), std::string::npos) << text;

    EXPECT_TRUE(parlane.terminateCleanly()) << parlane.err();
    auto lines = home.logLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "quitting on SIGTERM");
}

TEST(Program, AnOSCMessageFiresACueOfTheLastDocumentWhoseActionReachesOscdump) {
    const int out = testsupport::freeUdpPort();
    testsupport::Oscdump dump(out);
    ASSERT_TRUE(dump.started()) << "oscdump (liblo-tools) is not installed";

    Home home;
    {
        auto defaults = home.defaults();
        ParlaneDocument show;
        show.settings.startEnabled = true;
        show.settings.oscInEnabled = true;  // on its usual port, 57130
        show.settings.oscDestinations = {
            OSCDestination{.name = "Desk", .host = "127.0.0.1", .port = static_cast<std::uint16_t>(out)}};
        CueEntry cue;
        cue.name = "House to half";
        cue.trigger = trigger::OscAddress{"/go"};
        cue.actions = {action::OscSend{.dest = "Desk", .address = "/cue/go", .args = {OSCArg(std::int32_t{7})}}};
        show.entries = {cue};
        ASSERT_FALSE(DocStore::save(show, home.path / "Show.parlane"));
        DocStore::setLastURL(home.path / "Show.parlane", defaults);
        MachineConfig machine;
        machine.ifaceRules = {IfaceRule{.name = "lo"}};
        MachineConfig::setStore(&defaults);
        ASSERT_TRUE(machine.save());
        MachineConfig::setStore(nullptr);
    }
    Program parlane(home.path);
    ASSERT_TRUE(home.logHasPart(" cue entries. ENABLED.")) << parlane.stderrText();

    // The port is opened a moment after start-up: send until the cue's
    // message has reached the desk.
    std::optional<std::string> line;
    for (int i = 0; i < 100 && !line; ++i) {
        ASSERT_TRUE(testsupport::oscsend("osc.udp://127.0.0.1:57130", "/go"));
        line = dump.line(100ms);
    }
    ASSERT_TRUE(line) << parlane.stderrText();
    EXPECT_TRUE(line->ends_with(" /cue/go i 7")) << *line;
    EXPECT_TRUE(home.logHasPart("osc-in \u2014 /go  [\u25B6 House to half]"));
    EXPECT_TRUE(parlane.terminateCleanly()) << parlane.err();
}

TEST(Program, ASecondCopyIsRefusedAndTheFirstGoesOn) {
    Home home;
    Program first(home.path);
    ASSERT_TRUE(home.logHas(upLine(0))) << first.stderrText();

    Program second(home.path);
    EXPECT_TRUE(second.stderrHas(
        kAlreadyRunning +
        "\nAnother copy of Parlane is open on this machine. Two at once share the same OSC port and MIDI ports, and a "
        "single console press can fire every cue twice. This copy will quit; the one already running has been brought "
        "to the front.\n"))
        << second.err();
    // Its alert is up; the operator's answer and a SIGTERM take the same way out.
    EXPECT_TRUE(second.terminateCleanly()) << second.err();

    auto lines = home.logLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), upLine(0)), 1);
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(first.terminateCleanly()) << first.err();
}

TEST(Program, ALockHeldByAnotherProgramIsNotTaken) {
    // Another program on the lock's port, with every option that would let a
    // careless second socket share it.
    int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    int one = 1;
    ::setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::setsockopt(holder, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(55057);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);

    Home home;
    Program parlane(home.path);
    EXPECT_TRUE(parlane.stderrHas(kAlreadyRunning +
                                  "\nAnother copy of Parlane holds the instance lock. Two copies would translate every "
                                  "cue twice — quit the other copy first.\n"))
        << parlane.err();
    EXPECT_TRUE(parlane.terminateCleanly()) << parlane.err();
    EXPECT_TRUE(home.logLines().empty());  // it quit before its log was opened

    // Everything sent to the port still reaches its owner.
    int out = ::socket(AF_INET, SOCK_DGRAM, 0);
    ::sendto(out, "x", 1, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::close(out);
    timeval tv{2, 0};
    ::setsockopt(holder, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buf[4];
    EXPECT_EQ(::recv(holder, buf, sizeof buf, 0), 1);
    ::close(holder);
}
