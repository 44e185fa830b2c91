// DMX in the built program: a desk's sACN fires and ends a cue whose actions
// reach oscdump, switching the show ENABLED fires what already holds, and a
// cue's DMX step makes the program an sACN source that ends its stream when
// disabled and when it quits. Each test runs the program and its peers in a
// network namespace of its own: everything stays on that lo, and no other
// test's socket on the sACN port can take the desk's datagrams.
#include "dmx/UdpListener.h"
#include "shell/program/ProgramRun.h"
#include "support/LibloTools.h"
#include "support/NetnsThread.h"
#include "support/SacnDesk.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using programtest::Home;
using programtest::Program;

namespace {

const std::string kOscIn = "osc.udp://127.0.0.1:57130";  // the show's OSC-in, on its usual port

// The address of one oscdump line ("<time tag> <address> <types> <args>").
std::string addressOf(const std::string& line) {
    const auto from = line.find(' ') + 1;
    return line.substr(from, line.find(' ', from) - from);
}

// The session log, for a failing test's message.
std::string logText(const Home& home) {
    std::string text;
    for (const auto& l : home.logLines()) text += l + "\n";
    return text;
}

// How many session log lines hold `part`.
long linesWith(const Home& home, const std::string& part) {
    const auto lines = home.logLines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// One E1.31 data packet as it lies on the wire (offsets of the standard).
struct SacnData {
    std::string sourceName;
    int priority = 0;
    int options = 0;
    int universe = 0;
    std::vector<std::uint8_t> dmx;  // slot 1 first

    bool terminated() const { return (options & 0x40) != 0; }

    static std::optional<SacnData> read(const std::vector<std::uint8_t>& b) {
        auto u32 = [&](std::size_t at) {
            return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
                   b[at + 3];
        };
        if (b.size() < 126 || u32(18) != 4 || u32(40) != 2 || b[117] != 0x02) return std::nullopt;
        SacnData d;
        const auto* name = reinterpret_cast<const char*>(&b[44]);
        d.sourceName = std::string(name, strnlen(name, 64));
        d.priority = b[108];
        d.options = b[112];
        d.universe = (b[113] << 8) | b[114];
        d.dmx.assign(b.begin() + 126, b.end());
        return d;
    }
};

// What reaches a listener of one sACN universe's group on lo.
struct SacnWatch {
    explicit SacnWatch(int universe) : universe(universe) {
        const int off = 0;  // only the group joined here, not every group some socket joined
        ::setsockopt(socket.fd, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off);
        joined = socket.join("239.255.0." + std::to_string(universe), "lo");
    }
    // The next data packet of the universe within the time.
    std::optional<SacnData> next(std::chrono::milliseconds within) {
        const auto end = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < end) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            const auto d = socket.next(std::max(left, 1ms));
            if (!d) continue;
            if (auto p = SacnData::read(d->bytes); p && p->universe == universe) return p;
        }
        return std::nullopt;
    }
    int universe;
    UdpListener socket{5568};
    bool joined = false;
};

// The show both tests run: "Stage wash" enters at channel 5 of the desk's
// universe 1 from 100 up, sending /wash/on to oscdump, and /wash/off as it
// leaves.
void washShow(ParlaneDocument& show, int port) {
    show.settings.oscDestinations = {
        OSCDestination{.name = "Desk", .host = "127.0.0.1", .port = static_cast<std::uint16_t>(port)}};
    show.settings.dmxAliases = {DMXAlias{.name = "desk", .net = "sacn", .universe = 1}};
    CueEntry cue;
    cue.name = "Stage wash";
    cue.trigger = trigger::DmxLevel{.slot = "desk", .channel = 5, .lo = 100, .hi = 255};
    cue.actions = {action::OscSend{.dest = "Desk", .address = "/wash/on", .args = {}}};
    cue.exitActions = {action::OscSend{.dest = "Desk", .address = "/wash/off", .args = {}}};
    show.entries = {cue};
}

}  // namespace

TEST(ProgramDMX, ADesksSACNFiresAndEndsACueAndEnablingFiresWhatAlreadyHolds) {
    NetnsHere ns;  // the program, the desk and oscdump share its lo and nothing else
    REQUIRE_NETNS(ns);
    const int port = testsupport::freeUdpPort();
    testsupport::Oscdump dump(port);
    ASSERT_TRUE(dump.started()) << "oscdump (liblo-tools) is not installed";

    Home home;
    ParlaneDocument show;
    show.settings.startEnabled = true;
    show.settings.oscInEnabled = true;  // for the remote disable and enable
    show.settings.debounceMs = 0;
    washShow(show, port);
    MachineConfig machine;
    machine.ifaceRules = {IfaceRule{.name = "lo"}};  // hears OSC and sACN on lo; "desk" is pinned nowhere
    home.prepare(show, machine);

    Program parlane(home.path);
    ASSERT_TRUE(home.logHasPart(" cue entries. ENABLED.")) << parlane.stderrText();

    testsupport::SacnDesk desk(1);
    ASSERT_TRUE(desk.started()) << "python3 is not installed";
    ASSERT_TRUE(desk.say("unicast 127.0.0.1"));
    ASSERT_TRUE(desk.say("level 5 0"));
    ASSERT_TRUE(desk.say("start"));

    // The first frame: the cue is outside its range and has exit actions.
    auto line = dump.line(10s);
    ASSERT_TRUE(line) << logText(home) << parlane.stderrText();
    EXPECT_EQ(addressOf(*line), "/wash/off") << *line;
    EXPECT_TRUE(home.logHas(
        "system \u2014 \u2014 applied current DMX state (first frame of desk): Stage wash \u25B6 WHEN UNMET"));

    // Into the range and out again, first unicast, then multicast out of lo.
    ASSERT_TRUE(desk.say("level 5 200"));
    line = dump.line(5s);
    ASSERT_TRUE(line);
    EXPECT_EQ(addressOf(*line), "/wash/on") << *line;
    EXPECT_TRUE(home.logHasPart("SACN   sACN \u2014 desk \u00B7 u1 ch5 = 78% (200)  [\u25B6 Stage wash"));

    ASSERT_TRUE(desk.say("multicast"));
    ASSERT_TRUE(desk.say("level 5 0"));
    line = dump.line(5s);
    ASSERT_TRUE(line);
    EXPECT_EQ(addressOf(*line), "/wash/off") << *line;
    EXPECT_TRUE(home.logHasPart("SACN   sACN \u2014 desk \u00B7 u1 ch5 = 0% (0)  [\u25B6 Stage wash"));
    ASSERT_TRUE(desk.say("level 5 200"));
    line = dump.line(5s);
    ASSERT_TRUE(line);
    EXPECT_EQ(addressOf(*line), "/wash/on") << *line;

    // Disabled and enabled again by remote OSC with the level held inside
    // the range: the cue fires WHEN MET once.
    ASSERT_TRUE(testsupport::oscsend(kOscIn, "/parlane/disable"));
    ASSERT_TRUE(home.logHasPart("system \u2014 \u2014 DISABLED \u2014 listening and logging continue"));
    ASSERT_TRUE(testsupport::oscsend(kOscIn, "/parlane/enable"));
    EXPECT_TRUE(home.logHas("system \u2014 \u2014 applied current DMX state (enabled): Stage wash \u25B6 WHEN MET"));
    line = dump.line(5s);
    ASSERT_TRUE(line);
    EXPECT_EQ(addressOf(*line), "/wash/on") << *line;

    // Exactly those five messages, and two current-state passes.
    EXPECT_FALSE(dump.line(300ms));
    EXPECT_EQ(linesWith(home, "applied current DMX state"), 2);
    EXPECT_TRUE(parlane.terminateCleanly()) << parlane.err();
}

TEST(ProgramDMX, AtLaunchTheConsolesLevelsAreTheFirstFrameNotTheSourceHeardFirst) {
    // A work light at priority 50 and 44 Hz and the console at priority 150
    // with a 1 Hz keep-alive are both sending when the program starts: the
    // work light is heard first, yet the console wins, and its level is the
    // first frame the show's current state is judged on.
    NetnsHere ns;
    REQUIRE_NETNS(ns);
    const int port = testsupport::freeUdpPort();
    testsupport::Oscdump dump(port);
    ASSERT_TRUE(dump.started()) << "oscdump (liblo-tools) is not installed";

    Home home;
    ParlaneDocument show;
    show.settings.startEnabled = true;
    show.settings.debounceMs = 0;
    washShow(show, port);
    MachineConfig machine;
    machine.ifaceRules = {IfaceRule{.name = "lo"}};
    home.prepare(show, machine);

    testsupport::SacnDesk workLight(1, "Work light", 50, 23ms);
    testsupport::SacnDesk console(1, "Console", 150, 1000ms);
    ASSERT_TRUE(workLight.started() && console.started()) << "python3 is not installed";
    for (auto* desk : {&workLight, &console}) ASSERT_TRUE(desk->say("unicast 127.0.0.1"));
    ASSERT_TRUE(workLight.say("level 5 200"));
    ASSERT_TRUE(console.say("level 5 0"));
    ASSERT_TRUE(workLight.say("start"));
    ASSERT_TRUE(console.say("start"));

    Program parlane(home.path);
    ASSERT_TRUE(home.logHasPart(" cue entries. ENABLED.")) << parlane.stderrText();
    auto line = dump.line(10s);
    ASSERT_TRUE(line) << logText(home) << parlane.stderrText();
    EXPECT_EQ(addressOf(*line), "/wash/off") << *line;
    EXPECT_TRUE(home.logHasPart("sACN universe 1 on lo: first frame from \u201cConsole\u201d prio 150"))
        << logText(home);
    EXPECT_TRUE(home.logHas(
        "system \u2014 \u2014 applied current DMX state (first frame of desk): Stage wash \u25B6 WHEN UNMET"));
    // Nothing else: the console keeps the universe at its next keep-alive.
    EXPECT_FALSE(dump.line(1500ms));
    EXPECT_EQ(linesWith(home, "applied current DMX state"), 1);
    EXPECT_TRUE(parlane.terminateCleanly()) << parlane.err();
}

TEST(ProgramDMX, ACuesDMXStepMakesTheProgramAnSACNSourceThatEndsItsStream) {
    NetnsHere ns;
    REQUIRE_NETNS(ns);
    SacnWatch wire(7);
    ASSERT_GE(wire.socket.fd, 0);
    ASSERT_TRUE(wire.joined);

    Home home;
    ParlaneDocument show;
    show.settings.startEnabled = true;
    show.settings.oscInEnabled = true;
    show.settings.debounceMs = 0;
    show.settings.sacnPriority = 150;
    show.settings.dmxAliases = {DMXAlias{.name = "wash", .net = "sacn", .universe = 7}};
    CueEntry cue;
    cue.name = "Wash up";
    cue.trigger = trigger::OscAddress{"/wash"};
    cue.actions = {action::DmxSet{.slot = "wash", .channel = 3, .value = 128}};
    show.entries = {cue};
    MachineConfig machine;
    // lo sends and hears sACN (and OSC): the program's receiver shares the
    // port with this test, hears its own universe and must leave it out.
    machine.ifaceRules = {IfaceRule{.name = "lo", .txSacn = true}};
    machine.sacnSourceName = "Parlane e2e rig";
    machine.slotInterfaces = {{"wash", "lo"}};
    home.prepare(show, machine);

    Program parlane(home.path);
    ASSERT_TRUE(home.logHasPart(" cue entries. ENABLED.")) << parlane.stderrText();

    // The OSC-in port opens a moment after start-up: fire until levels come.
    std::optional<SacnData> levels;
    for (int i = 0; i < 50 && !levels; ++i) {
        ASSERT_TRUE(testsupport::oscsend(kOscIn, "/wash"));
        levels = wire.next(200ms);
    }
    ASSERT_TRUE(levels) << logText(home) << parlane.stderrText();
    EXPECT_EQ(levels->sourceName, "Parlane e2e rig");
    EXPECT_EQ(levels->priority, 150);
    EXPECT_FALSE(levels->terminated());
    ASSERT_EQ(levels->dmx.size(), 512u);
    EXPECT_EQ(levels->dmx[2], 128);

    // Disabled: the stream ends with three terminated packets; enabled
    // again, the stored levels go out once more.
    ASSERT_TRUE(testsupport::oscsend(kOscIn, "/parlane/disable"));
    int terminated = 0;
    bool levelsAfterTheEnd = false;
    std::optional<SacnData> p;
    while (terminated < 3 && (p = wire.next(testsupport::patience))) {
        if (p->terminated()) ++terminated;
        else if (terminated > 0) levelsAfterTheEnd = true;
    }
    EXPECT_EQ(terminated, 3);
    EXPECT_FALSE(levelsAfterTheEnd);
    ASSERT_TRUE(testsupport::oscsend(kOscIn, "/parlane/enable"));
    int moreTerminated = 0;
    while ((p = wire.next(testsupport::patience)) && p->terminated()) ++moreTerminated;
    EXPECT_EQ(moreTerminated, 0);
    ASSERT_TRUE(p) << "no levels after enabling again";
    EXPECT_EQ(p->dmx[2], 128);
    EXPECT_EQ(p->sourceName, "Parlane e2e rig");

    // SIGTERM: the stream ends with three terminated packets, the last the
    // program sends.
    EXPECT_TRUE(parlane.terminateCleanly()) << parlane.err();
    std::vector<SacnData> after;
    while ((p = wire.next(300ms))) after.push_back(*p);
    ASSERT_GE(after.size(), 3u);
    EXPECT_TRUE(std::all_of(after.end() - 3, after.end(), [](const SacnData& d) { return d.terminated(); }));
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const SacnData& d) { return d.terminated(); }), 3);
    EXPECT_TRUE(std::all_of(after.end() - 3, after.end(), [](const SacnData& d) { return d.priority == 150; }));

    // The program listened on lo all along, and never took itself for a
    // source.
    EXPECT_TRUE(home.logHasPart("dmx: opened sACN socket")) << logText(home);
    EXPECT_EQ(linesWith(home, "source \u201cParlane e2e rig\u201d"), 0) << logText(home);
    EXPECT_EQ(linesWith(home, "active source now"), 0) << logText(home);
}
