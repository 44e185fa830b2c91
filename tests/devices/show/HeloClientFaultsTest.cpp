// The HELO client when HTTP goes wrong, against the fake HELO on this
// machine: each fault said once with its kind, state and detail however
// often the client retries, and its end said once when the device answers
// again; a redirect never followed, so a password never goes elsewhere; at
// most two connections to a device; hosts that make no URL; supervision
// and shutdown.
#include "devices/show/HeloClientRig.h"
#include "net/HttpRequests.h"

#include <gtest/gtest.h>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace helo_client_faults_test {

using namespace std::chrono_literals;
using helotest::HeloRig;
using helotest::hostOf;
using helotest::quick;
using helotest::requestsFor;
using helotest::requestsOf;
using testsupport::TcpFake;
using testsupport::waitUntil;

namespace {

const std::string heloFaultsRecordRead = "paramid=eParamID_ReplicatorRecordState";

struct HeloHttpFault {
    std::string name;
    std::vector<std::string> fakeArgs;
    std::vector<std::string> commands;  // given the fake once the client is connected
    std::string undo;                   // what brings the fake back
    std::string kind;
    std::string text;  // after "helo 'Rec': " and the host and a blank, or the whole fault text
    std::string detail;
    // A refused sign-in holds the password back until it is said to have
    // changed.
    bool tellPasswordChanged = false;
};

}  // namespace

TEST(HeloClientFaults, EachHttpFaultIsSaidOnceAndItsEndOnce) {
    // A second fake at another address of this machine: where a redirect
    // points. It must never be asked anything.
    TcpFake elsewhere(helotest::fake({"--host", testsupport::requireLocal("127.0.0.2")}));
    ASSERT_TRUE(elsewhere.ok()) << elsewhere.error();
    const std::string away = "http://" + hostOf(elsewhere, "127.0.0.2") + "/authenticator/login";

    const std::string notAnswering = "not answering at ";
    const std::vector<HeloHttpFault> cases = {
        {"refused connect", {}, {"refuse"}, "back", "fault-timing", notAnswering, "not answering"},
        {"accepts and never answers", {}, {"mute"}, "serve", "fault-timing", notAnswering, "not answering"},
        {"answers past the timeout", {}, {"late 0.9"}, "serve", "fault-timing", notAnswering, "not answering"},
        {"not HTTP at all", {}, {"garbage"}, "serve", "fault-timing", notAnswering, "not answering"},
        {"cut off in the body", {}, {"cut"}, "serve", "fault-timing", notAnswering, "not answering"},
        {"a body that never ends", {}, {"drip"}, "serve", "fault-timing", notAnswering, "not answering"},
        {"a body past 1 MiB", {}, {"huge 1048577"}, "serve", "fault-timing", notAnswering, "not answering"},
        {"truncated JSON",
         {},
         {"truncated"},
         "serve",
         "fault",
         "answered, but not as a HELO (no parameter in its reply) \u2014 nothing will be sent to it",
         "does not answer as a HELO"},
        {"redirect to another host",
         {},
         {"redirect " + away},
         "serve",
         "fault",
         "answered HTTP 302, not as a HELO \u2014 nothing will be sent to it",
         "does not answer as a HELO"},
        {"sign-in redirected to another host",
         {"--password", "pw"},
         {"redirectlogin " + away, "expire"},
         "serve",
         "fault",
         "answered the sign-in with HTTP 302 \u2014 nothing will be sent to it",
         "sign-in refused",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TcpFake fake(helotest::fake(c.fakeArgs));
        ASSERT_TRUE(fake.ok()) << fake.error();
        const std::string host = hostOf(fake);
        HeloRig rig("Rec", host, quick(), "pw");
        ASSERT_TRUE(waitUntil([&] { return rig.connected(); }, testsupport::patience)) << rig.log.dump();
        const std::string connected = "Rec: connected \u2014 AJA HELO at " + host;

        for (const auto& command : c.commands) ASSERT_TRUE(fake.command(command));
        const std::string fault = "helo 'Rec': " + (c.text == notAnswering ? notAnswering + host : host + " " + c.text);
        ASSERT_TRUE(waitUntil([&] { return rig.log.count(c.kind, fault) == 1; }, testsupport::patience)) << rig.log.dump();
        EXPECT_TRUE(waitUntil([&] { return rig.failedWith(c.detail); }, testsupport::patience)) << rig.log.dump();
        const auto failed = rig.snap();
        EXPECT_FALSE(failed.record || failed.stream);

        // Retries go on; the fault is not said again.
        // Each attempt is published as connecting, then failed.
        const int changes = rig.stateChanges.load();
        ASSERT_TRUE(waitUntil([&] { return rig.stateChanges.load() >= changes + 4; }, testsupport::patience)) << rig.log.dump();
        EXPECT_EQ(rig.log.count(c.kind, fault), 1) << rig.log.dump();

        ASSERT_TRUE(fake.command(c.undo));
        if (c.tellPasswordChanged) rig.client->passwordChanged();
        ASSERT_TRUE(
            waitUntil([&] { return rig.log.count("system", "resolved: helo 'Rec' is answering at " + host) == 1; }, testsupport::patience))
            << rig.log.dump();
        EXPECT_TRUE(waitUntil([&] { return rig.connected() && rig.snap().stream.has_value(); }, testsupport::patience));
        EXPECT_EQ(rig.snap().detail, std::nullopt);
        EXPECT_GE(rig.log.containing(connected), 2) << rig.log.dump();
    }
    ASSERT_TRUE(elsewhere.sync());
    EXPECT_TRUE(requestsOf(elsewhere).empty());
    EXPECT_EQ(elsewhere.accepted(), 0);
}

TEST(HeloClientFaults, AnAnswerOfExactly1MiBIsRead) {
    TcpFake fake(helotest::fake());
    ASSERT_TRUE(fake.ok()) << fake.error();
    ASSERT_TRUE(fake.command("huge 1048576"));
    HeloRig rig("Rec", hostOf(fake), quick());
    ASSERT_TRUE(waitUntil([&] { return rig.connected() && rig.snap().stream.has_value(); }, testsupport::patience)) << rig.log.dump();
    EXPECT_EQ(rig.log.containing("fault"), 0) << rig.log.dump();
}

TEST(HeloClientFaults, NeverMoreThanTwoConnectionsToTheHELO) {
    TcpFake fake(helotest::fake());
    ASSERT_TRUE(fake.ok()) << fake.error();
    auto timing = quick();
    timing.pollInterval = 0.05;
    timing.requestTimeout = 0.6;
    HeloRig rig("Rec", hostOf(fake), timing);
    ASSERT_TRUE(waitUntil([&] { return rig.connected(); }, testsupport::patience)) << rig.log.dump();
    ASSERT_TRUE(fake.command("late 0.1"));
    const HELO::Command commands[] = {HELO::Command::record,        HELO::Command::stream, HELO::Command::stopRecording,
                                      HELO::Command::stopStreaming, HELO::Command::record, HELO::Command::stream};
    for (auto c : commands) EXPECT_EQ(rig.client->command(c), SendOutcome::sent());
    ASSERT_TRUE(waitUntil([&] { return requestsFor(fake, "action=set").size() == 6; }, testsupport::patience)) << rig.log.dump();
    ASSERT_TRUE(waitUntil([&] { return rig.log.count("helo", "Rec: rec recording \u00B7 stream streaming") >= 1; }, testsupport::patience))
        << rig.log.dump();
    ASSERT_TRUE(fake.sync());
    EXPECT_LE(helotest::mostOpenAtOnce(fake), HttpRequests::maxUnderWay);
    EXPECT_EQ(rig.log.containing("fault"), 0) << rig.log.dump();

    // Requests given up leave no connection behind them: a device that
    // never answers, and one that answers too slowly to finish in time.
    for (const std::string mode : {"mute", "drip"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(fake.command("serve"));
        ASSERT_TRUE(waitUntil([&] { return rig.connected(); }, testsupport::patience)) << rig.log.dump();
        ASSERT_TRUE(fake.command(mode));
        const int changes = rig.stateChanges.load();
        ASSERT_TRUE(waitUntil([&] { return rig.stateChanges.load() >= changes + 10; }, 30s)) << rig.log.dump();
        ASSERT_TRUE(fake.sync());
        EXPECT_LE(helotest::mostOpenAtOnce(fake), HttpRequests::maxUnderWay) << [&] {
            std::string all;
            for (const auto& line : fake.lines()) all += line + "\n";
            return all;
        }();
    }
    ASSERT_TRUE(fake.command("serve"));
}

TEST(HeloClientFaults, AHostThatMakesNoURLIsSaidOnceAndNeverRetried) {
    auto timing = quick();
    timing.supervisionGrace = 0;
    for (const std::string host :
         {"", "   ", "helo 1", "http://127.0.0.1", "127.0.0.1/x", "x@127.0.0.1", ":80", "helo_1", "127.0.0.1\n"}) {
        SCOPED_TRACE(host);
        ASSERT_FALSE(HELO::url(host, "/"));  // nothing can be asked of it
        HeloRig rig("Rec", host, timing);
        ASSERT_TRUE(waitUntil([&] { return rig.failedWith("not a usable address"); }, testsupport::patience)) << rig.log.dump();
        const std::string text =
            "helo 'Rec': \u201C" + host + "\u201D is not a usable host or host:port \u2014 not connecting";
        EXPECT_EQ(rig.log.count("fault", text), 1) << rig.log.dump();
        // Supervision leaves it alone; shutdown, queued after, is the mark
        // that supervision has had its turn.
        const int before = rig.stateChanges.load();
        rig.client->supervise();
        rig.client->shutdown();
        ASSERT_TRUE(waitUntil([&] { return rig.stateChanges.load() > before; }, testsupport::patience));
        EXPECT_EQ(rig.log.events().size(), 1u) << rig.log.dump();
        EXPECT_EQ(rig.client->command(HELO::Command::record),
                  SendOutcome::refused("HELO 'Rec' not connected \u2014 nothing sent"));
    }
}

TEST(HeloClientFaults, SupervisionRestartsAClientWhoseRetryIsFarOff) {
    TcpFake fake(helotest::fake());
    ASSERT_TRUE(fake.ok()) << fake.error();
    const std::string host = hostOf(fake);
    ASSERT_TRUE(fake.command("refuse"));
    auto timing = quick();
    timing.retryFloor = 600;  // the first retry would come long after the test
    timing.supervisionGrace = 0.2;
    HeloRig rig("Rec", host, timing);
    ASSERT_TRUE(waitUntil([&] { return rig.failedWith("not answering"); }, testsupport::patience)) << rig.log.dump();
    ASSERT_TRUE(fake.command("back"));

    // Each tick before the grace is over does nothing.
    ASSERT_TRUE(waitUntil(
        [&] {
            rig.client->supervise();
            return rig.log.containing("had not tried to connect in") == 1;
        },
        5s))
        << rig.log.dump();
    EXPECT_EQ(rig.log.count("fault", "helo 'Rec' had not tried to connect in 0 s \u2014 restarting it"), 1)
        << rig.log.dump();
    ASSERT_TRUE(waitUntil([&] { return rig.connected(); }, testsupport::patience)) << rig.log.dump();
    rig.client->supervise();  // a connected client is left alone
    ASSERT_TRUE(waitUntil([&] { return rig.snap().stream.has_value(); }, testsupport::patience));
    EXPECT_EQ(rig.log.containing("had not tried to connect in"), 1);
}

TEST(HeloClientFaults, ShutdownWhileARequestIsUnderWayEndsItWithoutAWord) {
    TcpFake fake(helotest::fake());
    ASSERT_TRUE(fake.ok()) << fake.error();
    ASSERT_TRUE(fake.command("late 0.5"));
    auto timing = quick();
    timing.requestTimeout = 30;
    HeloRig rig("Rec", hostOf(fake), timing);
    ASSERT_TRUE(waitUntil([&] { return requestsOf(fake).size() == 1; }, testsupport::patience));
    rig.client->shutdown();
    ASSERT_TRUE(waitUntil([&] { return rig.snap().state == HeloClient::State::failed; }, testsupport::patience));
    // The request is ended: the fake's late answer finds the connection
    // closed, where a request still under way would have kept it open.
    ASSERT_TRUE(waitUntil([&] { return fake.closed() == 1; }, testsupport::patience)) << [&] {
        std::string all;
        for (const auto& line : fake.lines()) all += line + "\n";
        return all;
    }();
    rig.client->supervise();
    rig.client->passwordChanged();
    EXPECT_EQ(rig.client->command(HELO::Command::stream),
              SendOutcome::refused("HELO 'Rec' not connected \u2014 nothing sent"));
    EXPECT_TRUE(rig.log.events().empty()) << rig.log.dump();
    EXPECT_EQ(requestsOf(fake).size(), 1u);
}

TEST(HeloClientFaults, AStandInStartsNothingAndRefusesEveryCommand) {
    HeloClient standIn("Rec", testsupport::requireLocal("127.0.0.1"));
    EXPECT_EQ(standIn.snapshot().state, HeloClient::State::connecting);
    EXPECT_EQ(standIn.command(HELO::Command::record),
              SendOutcome::refused("HELO 'Rec' not connected \u2014 nothing sent"));
    standIn.supervise();
    standIn.passwordChanged();
    standIn.shutdown();
    EXPECT_EQ(standIn.snapshot().state, HeloClient::State::connecting);
}

}  // namespace helo_client_faults_test
