// The built program against device peers that flood it, in the test's own
// network namespace: a Videohub sending 10,000 routing blocks a second, each
// changing the route of all its 16 outputs, and a HyperDeck that says it is
// ready and then sends garbage lines as fast as 50,000 a second. Each device
// writes a bounded number of rows a second, an OSC→OSC cue answers every
// probe throughout, the main thread is never held for long, and SIGTERM
// ends the program promptly while the floods still go on.
#include "model/DocStore.h"
#include "model/MachineConfig.h"
#include "shell/program/MonitorLogRows.h"
#include "shell/program/OscProber.h"
#include "shell/program/ProgramRun.h"
#include "support/FloodPeer.h"
#include "support/LibloTools.h"
#include "support/NetnsThread.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using floodpeer::FloodPeer;
using programtest::Home;
using programtest::Program;

namespace {

constexpr int kFloodOutputs = 16;

// The rows of each source among the session log's lines [from, to).
std::map<std::string, long> floodRowsBySource(const Home& home, std::size_t from, std::size_t to) {
    auto lines = home.logLines();
    if (to < lines.size()) lines.resize(to);
    std::map<std::string, long> count;
    for (const auto& r : programtest::monitorLogRows(lines, from)) ++count[r.source];
    return count;
}

// The longest hold the program's own trace wrote ("main thread held N ms")
// in `text`, in ms.
double floodLongestHold(const std::string& text) {
    double longest = 0;
    const std::string word = "main thread held ";
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        longest = std::max(longest, std::atof(text.c_str() + at + word.size()));
    return longest;
}

}  // namespace

TEST(DeviceFloodProgram, FloodingPeersWriteBoundedRowsAndNeitherHoldTheShowNorTheQuit) {
    NetnsHere ns;  // the program, its peers and its probe
    REQUIRE_NETNS(ns);
    FloodPeer hub({.address = "127.0.0.1",
                   .opening = floodpeer::hubDump(kFloodOutputs),
                   .piece = [](long long n) { return floodpeer::hubRoutes(kFloodOutputs, n); },
                   .perSecond = 10000});
    FloodPeer deck({.address = "127.0.0.1",
                    .opening = "500 connection info:\r\nprotocol version: 1.11\r\nmodel: Flood Deck\r\n\r\n",
                    .piece = [](long long n) { return "garbage line " + std::to_string(n) + " from the deck\r\n"; },
                    .perSecond = 50000,
                    .answer = "200 ok\r\n"});
    ASSERT_TRUE(hub.ok());
    ASSERT_TRUE(deck.ok());

    const int inPort = testsupport::freeUdpPort();
    int outPort = testsupport::freeUdpPort();
    while (outPort == inPort) outPort = testsupport::freeUdpPort();
    testsupport::Oscdump dump(outPort);
    ASSERT_TRUE(dump.started()) << "oscdump (liblo-tools) is not installed";

    Home home;
    {
        ParlaneDocument show;
        programtest::makeProbeable(show, inPort, outPort);
        auto& s = show.settings;
        VideohubDef hubDef;
        hubDef.name = "Hub";
        hubDef.host = hub.host();
        s.videohubs = std::vector{hubDef};
        HyperDeckDef deckDef;
        deckDef.name = "Deck";
        deckDef.host = deck.host();
        s.hyperdecks = std::vector{deckDef};
        MachineConfig machine;
        machine.ifaceRules = {IfaceRule{.name = "lo"}};
        home.prepare(show, machine);
    }
    // Every hold of 100 ms or more is written on stderr.
    QProcessEnvironment trace;
    trace.insert("PARLANE_HOLD_TRACE_MS", "100");
    Program parlane(home.path, trace);

    const std::string url = "osc.udp://127.0.0.1:" + std::to_string(inPort);
    const std::string notAnswering = programtest::waitForProbeAnswer(dump, url);
    ASSERT_EQ(notAnswering, "") << parlane.stderrText();
    // Both devices said they are there before their floods begin.
    ASSERT_TRUE(home.logHasPart("videohub 'Hub' connected: Flood Hub")) << parlane.stderrText();
    ASSERT_TRUE(home.logHasPart("Deck: connected")) << parlane.stderrText();
    hub.go();
    deck.go();
    ASSERT_TRUE(testsupport::waitUntil([&] { return hub.flooding() && deck.flooding(); }, testsupport::patience));

    const std::size_t tracedBefore = parlane.stderrText().size();
    programtest::OscProber prober(dump, {.url = url, .address = "/probe", .answer = "/probe/out"});
    // The first moments of a flood fill the throttle's allowance of new
    // rows; what counts is the pace after them.
    std::this_thread::sleep_for(3s);
    const std::size_t from = home.logLines().size();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(5s);
    const std::size_t to = home.logLines().size();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto rows = floodRowsBySource(home, from, to);
    prober.stop();
    // The program took in what it was sent as fast as it came, or near.
    EXPECT_GT(hub.sent(), 30000);
    EXPECT_GT(deck.sent(), 50000);

    // Each output's latest route, and the deck's latest lines, with their
    // counts: a few rows a second per device, not one per change or line.
    for (const std::string name : {"Hub", "Deck"}) {
        const long n = rows.count(name) ? rows.at(name) : 0;
        EXPECT_LE(n / seconds, 200.0) << name << " wrote " << n << " rows in " << seconds << " s";
    }
    EXPECT_GE(prober.sent(), 10);
    std::string unanswered;
    for (const auto& u : prober.unanswered()) unanswered += "  " + u + "\n";
    EXPECT_EQ(prober.answered(), prober.sent()) << unanswered;
    // Before, the main thread was held for many seconds at a time.
    EXPECT_LT(floodLongestHold(parlane.stderrText().substr(tracedBefore)), 2000.0) << parlane.stderrText();

    // SIGTERM with both floods still going: the program ends promptly (in
    // under a second on a loaded two-core machine; the bound leaves room),
    // and the peers see their connections end from the program's side.
    ASSERT_TRUE(hub.flooding() && deck.flooding());
    const auto askedAt = std::chrono::steady_clock::now();
    const bool ended = parlane.terminateCleanly(5s);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - askedAt).count();
    EXPECT_TRUE(ended) << "after " << took << " s\n" << parlane.err();
    EXPECT_TRUE(testsupport::waitUntil([&] { return hub.endedByPeer() && deck.endedByPeer(); }, 5s));
}
