// The Eos console client against a fake console (tests/peers/eos_fake.py) on
// 127.0.0.1, SLIP-framed as on every port but the length-prefixed one.
#include "devices/show/EosRig.h"
#include "support/TcpFake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

using namespace std::chrono_literals;
using testsupport::TcpFake;
using testsupport::waitUntil;

namespace {

// With no arguments given, no port is passed either, so tests read the port back from the running
// fake through eosHost instead of assuming one.
TcpFake::Options eosFake(std::vector<std::string> args = {}) {
    return {.script = "eos_fake.py", .args = std::move(args)};
}

// Valid only once the fake is up, which is why each test asserts fake.ok() before it builds a
// client from this address.
std::string eosHost(const TcpFake& fake) { return "127.0.0.1:" + std::to_string(fake.port()); }

// Compares whole lines, so a longer address that merely begins with this one is not counted. The
// lines reach the test with a delay: wait for a count to be reached before asserting that it is
// exact.
int oscSeen(const TcpFake& fake, const std::string& address) {
    const auto lines = fake.lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), "osc " + address));
}

// The packet SLIP-framed, as bytes (it holds neither END nor ESC).
std::string slipFramed(const std::vector<std::uint8_t>& packet) {
    // C0 is SLIP's END byte, placed before and after, so a 24-byte packet becomes 26 bytes.
    // Nothing is escaped here, so a packet holding C0 or DB would give a wrong expectation.
    return "\xC0" + std::string(packet.begin(), packet.end()) + "\xC0";
}

// The row is matched whole, version included, so it passes only if the version reply is what made
// the client connected. The next test covers the row without a version.
TEST(EosClient, AsksForTheVersionFirstAndSaysItIsConnectedOnceWithTheVersion) {
    TcpFake fake(eosFake());
    ASSERT_TRUE(fake.ok()) << fake.error();
    EosRig eos("Main", eosHost(fake));
    const std::string line = "Main: connected \u2014 the console answered at " + eosHost(fake) + " \u00B7 Eos 3.2.10";
    ASSERT_TRUE(waitUntil([&] { return eos.log.count("eos", line) == 1; }, testsupport::patience)) << eos.log.dump();
    const std::string first = slipFramed(oscMessage("/eos/get/version"));
    // The fake reports what it read on its own pipe, which may lag.
    ASSERT_TRUE(waitUntil([&] { return fake.received(1).size() >= first.size(); }, testsupport::patience));
    // A prefix check and not equality, because pings may already follow the question on the same
    // connection.
    EXPECT_TRUE(fake.received(1).starts_with(first));
    EXPECT_EQ(eos.client->snapshot().version, "3.2.10");
    // Answered pings do not say it again.
    ASSERT_TRUE(waitUntil([&] { return oscSeen(fake, "/eos/ping") >= 3; }, testsupport::patience));
    EXPECT_EQ(eos.log.containing("connected"), 1) << eos.log.dump();
    // The version is asked once per connection; the pings that follow must not repeat the
    // question.
    EXPECT_EQ(oscSeen(fake, "/eos/get/version"), 1);
}

TEST(EosClient, ACueEventBeforeTheVersionConnectsAndItsEventsReachOnCue) {
    TcpFake fake(eosFake({"--version", "3.1"}));
    ASSERT_TRUE(fake.ok()) << fake.error();
    // Has to come before the client exists, or the fake could answer the version question first
    // and the cue event would no longer be what connects.
    ASSERT_TRUE(fake.command("version off"));
    EosRig eos("Main", eosHost(fake));
    ASSERT_TRUE(waitUntil([&] { return oscSeen(fake, "/eos/get/version") == 1; }, testsupport::patience));
    // The question has arrived, so the TCP link is up, yet that alone does not count as connected:
    // the console has to say something first.
    EXPECT_FALSE(eos.connected());

    // List 1, cue 5, part 2. The part reaches onCue, but the snapshot's lastCue leaves it out and
    // reads 1/5 with the label.
    ASSERT_TRUE(fake.command("packet " + hexOf(oscMessage("/eos/out/event/cue/1/5/2/fire", {"Go"}))));
    ASSERT_TRUE(waitUntil([&] { return eos.cuesSeen().size() == 1; }, testsupport::patience));
    EXPECT_TRUE(eos.connected());
    EXPECT_EQ(eos.log.count("eos", "Main: connected \u2014 the console answered at " + eosHost(fake)), 1);
    EXPECT_EQ(eos.client->snapshot().lastCue, "1/5 \u201CGo\u201D");

    // Order matters: the version goes last on the same stream, so once the snapshot shows 3.1 the
    // stop and the resume have been handled too, and the count of three can be asserted without
    // another wait.
    ASSERT_TRUE(fake.command("packet " + hexOf(oscMessage("/eos/out/event/cue/1/6/stop"))));
    ASSERT_TRUE(fake.command("packet " + hexOf(oscMessage("/eos/out/event/cue/1/6/resume"))));
    ASSERT_TRUE(fake.command("packet " + hexOf(oscMessage("/eos/out/get/version", {"3.1"}))));
    ASSERT_TRUE(waitUntil([&] { return eos.client->snapshot().version == "3.1"; }, testsupport::patience));
    const auto cues = eos.cuesSeen();
    ASSERT_EQ(cues.size(), 3u);
    EXPECT_EQ(cues[0], (EosCue::Event{1, "5", 2, EosCue::Action::fire, "Go"}));
    EXPECT_EQ(cues[1], (EosCue::Event{1, "6", std::nullopt, EosCue::Action::stop, std::nullopt}));
    EXPECT_EQ(cues[2].action, EosCue::Action::resume);
    // Stop and resume leave the last fired cue; the late version does not
    // bring the connected line back.
    EXPECT_EQ(eos.client->snapshot().lastCue, "1/5 \u201CGo\u201D");
    EXPECT_EQ(eos.log.containing("connected"), 1) << eos.log.dump();
}

// Two clients with the same timing side by side: one console answers pings and then stops, the
// other never answers one. Only the first is held to the silence limit, since a console that has
// never sent a pong gives no sign of failure by staying quiet.
TEST(EosClient, AConsoleThatStopsAnsweringPingsIsDroppedAndOneThatNeverAnsweredStays) {
    TcpFake answering(eosFake());
    ASSERT_TRUE(answering.ok()) << answering.error();
    TcpFake never(eosFake());
    ASSERT_TRUE(never.ok()) << never.error();
    ASSERT_TRUE(never.command("pongs off"));
    EosRig once("Once", eosHost(answering));
    EosRig stays("Stays", eosHost(never));
    // At least one ping must be read while pongs are still on; otherwise this console would be in
    // the same position as the one that never answered.
    ASSERT_TRUE(waitUntil([&] { return once.connected() && oscSeen(answering, "/eos/ping") >= 1; }, testsupport::patience));

    ASSERT_TRUE(answering.command("pongs off"));
    const auto from = platform::monoNow();
    const std::string stopped = "eos 'Once' stopped answering pings \u2014 reconnecting";
    ASSERT_TRUE(waitUntil([&] { return once.log.count("fault", stopped) == 1; }, testsupport::patience)) << once.log.dump();
    // The last pong may have come a little before the clock was read, so 0.1 s is taken off the
    // 0.35 s and the fault may show from 0.25 s on. An earlier one would mean the client gave up
    // too soon.
    EXPECT_GE(platform::seconds(platform::monoNow() - from), 0.35 - 0.1);
    EXPECT_TRUE(waitUntil([&] { return answering.accepted() == 2; }, testsupport::patience));

    // Many ping ticks past the silence limit, and never a pong: it stays.
    EXPECT_TRUE(waitUntil([&] { return oscSeen(never, "/eos/ping") >= 8; }, testsupport::patience));
    EXPECT_TRUE(stays.connected());
    EXPECT_EQ(never.accepted(), 1);
    EXPECT_EQ(stays.log.containing("stopped answering"), 0) << stays.log.dump();
}

TEST(EosClient, AnAddressOutsideTheQuestionsIsRefusedAndNeverWritten) {
    TcpFake fake(eosFake());
    ASSERT_TRUE(fake.ok()) << fake.error();
    auto timing = EosRig::quick();
    // Keeps the client's own pings out of the test, so that the single ping counted below is the
    // one asked for by hand.
    timing.pingEvery = 60;
    EosRig eos("Main", eosHost(fake), timing);
    ASSERT_TRUE(waitUntil([&] { return eos.connected(); }, testsupport::patience)) << eos.log.dump();
    eos.client->ask("/eos/cue/1/5/fire");
    // Asked after the refused address and so written after it: when the fake has read this ping, a
    // cue address that had slipped through would already have arrived.
    eos.client->ask("/eos/ping");
    ASSERT_TRUE(waitUntil([&] { return oscSeen(fake, "/eos/ping") == 1; }, testsupport::patience));
    EXPECT_EQ(eos.log.count("fault", "eos 'Main': refused to send /eos/cue/1/5/fire \u2014 Parlane only ever asks a "
                                     "console questions"),
              1);
    // Searched for in the raw bytes as well as in the parsed lines, so the address would be found
    // even if the fake had not recognised it as a message.
    const auto refused = oscMessage("/eos/cue/1/5/fire");
    EXPECT_EQ(fake.received(1).find(std::string(refused.begin(), refused.end())), std::string::npos);
    EXPECT_EQ(oscSeen(fake, "/eos/cue/1/5/fire"), 0);
}

TEST(EosClient, SupervisionLeavesAPendingRetryAlone) {
    TcpFake fake(eosFake());
    ASSERT_TRUE(fake.ok()) << fake.error();
    auto timing = EosRig::quick();
    timing.pingEvery = 60;
    // The wait of 1.5 s is thirty times the grace of 0.05 s, so supervision has many chances to
    // step in wrongly while the retry is pending.
    timing.retryBase = 1.5;
    timing.supervisionGrace = 0.05;  // far shorter than the retry's wait
    EosRig eos("Main", eosHost(fake), timing);
    ASSERT_TRUE(waitUntil([&] { return eos.connected(); })) << eos.log.dump();
    // A long-lived connection drops: its retry waits, and every supervision
    // tick meanwhile leaves it be.
    ASSERT_TRUE(fake.command("close"));
    ASSERT_TRUE(waitUntil([&] { return !eos.connected(); }, 15s));
    // The predicate supervises on purpose: each poll is one more supervision tick during the
    // retry's wait, until the second connection arrives.
    ASSERT_TRUE(waitUntil(
        [&] {
            eos.client->supervise();
            return fake.accepted() == 2;
        },
        30s));
    ASSERT_TRUE(waitUntil([&] { return eos.connected(); })) << eos.log.dump();
    EXPECT_EQ(eos.log.containing("had not tried to connect"), 0) << eos.log.dump();
    // The retry alone connected: no second attempt follows it.
    EXPECT_FALSE(waitUntil([&] { return fake.accepted() > 2 || fake.closed() > 1; }, 1500ms));
}

// Where the last row that says the console connected stands in the log.
std::size_t lastEosConnectedRow(const ClientLog& log) {
    // Works on its own copy of the log, so the index fits another copy only as long as rows are
    // appended and none removed.
    const auto events = log.events();
    // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0 and
    // stops without wrapping; an empty log skips the loop.
    for (std::size_t i = events.size(); i-- > 0;)
        if (events[i].first == "eos" && events[i].second.find(": connected \u2014") != std::string::npos) return i;
    // One past the last row means no such row; callers must check for it before using the index.
    return events.size();
}

// Matches the kind by prefix, so a fault logged under a longer kind that starts the same way is
// counted too.
int eosFaultRows(const ClientLog& log) {
    const auto events = log.events();
    return static_cast<int>(
        std::count_if(events.begin(), events.end(), [](const auto& e) { return e.first.starts_with("fault"); }));
}

TEST(EosClient, AConsoleThatHungUpWhileStartingIsHeldOnceItAnswers) {
    TcpFake fake(eosFake());
    ASSERT_TRUE(fake.ok()) << fake.error();
    ASSERT_TRUE(fake.command("hangup on"));
    auto timing = EosRig::quick();
    timing.pingEvery = 60;
    // The waits run 0.05 s and then 0.1 s each, so six attempts need only about half a second of
    // waiting, well inside the first one's 1.5 s deadline.
    timing.retryBase = 0.05;
    timing.retryCap = 0.1;
    timing.connectDeadline = 1.5;  // many attempts' deadlines still to come when one holds
    EosRig eos("Main", eosHost(fake), timing);
    ASSERT_TRUE(waitUntil([&] { return fake.closed() >= 6; }, 30s)) << eos.log.dump();
    ASSERT_TRUE(fake.command("hangup off"));
    ASSERT_TRUE(waitUntil([&] { return eos.connected(); })) << eos.log.dump();
    // Brings the fake's counters up to date; a count that lagged would make the comparisons with
    // held below meaningless.
    ASSERT_TRUE(fake.sync());
    // Counts the connection now open as well. With seven accepted, six are closed, and a seventh
    // close could only be the one that should hold. The 3 s watched below are twice the connect
    // deadline.
    const int held = fake.accepted();

    // Every earlier attempt's deadline falls due while this connection holds.
    EXPECT_FALSE(waitUntil([&] { return fake.closed() >= held; }, 3s)) << eos.log.dump();
    EXPECT_TRUE(eos.connected());
    EXPECT_EQ(fake.accepted(), held);
    const auto events = eos.log.events();
    const auto connectedAt = lastEosConnectedRow(eos.log);
    ASSERT_LT(connectedAt, events.size()) << eos.log.dump();
    // Faults before this row belong to the hang-ups and are expected; one after it would come from
    // an old attempt acting on the new connection.
    for (std::size_t i = connectedAt + 1; i < events.size(); ++i)
        EXPECT_FALSE(events[i].first.starts_with("fault")) << eos.log.dump();
    EXPECT_EQ(eos.log.containing("not answering"), 0) << eos.log.dump();
    EXPECT_EQ(eos.log.count("system", "resolved: eos 'Main' is answering at " + eosHost(fake)), 1) << eos.log.dump();
}

TEST(EosClient, AConsoleThatDropsAndComesBackSilentIsOneFaultUntilItAnswers) {
    TcpFake fake(eosFake());
    ASSERT_TRUE(fake.ok()) << fake.error();
    EosRig eos("Main", eosHost(fake));
    ASSERT_TRUE(waitUntil([&] { return eos.connected(); })) << eos.log.dump();

    // The console drops, and takes the next connection without a word.
    ASSERT_TRUE(fake.command("mute"));
    // Closed only after the mute, so that the reconnecting client is sure to find the console
    // silent.
    ASSERT_TRUE(fake.command("close"));
    const std::string dropped = "eos 'Main' closed the connection at " + eosHost(fake);
    ASSERT_TRUE(waitUntil([&] { return fake.accepted() == 2 && eos.log.count("fault", dropped) == 1; }, 15s))
        << eos.log.dump();
    // The second connection has been accepted, but a silent console leaves the client unconnected,
    // and so the fault stays open.
    EXPECT_FALSE(eos.connected());

    // It drops that one too, then answers: the fault said once, its end once.
    ASSERT_TRUE(fake.command("serve"));
    ASSERT_TRUE(fake.command("close"));
    const std::string back = "resolved: eos 'Main' is answering at " + eosHost(fake);
    ASSERT_TRUE(waitUntil([&] { return eos.connected() && eos.log.count("system", back) == 1; }, 15s))
        << eos.log.dump();
    ASSERT_TRUE(fake.sync());
    // The first connection, the silent one and the one that answers.
    EXPECT_EQ(fake.accepted(), 3);
    // Counts faults of any wording, so the second drop may not be reported in other words either;
    // the next check then pins which fault it was.
    EXPECT_EQ(eosFaultRows(eos.log), 1) << eos.log.dump();
    EXPECT_EQ(eos.log.count("fault", dropped), 1) << eos.log.dump();
}

// The packet handler alone, on a client that was never started.
TEST(EosPackets, OnlyOutMessagesConnectAndBundlesNestEightDeep) {
    // The callbacks hold references to the log and the cues, so both are declared before the
    // client and outlive it.
    ClientLog log;
    std::vector<EosCue::Event> cues;
    EosClient::Callbacks cb;
    cb.onEvent = [&](const std::string& k, const std::string& t) { log.add(k, t); };
    cb.onCue = [&](const EosCue::Event& e) { cues.push_back(e); };
    auto eos = EosClient::unstarted("Main", "127.0.0.1", cb);

    // Near misses: one letter too many, one too few, an empty packet, and an address with no
    // terminator or padding. None may connect the client or log a row.
    for (const auto& ignored : {oscMessage("/eos/outx"), oscMessage("/eos/ou"), std::vector<std::uint8_t>{},
                                std::vector<std::uint8_t>{'/', 'e', 'o', 's'}}) {
        eos->handlePacket(ignored, 0);
        EXPECT_EQ(eos->snapshot().state, EosClient::State::connecting);
    }
    EXPECT_TRUE(log.events().empty());

    // Cue 9 sits nine bundles deep and is dropped without even connecting the client; cue 8 at
    // depth eight gets through. The results are checked at once, as handlePacket runs the
    // callbacks before it returns.
    eos->handlePacket(nested(oscMessage("/eos/out/event/cue/2/9/fire"), 9), 0);
    EXPECT_TRUE(cues.empty());
    EXPECT_EQ(eos->snapshot().state, EosClient::State::connecting);
    eos->handlePacket(nested(oscMessage("/eos/out/event/cue/2/8/fire"), 8), 0);
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].cue, "8");
    EXPECT_EQ(eos->snapshot().state, EosClient::State::connected);

    eos->handlePacket(oscMessage("/eos/out/anything"), 0);
    eos->handlePacket(oscMessage("/eos/out/active/cue/text", {"1/8 Blackout"}), 0);
    EXPECT_EQ(eos->snapshot().activeCue, "1/8 Blackout");
    // The same address without an argument clears the active cue instead of leaving the old text
    // in place.
    eos->handlePacket(oscMessage("/eos/out/active/cue/text"), 0);
    EXPECT_EQ(eos->snapshot().activeCue, std::nullopt);
    EXPECT_EQ(log.count("eos", "Main: connected \u2014 the console answered at 127.0.0.1"), 1) << log.dump();
    // One row for all the packets above: the first accepted one connects, and the later ones add
    // nothing to the log.
    EXPECT_EQ(log.events().size(), 1u);
}

} // namespace
