// The built program itself, started as the operator starts it, each copy in
// a temporary home of its own.
#include "model/DocStore.h"
#include "model/MachineConfig.h"
#include "net/OSCEncode.h"
#include "platform/UserDefaults.h"
#include "shell/BuildInfo.h"
#include "shell/program/OscProber.h"
#include "shell/program/ProgramRun.h"
#include "support/LibloTools.h"
#include "support/NetnsThread.h"
#include "support/TestSupport.h"
#include "support/XServer.h"

#include <QMargins>
#include <QProcess>
#include <QRect>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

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
// The title of the main window of a show without a file.
const std::string kUnsavedTitle = "Parlane \u2014 unsaved";

}  // namespace

TEST(Program, StartsOnTheLastDocumentAndEndsInOrderOnSigterm) {
    NetnsHere ns;  // a new show's beacon multicasts: keep it off this machine's networks
    REQUIRE_NETNS(ns);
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
    NetnsHere ns;  // a new show's beacon multicasts: keep it off this machine's networks
    REQUIRE_NETNS(ns);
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

namespace {

// Reads the session log of the one launch in `home` as it is written, with
// no pause between reads, and answers at once when a line holding `part`
// is there; false when none came within the patience.
bool sawLogLineAsWritten(const Home& home, const std::string& part) {
    const auto dir = home.path / "state" / "Parlane" / "logs";
    const auto until = std::chrono::steady_clock::now() + testsupport::patience;
    std::optional<fs::path> file;
    std::string text;
    std::uintmax_t read = 0;
    while (std::chrono::steady_clock::now() < until) {
        std::error_code ec;
        if (!file)
            for (const auto& f : fs::directory_iterator(dir, ec))
                if (f.path().extension() == ".log") file = f.path();
        if (file && fs::file_size(*file, ec) > read && !ec) {
            std::ifstream in(*file, std::ios::binary);
            in.seekg(static_cast<std::streamoff>(read));
            const std::string more((std::istreambuf_iterator<char>(in)), {});
            read += more.size();
            text += more;
            if (text.find(part) != std::string::npos) return true;
        }
        std::this_thread::yield();
    }
    return false;
}

}  // namespace

// The "up" line tells whoever reads the log that the program hears its
// cues: one sent over OSC the moment the line is written fires.
TEST(Program, ACueSentTheMomentTheUpLineIsWrittenFires) {
    NetnsHere ns;  // a new show's beacon multicasts: keep it off this machine's networks
    REQUIRE_NETNS(ns);
    const int out = testsupport::freeUdpPort();
    testsupport::Oscdump dump(out);
    ASSERT_TRUE(dump.started()) << "oscdump (liblo-tools) is not installed";
    Home home;
    ParlaneDocument show;
    programtest::makeProbeable(show, 57130, out);
    MachineConfig machine;
    machine.ifaceRules = {IfaceRule{.name = "lo"}};
    home.prepare(show, machine);

    // The cue's datagram and a socket to send it from, made beforehand: once
    // the line is seen, nothing but the send is left.
    const auto probe = OSCEncode::message("/probe", {});
    ASSERT_TRUE(probe);
    const int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sender, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(57130);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    Program parlane(home.path);
    ASSERT_TRUE(sawLogLineAsWritten(home, ") up. 1 cue entries. ENABLED.")) << parlane.stderrText();
    const auto sent = ::sendto(sender, probe->data(), probe->size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::close(sender);
    ASSERT_EQ(sent, static_cast<ssize_t>(probe->size()));

    // Heard, matched, and its action sent: the one probe, not a later one.
    const auto line = dump.line(testsupport::patience);
    ASSERT_TRUE(line) << "the cue sent at the up line was lost\n" << parlane.stderrText();
    EXPECT_NE(line->find("/probe/out"), std::string::npos) << *line;
    EXPECT_TRUE(home.logHasPart("osc-in \u2014 /probe  [\u25B6 Probe]"));
    // The log said the input listens before it said "up".
    const auto lines = home.logLines();
    const auto listening = std::find_if(lines.begin(), lines.end(),
                                        [](const std::string& l) { return l.starts_with("OSC-in listening on udp/57130"); });
    const auto up = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.ends_with(") up. 1 cue entries. ENABLED."); });
    EXPECT_LT(listening, up);
    EXPECT_TRUE(parlane.terminateCleanly()) << parlane.err();
}

// Started again while it runs, as from the desktop's application list: the
// new launch asks the running copy through its socket to come forward, says
// so on its terminal and quits by itself; the running copy goes on and says
// so in its Monitor (and so its log).
TEST(Program, ASecondLaunchBringsTheFirstForwardAndQuits) {
    NetnsHere ns;  // a new show's beacon multicasts: keep it off this machine's networks
    REQUIRE_NETNS(ns);
    Home home;
    Program first(home.path);
    ASSERT_TRUE(home.logHas(upLine(0))) << first.stderrText();

    Program second(home.path);
    EXPECT_TRUE(second.stderrHas(
        kAlreadyRunning +
        "\nIts window has been brought forward; this launch quits, so that no cue is translated twice.\n"))
        << second.err();
    EXPECT_TRUE(second.quitsByItself()) << second.err();
    EXPECT_TRUE(home.logHasPart(
        "system \u2014 \u2014 Parlane was started again \u2014 this window was brought forward; the new launch quit"))
        << first.stderrText();

    auto lines = home.logLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), upLine(0)), 1);
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(first.terminateCleanly()) << first.err();
}

TEST(Program, ALockHeldByAnotherProgramIsNotTaken) {
    NetnsHere ns;  // a new show's beacon multicasts: keep it off this machine's networks
    REQUIRE_NETNS(ns);
    // Another program on the lock's port, with every option that would let a
    // careless second socket share it.
    // Close-on-exec: a copy of it in the program would hold the port too.
    int holder = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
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
    EXPECT_TRUE(parlane.quitsByItself()) << parlane.err();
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

namespace {

// An X server of the test's own (on a display number no other server holds,
// see XServer), and the program started on it; trayer as the desktop's
// tray, or openbox as its window manager, when asked for. Each ends as a
// desktop ends it, the server last.
class XDisplay {
public:
    explicit XDisplay(bool withTray, bool withWindowManager = false, const QString& screen = "1280x1024x24")
        : server_(screen) {
        if (!server_.up()) {
            why_ = server_.why();
            return;
        }
        name_ = server_.display();
        if (withTray) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("DISPLAY", QString::fromStdString(name_));
            trayer_.setProcessEnvironment(env);
            trayer_.start("trayer", {"--edge", "top", "--widthtype", "request", "--height", "24"});
            if (!trayer_.waitForStarted(int(testsupport::patience.count()))) {
                why_ = "trayer did not start: " + trayer_.errorString().toStdString();
                name_.clear();
            }
            // The tray is there once its panel is.
            else if (!testsupport::waitUntil([&] { return !windows("(\"panel\" \"trayer\")").empty(); })) {
                why_ = "trayer showed no panel: " + trayer_.readAllStandardError().toStdString();
                name_.clear();
            }
        }
        if (withWindowManager && !name_.empty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("DISPLAY", QString::fromStdString(name_));
            wm_.setProcessEnvironment(env);
            wm_.start("openbox", {"--sm-disable"});
            // It manages the screen once it names itself on the root window.
            if (!wm_.waitForStarted(int(testsupport::patience.count()))) {
                why_ = "openbox did not start: " + wm_.errorString().toStdString();
                name_.clear();
            } else if (!testsupport::waitUntil([&] { return output("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).find(
                                                                 "window id") != std::string::npos; })) {
                why_ = "openbox never named itself on the root window (" +
                       std::string(wm_.state() == QProcess::NotRunning ? "it ended" : "still running") +
                       "): " + wm_.readAllStandardError().toStdString();
                name_.clear();
            }
        }
    }
    ~XDisplay() {
        for (QProcess* p : {&wm_, &trayer_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(int(testsupport::patience.count()))) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
    bool up() const { return !name_.empty(); }
    // Why the display is not up, when it is not.
    const std::string& why() const { return why_; }

    // What the program needs to run on this display, as the operator's
    // session has it but without a session bus.
    QProcessEnvironment environment() const {
        QProcessEnvironment env;
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", QString::fromStdString(name_));
        std::string lsan = qEnvironmentVariable("LSAN_OPTIONS").toStdString();
        lsan += std::string(lsan.empty() ? "" : ":") + "suppressions=" + PARLANE_PEERS + "/../support/xcb.lsan.supp";
        env.insert("LSAN_OPTIONS", QString::fromStdString(lsan));
        return env;
    }

    // The lines of the window tree that hold `part`.
    std::vector<std::string> windows(const std::string& part) const { return linesOf({"-root", "-tree"}, part); }
    // Whether the window with this id is mapped on screen.
    bool viewable(const std::string& id) const {
        return !linesOf({"-id", QString::fromStdString(id)}, "IsViewable").empty();
    }
    // The ids of the program's top-level windows titled `title` that are on
    // screen.
    std::vector<std::string> mappedTitled(const std::string& title) const {
        std::vector<std::string> out;
        // Top-level windows are the least indented in the tree; the tray
        // icon, in trayer's panel, is deeper.
        std::size_t top = std::string::npos;
        for (const auto& line : windows(" 0x")) {
            const auto at = line.find_first_not_of(' ');
            if (line.compare(at, 2, "0x") == 0) top = std::min(top, at);
        }
        for (const auto& line : windows("\"" + title + "\": (\"parlane\"")) {
            if (line.find_first_not_of(' ') != top) continue;
            auto id = line.substr(line.find_first_not_of(' '));
            id = id.substr(0, id.find(' '));
            if (viewable(id)) out.push_back(id);
        }
        return out;
    }
    // The program's icon sits in trayer's panel: the tree shows it indented
    // under the panel.
    bool iconDocked() const {
        auto lines = linesOf({"-root", "-tree"}, "");
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i].find("(\"panel\" \"trayer\")") == std::string::npos) continue;
            const auto depth = lines[i].find_first_not_of(' ');
            for (std::size_t j = i + 1; j < lines.size() && lines[j].find_first_not_of(' ') > depth; ++j)
                if (lines[j].find("(\"parlane\"") != std::string::npos) return true;
        }
        return false;
    }

    // The program's window titled `title` that the window manager manages
    // (it has a WM_STATE), as xdotool names windows; empty when none.
    std::string managedTitled(const std::string& title) const {
        std::istringstream ids(output("xdotool", {"search", "--classname", "parlane"}));
        for (std::string id; std::getline(ids, id);) {
            if (id.empty()) continue;
            const std::string props = output("xprop", {"-id", QString::fromStdString(id), "WM_STATE", "_NET_WM_NAME"});
            if (props.find("window state:") != std::string::npos &&
                props.find("_NET_WM_NAME(UTF8_STRING) = \"" + title + "\"") != std::string::npos)
                return id;
        }
        return {};
    }
    // The window's state as the window manager sets it: "Normal", "Iconic".
    std::string wmState(const std::string& id) const {
        const std::string out = output("xprop", {"-id", QString::fromStdString(id), "WM_STATE"});
        const auto at = out.find("window state: ");
        if (at == std::string::npos) return {};
        const auto from = at + std::string("window state: ").size();
        return out.substr(from, out.find('\n', from) - from);
    }
    // The window's frame on the screen, in the screen's pixels: its own
    // place and size with the borders and title bar the window manager says
    // it draws around it; nothing until it says.
    std::optional<QRect> frameOf(const std::string& id) const {
        const QString window = QString::fromStdString(id);
        const std::string extents = output("xprop", {"-id", window, "_NET_FRAME_EXTENTS"});
        int left = 0, right = 0, top = 0, bottom = 0;
        const auto eq = extents.find(" = ");
        if (eq == std::string::npos ||
            std::sscanf(extents.c_str() + eq, " = %d, %d, %d, %d", &left, &right, &top, &bottom) != 4)
            return std::nullopt;
        std::map<std::string, int> place;
        for (const char* key : {"Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:"})
            for (const auto& line : linesOf({"-id", window}, key))
                place[key] = std::atoi(line.substr(line.find(key) + std::strlen(key)).c_str());
        if (place.size() != 4) return std::nullopt;
        return QRect(place["Absolute upper-left X:"], place["Absolute upper-left Y:"], place["Width:"],
                     place["Height:"])
            .marginsAdded(QMargins(left, top, right, bottom));
    }
    // Runs an X client on this display; whether it ended well.
    bool run(const QString& program, const QStringList& args) const {
        QProcess p;
        p.setProcessEnvironment(displayEnvironment());
        p.start(program, args);
        return p.waitForFinished(int(testsupport::patience.count())) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }

private:
    QProcessEnvironment displayEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromStdString(name_));
        return env;
    }
    std::string output(const QString& program, const QStringList& args) const {
        QProcess p;
        p.setProcessEnvironment(displayEnvironment());
        p.start(program, args);
        p.waitForFinished(int(testsupport::patience.count()));
        return p.readAllStandardOutput().toStdString();
    }
    std::vector<std::string> linesOf(const QStringList& args, const std::string& part) const {
        std::vector<std::string> out;
        std::istringstream in(output("xwininfo", args));
        for (std::string line; std::getline(in, line);)
            if (line.find(part) != std::string::npos) out.push_back(line);
        return out;
    }

    testsupport::XServer server_;
    QProcess trayer_;
    QProcess wm_;
    std::string why_;
    std::string name_;
};

void startInTheTray(const Home& home) {
    auto defaults = home.defaults();
    MachineConfig machine;
    machine.startInMenuBar = true;
    MachineConfig::setStore(&defaults);
    ASSERT_TRUE(machine.save());
    MachineConfig::setStore(nullptr);
}

}  // namespace

TEST(ProgramOnX, StartedInTheTrayItDocksTheIconAndLeavesTheWindowUnmapped) {
    NetnsHere ns;  // a new show's beacon multicasts: keep it off this machine's networks
    REQUIRE_NETNS(ns);
    XDisplay x(true);
    ASSERT_TRUE(x.up()) << "Xvfb and trayer (x11-utils for xwininfo) are needed: " << x.why();
    Home home;
    startInTheTray(home);
    Program parlane(home.path, x.environment());
    ASSERT_TRUE(home.logHas(upLine(0))) << parlane.stderrText();
    EXPECT_TRUE(testsupport::waitUntil([&] { return x.iconDocked(); })) << parlane.stderrText();
    EXPECT_TRUE(x.mappedTitled(kUnsavedTitle).empty());
    for (const auto& l : home.logLines()) EXPECT_EQ(l.find("no tray on this desktop"), std::string::npos) << l;
    EXPECT_TRUE(parlane.terminateCleanly()) << parlane.err();
}

TEST(ProgramOnX, StartedInTheTrayWithoutATrayItMapsItsWindow) {
    NetnsHere ns;  // a new show's beacon multicasts: keep it off this machine's networks
    REQUIRE_NETNS(ns);
    XDisplay x(false);
    ASSERT_TRUE(x.up()) << "Xvfb (x11-utils for xwininfo) is needed: " << x.why();
    Home home;
    startInTheTray(home);
    Program parlane(home.path, x.environment());
    ASSERT_TRUE(home.logHas(upLine(0))) << parlane.stderrText();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !x.mappedTitled(kUnsavedTitle).empty(); }))
        << parlane.stderrText();
    EXPECT_TRUE(
        home.logHasPart("no tray on this desktop — the window stays open; closing it hides it, and starting "
                        "Parlane again brings it back"));
    EXPECT_TRUE(parlane.terminateCleanly()) << parlane.err();
}

// The operator minimized the window and starts the program again from the
// desktop to get it back: the window manager shows it again, and both
// copies say it was brought forward.
TEST(ProgramOnX, ASecondLaunchBringsAMinimizedWindowBack) {
    NetnsHere ns;  // a new show's beacon multicasts: keep it off this machine's networks
    REQUIRE_NETNS(ns);
    XDisplay x(false, true);
    ASSERT_TRUE(x.up()) << "Xvfb, openbox, xdotool and x11-utils (xprop) are needed: " << x.why();
    Home home;
    Program first(home.path, x.environment());
    ASSERT_TRUE(home.logHas(upLine(0))) << first.stderrText();
    std::string id;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        id = x.managedTitled(kUnsavedTitle);
        return !id.empty() && x.wmState(id) == "Normal";
    })) << first.stderrText();
    ASSERT_TRUE(x.run("xdotool", {"windowminimize", QString::fromStdString(id)}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return x.wmState(id) == "Iconic"; }));

    Program second(home.path, x.environment());
    EXPECT_TRUE(second.stderrHas(
        kAlreadyRunning +
        "\nIts window has been brought forward; this launch quits, so that no cue is translated twice.\n"))
        << second.err();
    EXPECT_TRUE(second.quitsByItself()) << second.err();
    EXPECT_TRUE(testsupport::waitUntil([&] { return x.wmState(id) == "Normal"; })) << x.wmState(id);
    EXPECT_TRUE(home.logHasPart(
        "system \u2014 \u2014 Parlane was started again \u2014 this window was brought forward; the new launch quit"))
        << first.stderrText();
    EXPECT_TRUE(first.terminateCleanly()) << first.err();
}

// With Qt's own scale at 2 on a 1920 × 1080 screen the first window wants
// more than the screen's 960 × 540 points: it opens with its whole frame on
// the screen, the title bar and its buttons in reach, from the start.
TEST(ProgramOnX, UnderQtsScaleFactorTheFirstWindowOpensWithItsFrameOnTheScreen) {
    NetnsHere ns;  // a new show's beacon multicasts: keep it off this machine's networks
    REQUIRE_NETNS(ns);
    XDisplay x(false, true, "1920x1080x24");
    ASSERT_TRUE(x.up()) << "Xvfb, openbox, xdotool and x11-utils (xprop, xwininfo) are needed: " << x.why();
    Home home;
    QProcessEnvironment env = x.environment();
    env.insert("QT_SCALE_FACTOR", "2");
    Program parlane(home.path, env);
    ASSERT_TRUE(home.logHas(upLine(0))) << parlane.stderrText();
    std::string id;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        id = x.managedTitled(kUnsavedTitle);
        return !id.empty() && x.wmState(id) == "Normal" && x.frameOf(id);
    })) << parlane.stderrText();
    const QRect screen(0, 0, 1920, 1080);
    std::optional<QRect> frame;
    EXPECT_TRUE(testsupport::waitUntil([&] {
        frame = x.frameOf(id);
        return frame && screen.contains(*frame);
    })) << "frame " << (frame ? std::to_string(frame->x()) + "," + std::to_string(frame->y()) + " " +
                                    std::to_string(frame->width()) + "×" + std::to_string(frame->height())
                              : std::string("unknown"));
    EXPECT_TRUE(parlane.terminateCleanly()) << parlane.err();
}
