// The Videohub client when the router or the network misbehaves: every
// fault with the text it says, the callback it goes through and the state
// it leaves, the way back when the router returns, and none after the
// quit's halt.
//
// The client and its routers run in a network namespace of the test's own:
// a router that refuses gives its port up until it listens again, and on
// the machine's own 127.0.0.1 any other program binding a port meanwhile
// may take it (the router could not come back, or the client reached that
// program instead).
#include "devices/video/VideohubRig.h"
#include "net/DeviceText.h"
#include "support/NetnsThread.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vhtest::Heard;
using State = VideohubClient::State;

namespace {

struct Faults : ::testing::Test {
    NetnsHere ns;  // first: the fake and the client are made in it, and gone before it
    testsupport::TcpFake fake{{.script = "videohub_fake.py", .args = {"--inputs", "4", "--outputs", "4"}}};
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    std::shared_ptr<VideohubClient> hub = vhtest::client(*heard);
    std::string host() const { return vhtest::at(fake.port()); }

    void SetUp() override {
        REQUIRE_NETNS(ns);
        ASSERT_TRUE(fake.ok()) << fake.error();
    }
    bool connected(int times = 1) {
        return heard->waitFor("log: videohub 'Main' connected: Smart Videohub 12x12", times) &&
               heard->waitForPrefix("vh: route map received", times);
    }
    std::vector<double> connectingTimes() const {
        std::vector<double> out;
        for (const auto& s : heard->all())
            if (s.what == "state: connecting") out.push_back(std::chrono::duration<double>(s.at.time_since_epoch()).count());
        return out;
    }
};

} // namespace

TEST_F(Faults, ARefusedConnectIsSaidOnceAndRetriedWithDoublingWaits) {
    ASSERT_TRUE(fake.command("refuse"));
    hub->configure(host(), true);
    ASSERT_TRUE(heard->waitFor("state: connecting", 7, testsupport::patience));
    EXPECT_EQ(heard->texts().front(), "state: connecting");
    // One Monitor row for the whole run of refusals.
    EXPECT_EQ(heard->countPrefix("fault: "), 1);
    EXPECT_TRUE(heard->has("fault: videohub 'Main' failed: Connection refused"));
    EXPECT_EQ(heard->countPrefix("log: videohub 'Main' failed"), 0);

    // 3, 6, 12, 24, 30, 30 s, scaled.
    const auto t = connectingTimes();
    const double base = vhtest::quick().retryBase;
    const std::vector<double> waits{base, 2 * base, 4 * base, 8 * base, 10 * base, 10 * base};
    for (std::size_t i = 0; i < waits.size(); ++i) EXPECT_GE(t[i + 1] - t[i], waits[i] - 0.001) << i;
    EXPECT_LT(t[6] - t[5], 32 * base);  // capped: not 32 × base, however late a busy machine is

    // The router comes back on the same port: one resolved line, and the
    // delay starts again from its base.
    ASSERT_TRUE(fake.command("back"));
    ASSERT_TRUE(connected(1));
    ASSERT_TRUE(heard->waitFor("system: resolved: videohub 'Main' is answering at " + host()));
    EXPECT_EQ(heard->countPrefix("system: resolved: "), 1);
    ASSERT_TRUE(fake.command("close"));
    ASSERT_TRUE(fake.command("refuse"));
    heard->clear();
    ASSERT_TRUE(heard->waitFor("state: connecting", 2));
    // Twice the base after the first refusal, never the cap the delay had
    // reached before the router came back.
    const auto again = connectingTimes();
    EXPECT_LT(again[1] - again[0], vhtest::quick().retryCap);
}

TEST_F(Faults, AConnectThatHangsEndsAtTheDeadline) {
    // A listener whose backlog is full drops every SYN.
    testsupport::TcpFake hung({.args = {"--full-backlog"}});
    ASSERT_TRUE(hung.ok()) << hung.error();
    const std::string at = vhtest::at(hung.port());
    hub->configure(at, true);
    ASSERT_TRUE(heard->waitFor("fault: videohub 'Main': not answering at " + at));
    ASSERT_TRUE(heard->waitFor("state: connecting", 3));
    EXPECT_EQ(heard->count("fault: videohub 'Main': not answering at " + at), 1);
    EXPECT_EQ(heard->countPrefix("log: videohub 'Main' failed"), 0);
    const auto t = connectingTimes();
    EXPECT_GE(t[1] - t[0], vhtest::quick().connectDeadline);
}

TEST_F(Faults, ARouterThatStopsTalkingIsDroppedForSilence) {
    // One that accepts and never speaks, and one that stops answering
    // after its dump: both end in the silence fault, and a retry.
    for (const bool afterDump : {false, true}) {
        // The round before left a retry under way, which may still connect
        // and say so: its news is all in once the client says it is off
        // (it does things in order), and only then is the record cleared,
        // or a late "connected" would pass for this round's.
        const int offs = heard->count("state: disabled");
        hub->configure("", false);
        ASSERT_TRUE(heard->waitFor("state: disabled", offs + 1));
        heard->clear();
        ASSERT_TRUE(fake.command(afterDump ? "serve" : "mute"));
        hub->configure(host(), true);
        if (afterDump) {
            ASSERT_TRUE(connected());
            ASSERT_TRUE(fake.command("stall"));
        }
        ASSERT_TRUE(heard->waitFor("fault: videohub 'Main' silent for 0.25 s — reconnecting")) << afterDump;
        ASSERT_TRUE(heard->waitFor("state: failed"));  // the retry may already be under way
        ASSERT_TRUE(heard->waitFor("state: connecting", 2));
        ASSERT_TRUE(fake.command("serve"));
        ASSERT_TRUE(fake.command("close"));
    }
}

TEST_F(Faults, GarbageChangesNothingAndAnOverflowReconnects) {
    hub->configure(host(), true);
    ASSERT_TRUE(connected());
    ASSERT_TRUE(fake.sync());
    const auto before = hub->snapshot();
    const int pings = static_cast<int>(fake.received(1).size());
    ASSERT_TRUE(fake.command("garbage 5000"));
    // Later pings still go out on the same connection: nothing was dropped.
    ASSERT_TRUE(fake.waitFor([&] { return static_cast<int>(fake.received(1).size()) >= pings + 3 * 7; }));
    const auto after = hub->snapshot();
    EXPECT_EQ(after.state, State::connected);
    EXPECT_EQ(after.routing, before.routing);
    EXPECT_EQ(after.inputLabels, before.inputLabels);
    EXPECT_EQ(after.locks, before.locks);
    EXPECT_EQ(heard->countPrefix("fault: "), 0);
    EXPECT_EQ(fake.closed(), 0);

    // 1 MiB and one byte without an empty line: the peer is not a router.
    ASSERT_TRUE(fake.command("close"));
    ASSERT_TRUE(connected(2));
    ASSERT_TRUE(fake.command("flood 1048577", 20s));
    ASSERT_TRUE(
        heard->waitFor("fault: videohub 'Main' buffer overflow (peer not speaking the protocol?) — reconnecting"));
    ASSERT_TRUE(connected(3));
    EXPECT_EQ(heard->countPrefix("route: "), 0);
}

TEST_F(Faults, WhenTheRouterReturnsItsDumpIsLearnedAfresh) {
    auto timing = vhtest::quick();
    timing.routeExpiry = 60;  // the routes are still awaited when the connection goes
    hub = vhtest::client(*heard, "Main", timing);
    hub->configure(host(), true);
    ASSERT_TRUE(connected());
    ASSERT_TRUE(fake.command("hold on"));
    EXPECT_EQ(hub->route(1, 3), std::nullopt);
    EXPECT_EQ(hub->route(2, 4), std::nullopt);
    ASSERT_TRUE(fake.waitFor([&] { return fake.received(1).find("1 3\n") != std::string::npos; }));

    ASSERT_TRUE(fake.command("refuse"));
    ASSERT_TRUE(fake.command("close"));
    ASSERT_TRUE(heard->waitFor("fault: videohub 'Main' connection dropped"));
    ASSERT_TRUE(
        heard->waitFor("fault: videohub 'Main' route out 1 ← in 3 was never confirmed — the connection was "
                       "lost first; the hub may still carry it out"));
    ASSERT_TRUE(
        heard->waitFor("fault: videohub 'Main' route out 2 ← in 4 was never confirmed — the connection was "
                       "lost first; the hub may still carry it out"));
    EXPECT_TRUE(hub->snapshot().routing.empty());
    EXPECT_EQ(hub->route(1, 3), "videohub not connected");
    // The refusals that follow belong to the same outage: the log has them.
    ASSERT_TRUE(heard->waitForPrefix("log: videohub 'Main' failed: "));

    ASSERT_TRUE(fake.command("hold off"));
    ASSERT_TRUE(fake.command("back"));
    ASSERT_TRUE(connected(2));
    ASSERT_TRUE(heard->waitFor("system: resolved: videohub 'Main' is answering at " + host()));
    EXPECT_EQ(heard->countPrefix("system: resolved: "), 1);
    EXPECT_EQ(heard->count("vh: route map received: 4 output(s)"), 2);
    EXPECT_EQ(heard->countPrefix("route: "), 0);
    EXPECT_EQ(hub->snapshot().routing.size(), 4u);
    EXPECT_EQ(heard->countPrefix("fault: videohub 'Main' route out"), 2);
}

TEST_F(Faults, HostsThatCannotBeDialledAndHostsInBrackets) {
    // Nothing to dial: said at once, no retry until supervision restarts it.
    hub->configure(":9990", true);
    const std::string unusable = "fault: videohub 'Main': “:9990” is not a usable host:port — not connecting";
    ASSERT_TRUE(heard->waitFor(unusable));
    EXPECT_EQ(hub->state(), State::failed);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        hub->supervise();
        return heard->countPrefix("fault: videohub 'Main' had not tried to connect in ") > 0;
    }, 5s));
    ASSERT_TRUE(heard->waitFor(unusable, 2));
    EXPECT_EQ(heard->count("state: connecting"), 2);  // the first attempt and the restart, nothing between

    // Supervision leaves a connected or disabled client alone.
    heard->clear();
    hub->configure("[127.0.0.1]:" + std::to_string(fake.port()), true);
    ASSERT_TRUE(connected());
    hub->supervise();
    hub->configure("", false);
    ASSERT_TRUE(heard->waitFor("state: disabled"));
    hub->supervise();
    EXPECT_EQ(hub->snapshot().outputs, 4);  // what it knew stays on show
    ASSERT_TRUE(fake.waitFor([&] { return fake.closed() == 1; }));
    EXPECT_EQ(heard->countPrefix("fault: "), 0);
    EXPECT_EQ(hub->state(), State::disabled);

    // A name: while its first lookup runs the client waits, without a fault.
    hub->configure(testsupport::requireLocal("localhost:" + std::to_string(fake.port())), true);
    ASSERT_TRUE(connected(2));
    EXPECT_EQ(heard->countPrefix("fault: "), 0);
}

TEST_F(Faults, APeerThatSendsOnlyNoiseIsDroppedOnceForItsMissingDump) {
    // Bytes keep coming, so the silence rule never ends it; no status dump
    // ever comes, so it never counts as a router.
    ASSERT_TRUE(fake.command("babble on"));
    hub->configure(host(), true);
    const std::string noDump =
        "fault: videohub 'Main' sent no status dump in 0.25 s (peer not speaking the protocol?) — reconnecting";
    ASSERT_TRUE(heard->waitFor(noDump, 1, 20s));
    ASSERT_TRUE(heard->waitFor("state: failed", 1, 20s));
    // The retries meet the same peer: said once, the waits doubling.
    ASSERT_TRUE(heard->waitFor("state: connecting", 4, 20s));
    EXPECT_EQ(heard->count(noDump), 1);
    EXPECT_EQ(heard->countPrefix("fault: "), 1);
    // Each attempt lasts the rule's time, then waits a doubled retry delay.
    const auto t = connectingTimes();
    const auto q = vhtest::quick();
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_GE(t[i + 1] - t[i], q.silence + q.retryBase * (1 << i) - 0.001) << i;

    ASSERT_TRUE(fake.command("babble off"));
    ASSERT_TRUE(connected());
    ASSERT_TRUE(heard->waitFor("system: resolved: videohub 'Main' is answering at " + host(), 1, 20s));
    EXPECT_EQ(heard->countPrefix("system: resolved: "), 1);
    EXPECT_EQ(heard->countPrefix("fault: "), 1);
}

TEST_F(Faults, ALineCutOffAndTheRefusalsAfterItAreOneOutage) {
    hub->configure(host(), true);
    ASSERT_TRUE(connected());
    // Half a routing line, then the router goes and refuses for a while.
    ASSERT_TRUE(fake.command("send " + vhtest::hex("VIDEO OUTPUT ROUTING:\n0 ")));
    ASSERT_TRUE(fake.command("refuse"));
    ASSERT_TRUE(fake.command("close"));
    ASSERT_TRUE(heard->waitFor("fault: videohub 'Main' connection dropped", 1, 20s));
    ASSERT_TRUE(heard->waitFor("log: videohub 'Main' failed: Connection refused", 1, 20s));
    ASSERT_TRUE(heard->waitFor("state: connecting", 4, 20s));
    EXPECT_EQ(heard->countPrefix("fault: "), 1);
    EXPECT_EQ(heard->count("log: videohub 'Main' failed: Connection refused"), 1);

    ASSERT_TRUE(fake.command("back"));
    ASSERT_TRUE(connected(2));
    ASSERT_TRUE(heard->waitFor("system: resolved: videohub 'Main' is answering at " + host(), 1, 20s));
    EXPECT_EQ(heard->countPrefix("system: resolved: "), 1);
    EXPECT_EQ(heard->countPrefix("fault: "), 1);
    EXPECT_EQ(heard->countPrefix("route: "), 0);  // the half line changed nothing
}

TEST_F(Faults, SupervisionLeavesADroppedConnectionToItsRetry) {
    // A connection that lived past the supervision grace, then dropped: the
    // retry waits its turn, and the tick restarts nothing.
    auto timing = vhtest::quick();
    timing.retryBase = 1.5;
    hub = vhtest::client(*heard, "Main", timing);
    hub->configure(host(), true);
    ASSERT_TRUE(connected());
    const auto up = std::chrono::steady_clock::now();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return std::chrono::steady_clock::now() - up > 2 * std::chrono::duration<double>(timing.supervisionGrace);
        },
        20s));
    heard->clear();
    ASSERT_TRUE(fake.command("close"));
    ASSERT_TRUE(heard->waitFor("state: failed", 1, 20s));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            hub->supervise();
            return heard->has("state: connecting");
        },
        20s));
    EXPECT_EQ(heard->countPrefix("fault: videohub 'Main' had not tried to connect"), 0);
    const auto failedAt = heard->times("state: failed").front();
    EXPECT_GE(connectingTimes().front() - failedAt, timing.retryBase - 0.001);
    ASSERT_TRUE(connected(1));
}

TEST_F(Faults, TheRoutersOwnTextIsEscapedAndCut) {
    hub->configure(host(), true);
    ASSERT_TRUE(connected());
    const std::string model = "Hub\x01\x1b[2J" + std::string(400, 'x');
    ASSERT_TRUE(fake.command("send " + vhtest::hex("VIDEOHUB DEVICE:\nModel name: " + model +
                                                   "\nVideo inputs: 4\nVideo outputs: 4\n\n")));
    const std::string escaped = "Hub\\x01\\x1B[2J";
    const std::string shown = escaped + std::string(DeviceText::maxChars - escaped.size(), 'x') + "…";
    ASSERT_TRUE(heard->waitFor("system: videohub: " + shown + " (4×4)", 1, 20s));
    EXPECT_EQ(hub->snapshot().deviceName, model);  // kept as the router said it
}

// At quit the client stops for good: the retry it was waiting out when the
// quit came is dropped with the rest, so a router that comes back during
// the quit's wait is not reached. Another hub, refused after the halt and
// retried after a wait longer than any of the halted one's, shows that the
// dropped retry's time has passed.
TEST_F(Faults, ARetryPendingAtTheQuitsHaltReachesNoRouter) {
    auto timing = vhtest::quick();
    timing.retryCap = 0.12;  // a retry pending at the halt was due within this
    auto halted = vhtest::client(*heard, "Main", timing);
    ASSERT_TRUE(fake.command("refuse"));
    halted->configure(host(), true);
    ASSERT_TRUE(heard->waitFor("state: failed"));
    halted->haltForQuit();
    const int attempts = heard->count("state: connecting");
    ASSERT_TRUE(fake.command("back"));

    testsupport::TcpFake closed;
    ASSERT_TRUE(closed.ok()) << closed.error();
    ASSERT_TRUE(closed.command("refuse"));
    auto witnessHeard = std::make_shared<Heard>();
    auto witnessTiming = vhtest::quick();
    witnessTiming.retryBase = 10 * timing.retryCap;
    auto witness = vhtest::client(*witnessHeard, "Witness", witnessTiming);
    witness->configure(vhtest::at(closed.port()), true);
    ASSERT_TRUE(witnessHeard->waitFor("state: connecting", 2, testsupport::patience));

    ASSERT_TRUE(fake.sync());
    EXPECT_EQ(fake.accepted(), 0);
    EXPECT_EQ(heard->count("state: connecting"), attempts) << testing::PrintToString(heard->texts());
}
