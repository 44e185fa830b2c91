// The built program through its devices' outages, run whole inside the
// test's own network namespace. A Videohub and a HyperDeck (fakes of
// tests/peers) and a GPIO box (a real pymodbus server) each sit in a
// namespace of their own behind a veth link. Each peer goes half-open (its
// link taken down while the program holds its connection, so its packets are
// lost without a word either way) and comes back, then refuses (stops
// listening and closes what it held) and comes back. The Monitor rows in the
// session log say one fault and one "resolved: " for each device per outage;
// a relay pulse cut short by the box going half-open leaves no relay on once
// the box is back; and an OSC→OSC cue answers every probe throughout.
#include "model/DocStore.h"
#include "model/MachineConfig.h"
#include "shell/program/MonitorLogRows.h"
#include "shell/program/OscProber.h"
#include "shell/program/ProgramRun.h"
#include "support/LibloTools.h"
#include "support/Mbpoll.h"
#include "support/NetnsThread.h"
#include "support/TcpFake.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using programtest::Home;
using programtest::MonitorLogRow;
using programtest::Program;
using testsupport::TcpFake;

namespace {

// A peer's own network namespace, joined to the program's by a veth pair:
// the program's end is 10.39.<net>.1, the peer's 10.39.<net>.2.
struct OutagePeerLink {
    NetnsThread ns;
    std::string near, far, address;

    // Empty when the link is up, else the step that failed.
    std::string make(const std::string& nearName, const std::string& farName, int net) {
        near = nearName;
        far = farName;
        const std::string n = std::to_string(net);
        address = "10.39." + n + ".2";
        char mac[32];
        std::snprintf(mac, sizeof mac, "02:39:00:%02x:00:02", net);
        const std::string farMAC = mac;
        std::snprintf(mac, sizeof mac, "02:39:00:%02x:00:01", net);
        const std::string nearMAC = mac;
        for (const std::string& step : {"ip link add " + near + " address " + nearMAC + " type veth peer name " + far +
                                            " address " + farMAC + " netns " + std::to_string(ns.tid()),
                                        "ip addr add 10.39." + n + ".1/24 dev " + near, "ip link set " + near + " up"})
            if (auto failed = testsupport::shell(step); !failed.empty()) return failed;
        for (const std::string& step : {"ip addr add " + address + "/24 dev " + far, "ip link set " + far + " up"})
            if (!ns.sh(step)) return step;
        // The program's side knows the peer's card for good: with the link
        // down its packets are simply lost, and no failed neighbour lookup
        // tells the program anything.
        const std::string known =
            "ip neigh replace " + address + " lladdr " + farMAC + " dev " + near + " nud permanent";
        if (auto failed = testsupport::shell(known); !failed.empty()) return failed;
        return {};
    }
    bool down() { return ns.sh("ip link set " + far + " down"); }
    bool up() { return ns.sh("ip link set " + far + " up"); }

    // The TCP resets the peer's namespace has sent; each connection it
    // refuses is one. -1 when the count cannot be read.
    long resetsSent() const {
        std::ifstream snmp("/proc/" + std::to_string(ns.tid()) + "/net/snmp");
        std::vector<std::string> names;
        for (std::string line; std::getline(snmp, line);) {
            if (line.rfind("Tcp: ", 0) != 0) continue;
            std::istringstream words(line.substr(5));
            std::vector<std::string> fields;
            for (std::string w; words >> w;) fields.push_back(w);
            if (names.empty()) {
                names = fields;
                continue;
            }
            for (std::size_t i = 0; i < names.size() && i < fields.size(); ++i)
                if (names[i] == "OutRsts") return std::stol(fields[i]);
        }
        return -1;
    }
};

// Checked every 100 ms, for each check reads the session log whole.
bool outageWait(const std::function<bool()>& pred, std::chrono::seconds within) {
    const auto until = std::chrono::steady_clock::now() + within;
    for (;;) {
        if (pred()) return true;
        if (std::chrono::steady_clock::now() >= until) return pred();
        std::this_thread::sleep_for(100ms);
    }
}

// What the rows of one outage say about one device: faults and recoveries
// of its connection (rows about one relay's command are about the relay, not
// the outage), and every row about it for a failure message.
struct OutageRows {
    int faults = 0;
    int resolved = 0;
    std::string said;
};

OutageRows outageRows(const std::vector<MonitorLogRow>& rows, const std::string& name) {
    OutageRows out;
    for (const auto& r : rows) {
        if (!r.about(name)) continue;
        out.said += "  " + r.text() + "\n";
        if (r.message.find("relay ") != std::string::npos) continue;
        if (r.fault()) ++out.faults;
        else if (r.resolved()) ++out.resolved;
    }
    return out;
}

std::vector<MonitorLogRow> outageRowsBetween(const Home& home, std::size_t from, std::size_t to = SIZE_MAX) {
    auto lines = home.logLines();
    if (to < lines.size()) lines.resize(to);
    return programtest::monitorLogRows(lines, from);
}

// Every row of the run but the probe cue's, for a failure message.
std::string outageAllRows(const Home& home) {
    std::string text;
    for (const auto& r : programtest::monitorLogRows(home.logLines()))
        if (r.source != "Probe" && r.message.find("/probe") == std::string::npos) text += "  " + r.text() + "\n";
    return text;
}

// The lines a peer printed from line `from` on that start with `prefix`.
std::string outagePeerSaid(const TcpFake& peer, std::size_t from, const std::string& prefix) {
    std::string text;
    const auto lines = peer.lines();
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0) text += "  " + lines[i] + "\n";
    return text;
}

}  // namespace

TEST(DeviceOutageProgram, EachPeerHalfOpenThenRefusedIsOneFaultAndOneRecoveryAndTheShowGoesOn) {
    NetnsHere ns;  // the program, its OSC probe and the near ends of the links
    REQUIRE_NETNS(ns);
    OutagePeerLink hubLink, deckLink, boxLink;
    for (const auto* link : {&hubLink, &deckLink, &boxLink}) REQUIRE_NETNS(link->ns);
    ASSERT_EQ(hubLink.make("vh0", "vh1", 68), "");
    ASSERT_EQ(deckLink.make("hd0", "hd1", 69), "");
    ASSERT_EQ(boxLink.make("gb0", "gb1", 70), "");

    TcpFake hub(
        {.script = "videohub_fake.py", .args = {"--host", hubLink.address, "--port", "9990"}, .ns = &hubLink.ns});
    TcpFake deck(
        {.script = "hyperdeck_fake.py", .args = {"--host", deckLink.address, "--port", "9993"}, .ns = &deckLink.ns});
    // The box's own log of connections and coil writes comes on its stdout.
    TcpFake box({.script = "modbus_server.py",
                 .args = {"--control", "--inputs", "00000000", "--host", boxLink.address, "--port", "502"},
                 .ns = &boxLink.ns});
    for (const TcpFake* f : {&hub, &deck, &box}) ASSERT_TRUE(f->ok()) << f->error();

    const int inPort = testsupport::freeUdpPort();
    int outPort = testsupport::freeUdpPort();
    while (outPort == inPort) outPort = testsupport::freeUdpPort();
    testsupport::Oscdump dump(outPort);
    ASSERT_TRUE(dump.started()) << "oscdump (liblo-tools) is not installed";

    struct Device {
        std::string name;
        TcpFake* peer;
        OutagePeerLink* link;
    };
    const std::vector<Device> devices{{"Router", &hub, &hubLink}, {"Deck", &deck, &deckLink}, {"Box", &box, &boxLink}};

    Home home;
    {
        ParlaneDocument show;
        programtest::makeProbeable(show, inPort, outPort);
        auto& s = show.settings;
        VideohubDef router;
        router.name = "Router";
        router.host = hubLink.address + ":9990";
        s.videohubs = std::vector{router};
        HyperDeckDef deckDef;
        deckDef.name = "Deck";
        deckDef.host = deckLink.address + ":9993";
        s.hyperdecks = std::vector{deckDef};
        GPIOBoxDef boxDef;
        boxDef.name = "Box";
        boxDef.host = boxLink.address + ":502";
        s.gpioBoxes = std::vector{boxDef};
        CueEntry pulse;
        pulse.name = "Pulse relay 3";
        pulse.trigger = trigger::OscAddress{"/pulse"};
        // One second: the box's link goes down before it ends, and its off
        // is then owed to the box.
        pulse.actions = {action::GpioRelay{.device = "Box", .relay = 3, .cmd = "pulse", .ms = 1000}};
        show.entries.push_back(pulse);
        MachineConfig machine;
        machine.ifaceRules = {IfaceRule{.name = "lo"}};
        home.prepare(show, machine);
    }
    Program parlane(home.path);

    // The OSC port opens a moment after start-up: probe until the cue answers.
    const std::string url = "osc.udp://127.0.0.1:" + std::to_string(inPort);
    const std::string notAnswering = programtest::waitForProbeAnswer(dump, url);
    ASSERT_EQ(notAnswering, "") << parlane.stderrText();

    // Every device is up: its peer holds the program's connection and the
    // program has said something about it other than a fault.
    auto saysUp = [&](const std::string& name) {
        const auto rows = programtest::monitorLogRows(home.logLines());
        return std::any_of(rows.begin(), rows.end(),
                           [&](const MonitorLogRow& r) { return r.about(name) && !r.fault() && !r.resolved(); });
    };
    ASSERT_TRUE(outageWait(
        [&] {
            return std::all_of(devices.begin(), devices.end(),
                               [&](const Device& d) { return d.peer->accepted() >= 1 && saysUp(d.name); });
        },
        30s))
        << outageAllRows(home) << parlane.stderrText();

    programtest::OscProber prober(dump, {.url = url, .address = "/probe", .answer = "/probe/out"});

    // Whether each device has said a fault (or, resolved, a recovery) since line `from`.
    auto eachDevice = [&](std::size_t from, bool resolved) {
        const auto rows = outageRowsBetween(home, from);
        return std::all_of(devices.begin(), devices.end(), [&](const Device& d) {
            const auto said = outageRows(rows, d.name);
            return (resolved ? said.resolved : said.faults) >= 1;
        });
    };
    // Waits until every peer has taken a connection after the counts in `seen`.
    auto reconnected = [&](const std::vector<int>& seen) {
        return outageWait(
            [&] {
                for (std::size_t i = 0; i < devices.size(); ++i)
                    if (devices[i].peer->accepted() <= seen[i]) return false;
                return true;
            },
            60s);
    };
    auto acceptedNow = [&] {
        std::vector<int> seen;
        for (const auto& d : devices) {
            EXPECT_TRUE(d.peer->sync()) << d.name;
            seen.push_back(d.peer->accepted());
        }
        return seen;
    };

    // ---- Half-open. A pulse on relay 3 goes out, the box answers its on,
    // and the box's link goes down (with the others') before the pulse ends.
    // This outage comes first: the program holds back a device's late-answer
    // faults while the show is still coming up after launch, and a hub or a
    // deck is only known to be gone after 25 s of silence, so this outage
    // outlasts that time and the refused one comes after it.
    ASSERT_TRUE(box.sync());
    const std::size_t pulseFrom = box.lines().size();
    ASSERT_TRUE(testsupport::oscsend(url, "/pulse"));
    auto boxWrote = [&](const std::string& line) {
        const auto lines = box.lines();
        return std::find(lines.begin() + static_cast<std::ptrdiff_t>(pulseFrom), lines.end(), line) != lines.end();
    };
    ASSERT_TRUE(box.waitFor([&] { return boxWrote("coil 2 1"); }, 20s)) << outageAllRows(home);
    const std::size_t halfOpenFrom = home.logLines().size();
    for (auto* link : {&boxLink, &hubLink, &deckLink}) ASSERT_TRUE(link->down()) << link->far;
    EXPECT_FALSE(boxWrote("coil 2 0")) << "the pulse ended before the box's link went down";

    // A hub and a deck are known to be gone by their silence, after 25 s.
    EXPECT_TRUE(outageWait([&] { return eachDevice(halfOpenFrom, false); }, 60s))
        << "not every device said a fault while its peer was cut off:\n"
        << outageAllRows(home);
    const auto beforeHalfOpenBack = acceptedNow();
    for (auto* link : {&boxLink, &hubLink, &deckLink}) ASSERT_TRUE(link->up()) << link->far;
    EXPECT_TRUE(reconnected(beforeHalfOpenBack)) << "not every peer was connected again after its link came back";
    EXPECT_TRUE(outageWait([&] { return eachDevice(halfOpenFrom, true); }, 20s))
        << "not every device said it was answering again:\n"
        << outageAllRows(home);

    // The pulse's off, owed since the box dropped off, has reached it.
    std::optional<int> relay3;
    EXPECT_TRUE(outageWait(
        [&] {
            relay3 = testsupport::mbpollCoil(boxLink.address, 502, 3);
            return relay3 == 0;
        },
        15s))
        << "relay 3 reads " << (relay3 ? std::to_string(*relay3) : "nothing (mbpoll missing or no answer)")
        << "; the box's own log of coil writes since the pulse:\n"
        << outagePeerSaid(box, pulseFrom, "coil ") << "rows:\n"
        << outageAllRows(home);

    // ---- Refused. Each peer stops listening and closes what it held.
    const std::size_t refusedFrom = home.logLines().size();
    for (const auto& d : devices) {
        ASSERT_TRUE(d.peer->command("refuse")) << d.name;
        ASSERT_TRUE(d.peer->command("close")) << d.name;
    }
    EXPECT_TRUE(outageWait([&] { return eachDevice(refusedFrom, false); }, 20s))
        << "not every device said a fault while its peer refused:\n"
        << outageAllRows(home);
    // The program has been refused at least once since, by each peer.
    std::vector<long> resets;
    for (const auto& d : devices) resets.push_back(d.link->resetsSent());
    EXPECT_TRUE(outageWait(
        [&] {
            for (std::size_t i = 0; i < devices.size(); ++i)
                if (resets[i] < 0 || devices[i].link->resetsSent() <= resets[i]) return false;
            return true;
        },
        30s))
        << "not every peer refused a connection from the program";
    const auto beforeRefusedBack = acceptedNow();
    for (const auto& d : devices) ASSERT_TRUE(d.peer->command("back")) << d.name;
    EXPECT_TRUE(reconnected(beforeRefusedBack)) << "not every peer was connected again once it listened";
    EXPECT_TRUE(outageWait([&] { return eachDevice(refusedFrom, true); }, 20s))
        << "not every device said it was answering again:\n"
        << outageAllRows(home);
    prober.stop();

    // ---- One fault and one recovery per device per outage.
    struct Outage {
        const char* what;
        std::size_t from, to;
    };
    for (const Outage& o : {Outage{"half-open", halfOpenFrom, refusedFrom}, Outage{"refused", refusedFrom, SIZE_MAX}}) {
        const auto rows = outageRowsBetween(home, o.from, o.to);
        for (const auto& d : devices) {
            const auto said = outageRows(rows, d.name);
            EXPECT_EQ(said.faults, 1) << d.name << ", " << o.what << ":\n" << said.said;
            EXPECT_EQ(said.resolved, 1) << d.name << ", " << o.what << ":\n" << said.said;
        }
    }

    // The cue answered every probe through all of it.
    EXPECT_GE(prober.sent(), 20);
    std::string unanswered;
    for (const auto& u : prober.unanswered()) unanswered += "  " + u + "\n";
    EXPECT_EQ(prober.answered(), prober.sent()) << unanswered;

    EXPECT_TRUE(parlane.terminateCleanly()) << parlane.err();
}
