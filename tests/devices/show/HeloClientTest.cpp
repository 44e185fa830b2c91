// The HELO client against a fake HELO (tests/peers/helo_fake.py) on this
// machine: signing in when the device asks, one sign-in for every request
// that meets a 404 at once, the memory of a refused password, commands and
// the poll that follows them, the holds before an engine's failure is said,
// and a stream state the device does not answer.
#include "devices/show/HeloClientRig.h"

#include <gtest/gtest.h>

#include <set>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace helo_client_test {

using namespace std::chrono_literals;
using helotest::HeloRig;
using helotest::hostOf;
using helotest::quick;
using helotest::requestsFor;
using helotest::requestsOf;
using helotest::signInsOf;
using testsupport::TcpFake;
using testsupport::waitUntil;

namespace {

const std::string heloRecordRead = "paramid=eParamID_ReplicatorRecordState";
const std::string heloRecordSet = "/config?action=set&paramid=eParamID_ReplicatorCommand&value=1";

}  // namespace

TEST(HeloClient, SignsInWhenTheHELOAsksCarriesOnlyItsSessionAndSaysSo) {
    TcpFake fake(helotest::fake({"--password", "s3cret &=+é"}));
    ASSERT_TRUE(fake.ok()) << fake.error();
    const std::string host = hostOf(fake);
    HeloRig rig("Rec", host, quick(), "s3cret &=+é");

    ASSERT_TRUE(waitUntil(
        [&] { return rig.log.count("helo", "Rec: connected \u2014 AJA HELO at " + host + ", signed in") == 1; }, 5s))
        << rig.log.dump();
    ASSERT_TRUE(waitUntil([&] { return rig.log.count("helo", "Rec: rec idle \u00B7 stream idle") == 1; }, testsupport::patience))
        << rig.log.dump();
    ASSERT_TRUE(fake.sync());
    const auto snap = rig.snap();
    EXPECT_EQ(snap.state, HeloClient::State::connected);
    EXPECT_EQ(snap.detail, std::nullopt);
    ASSERT_TRUE(snap.record && snap.stream);
    EXPECT_EQ(snap.record->name, "eRRSIdle");
    EXPECT_TRUE(snap.faults.empty());

    // The password went whole, encoded as a form, to the sign-in only.
    const auto signIns = signInsOf(fake);
    ASSERT_EQ(signIns.size(), 1u);
    EXPECT_EQ(signIns[0].verdict, "ok");
    EXPECT_EQ(signIns[0].password, "s3cret%20%26%3D%2B%C3%A9");

    // Before the sign-in no cookie; the sign-in itself none; after it, the
    // session alone (never the other cookie the HELO set).
    ASSERT_TRUE(waitUntil([&] { return requestsOf(fake).size() >= 6; }, testsupport::patience));
    const auto seen = requestsOf(fake);
    EXPECT_EQ(seen[0].cookie, "-");
    EXPECT_EQ(seen[1].method, "POST");
    EXPECT_EQ(seen[1].path, "/authenticator/login");
    EXPECT_EQ(seen[1].cookie, "-");
    std::set<std::string> cookies;
    for (std::size_t i = 2; i < seen.size(); ++i) cookies.insert(seen[i].cookie);
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_TRUE(cookies.begin()->starts_with("session=")) << *cookies.begin();
    EXPECT_EQ(cookies.begin()->find("theme"), std::string::npos);

    // No word the client says carries the password.
    EXPECT_EQ(rig.log.containing("s3cret"), 0) << rig.log.dump();

    // The password is asked on the client's own queue, outside its lock.
    for (const auto& thread : rig.threadsAsked()) EXPECT_EQ(thread, "parlane.helo.Rec");
}

TEST(HeloClient, AHELOWithoutSignInIsConnectedWithoutAskingForAPassword) {
    TcpFake fake(helotest::fake());
    ASSERT_TRUE(fake.ok()) << fake.error();
    const std::string host = hostOf(fake);
    HeloRig rig("Rec", host, quick(), "unused");
    ASSERT_TRUE(waitUntil([&] { return rig.log.count("helo", "Rec: connected \u2014 AJA HELO at " + host) == 1; }, testsupport::patience))
        << rig.log.dump();
    ASSERT_TRUE(waitUntil([&] { return requestsOf(fake).size() >= 4; }, testsupport::patience));
    EXPECT_EQ(rig.asks.load(), 0);
    for (const auto& s : requestsOf(fake)) EXPECT_EQ(s.cookie, "-");
}

TEST(HeloClient, AReadAndACommandMeeting404TogetherMakeOneSignInAndBothGoOn) {
    TcpFake fake(helotest::fake({"--password", "pw"}));
    ASSERT_TRUE(fake.ok()) << fake.error();
    const std::string host = hostOf(fake);
    // The fake holds the command's 404 until the poll's request comes too: on
    // a loaded machine that can outlast the quick timing's request timeout.
    auto timing = quick();
    timing.requestTimeout = 3.0;
    HeloRig rig("Rec", host, timing, "pw");
    ASSERT_TRUE(waitUntil([&] { return rig.log.count("helo", "Rec: rec idle \u00B7 stream idle") == 1; }, testsupport::patience))
        << rig.log.dump();

    // The session ends; the next poll and the command both meet the 404
    // before either is answered.
    ASSERT_TRUE(fake.command("together 2"));
    ASSERT_TRUE(fake.command("expire"));
    EXPECT_EQ(rig.client->command(HELO::Command::record), SendOutcome::sent());
    ASSERT_TRUE(waitUntil([&] { return rig.log.count("helo", "Rec: rec recording \u00B7 stream idle") == 1; }, testsupport::patience))
        << rig.log.dump();
    ASSERT_TRUE(fake.sync());

    EXPECT_EQ(signInsOf(fake).size(), 2u);  // the first connection's, and one for both
    const auto sets = requestsFor(fake, heloRecordSet);
    ASSERT_EQ(sets.size(), 2u);  // met the 404, then again once signed in
    EXPECT_NE(sets[0].cookie, sets[1].cookie);
    EXPECT_TRUE(rig.connected());
    EXPECT_EQ(rig.log.containing("fault"), 0) << rig.log.dump();
    EXPECT_EQ(rig.log.count("helo", "Rec: connected \u2014 AJA HELO at " + host + ", signed in"), 1);
}

TEST(HeloClient, ARefusedPasswordIsNotOfferedAgainUntilItsMemoryEnds) {
    TcpFake fake(helotest::fake({"--password", "right"}));
    ASSERT_TRUE(fake.ok()) << fake.error();
    const std::string host = hostOf(fake);
    auto timing = quick();
    timing.refusalMemory = 1.5;
    HeloRig rig("Rec", host, timing, "wrong");

    const std::string refused =
        "helo 'Rec': " + host +
        " did not take the password saved for it on this computer \u2014 nothing will be sent to it";
    ASSERT_TRUE(waitUntil([&] { return rig.log.count("fault", refused) == 1; }, testsupport::patience)) << rig.log.dump();
    EXPECT_TRUE(waitUntil([&] { return rig.failedWith("password refused"); }, testsupport::patience));
    ASSERT_TRUE(waitUntil([&] { return signInsOf(fake).size() >= 2; }, testsupport::patience));
    const auto signIns = signInsOf(fake);
    EXPECT_GE(signIns[1].at - signIns[0].at, timing.refusalMemory);
    // Retries went on meanwhile, each answered from memory.
    int readsBetween = 0;
    for (const auto& s : requestsFor(fake, heloRecordRead))
        if (s.at > signIns[0].at && s.at < signIns[1].at) ++readsBetween;
    EXPECT_GE(readsBetween, 3);
    EXPECT_EQ(rig.log.count("fault", refused), 1) << rig.log.dump();
}

TEST(HeloClient, APasswordChangeOffersThePasswordAtOnceAndANewOneSignsIn) {
    TcpFake fake(helotest::fake({"--password", "right"}));
    ASSERT_TRUE(fake.ok()) << fake.error();
    const std::string host = hostOf(fake);
    HeloRig rig("Rec", host, quick(), "wrong");
    ASSERT_TRUE(waitUntil([&] { return rig.failedWith("password refused"); }, testsupport::patience)) << rig.log.dump();
    ASSERT_TRUE(fake.sync());
    ASSERT_EQ(signInsOf(fake).size(), 1u);

    // Told the password changed, it offers it again at once, memory or not.
    rig.client->passwordChanged();
    ASSERT_TRUE(waitUntil([&] { return signInsOf(fake).size() == 2; }, testsupport::patience));

    rig.setPassword("right");
    rig.client->passwordChanged();
    ASSERT_TRUE(waitUntil([&] { return rig.connected(); }, testsupport::patience)) << rig.log.dump();
    ASSERT_TRUE(fake.sync());
    EXPECT_EQ(signInsOf(fake).back().verdict, "ok");
    EXPECT_TRUE(
        waitUntil([&] { return rig.log.count("system", "resolved: helo 'Rec' is answering at " + host) == 1; }, testsupport::patience))
        << rig.log.dump();
}

TEST(HeloClient, NoSavedPasswordIsTheLong404TextAndRetriesBackOffWithoutSigningIn) {
    TcpFake fake(helotest::fake({"--password", "pw"}));
    ASSERT_TRUE(fake.ok()) << fake.error();
    const std::string host = hostOf(fake);
    auto timing = quick();
    timing.retryFloor = 0.1;
    timing.retryCap = 0.8;
    HeloRig rig("Rec", host, timing, std::nullopt);

    const std::string text = "helo 'Rec': " + host +
                             " answered 404 \u2014 either this is not a HELO, or its User Authentication is on and no "
                             "password is saved for it on this computer (Password\u2026 under the HELO table) \u2014 "
                             "nothing will be sent to it";
    ASSERT_TRUE(waitUntil([&] { return requestsFor(fake, heloRecordRead).size() >= 6; }, testsupport::patience)) << rig.log.dump();
    EXPECT_EQ(rig.log.count("fault", text), 1) << rig.log.dump();
    EXPECT_TRUE(waitUntil([&] { return rig.failedWith("404 \u2014 not a HELO, or needs a password"); }, testsupport::patience));
    ASSERT_TRUE(fake.sync());
    EXPECT_TRUE(signInsOf(fake).empty());
    EXPECT_GE(rig.asks.load(), 5);  // asked afresh at each attempt, never kept

    // The waits double from the floor to the cap: 0.1, 0.2, 0.4, 0.8, 0.8.
    const auto reads = requestsFor(fake, heloRecordRead);
    const double waits[] = {0.1, 0.2, 0.4, 0.8, 0.8};
    for (std::size_t i = 1; i < 6; ++i) EXPECT_GE(reads[i].at - reads[i - 1].at, waits[i - 1] * 0.95) << i;
}

TEST(HeloClient, APasswordTakenButStill404IsHeldBackAsRefused) {
    TcpFake fake(helotest::fake({"--password", "pw"}));
    ASSERT_TRUE(fake.ok()) << fake.error();
    ASSERT_TRUE(fake.command("ignore on"));
    const std::string host = hostOf(fake);
    HeloRig rig("Rec", host, quick(), "pw");
    const std::string text =
        "helo 'Rec': " + host +
        " took the password saved for it and still answers 404 \u2014 not a HELO \u2014 nothing will be sent to it";
    ASSERT_TRUE(waitUntil([&] { return rig.log.count("fault", text) == 1; }, testsupport::patience)) << rig.log.dump();
    EXPECT_TRUE(waitUntil([&] { return rig.failedWith("404 after signing in"); }, testsupport::patience));
    ASSERT_TRUE(waitUntil([&] { return requestsFor(fake, heloRecordRead).size() >= 6; }, testsupport::patience));
    EXPECT_EQ(signInsOf(fake).size(), 1u);
}

TEST(HeloClient, ACommandIsSentOnceAndAPollFollowsItsAnswerHalfASecondLater) {
    TcpFake fake(helotest::fake());
    ASSERT_TRUE(fake.ok()) << fake.error();
    const std::string host = hostOf(fake);
    auto timing = quick();
    timing.pollInterval = 600;  // only the command's own poll reads the state
    // A read that outlasts its timeout on a busy machine is read again, and
    // this case counts reads: the timeout is the one that tells no failure.
    timing.requestTimeout = 5.0;
    HeloRig rig("Rec", host, timing);
    ASSERT_TRUE(waitUntil([&] { return rig.log.count("helo", "Rec: rec idle \u00B7 stream idle") == 1; }, testsupport::patience))
        << rig.log.dump();

    EXPECT_EQ(rig.client->command(HELO::Command::record), SendOutcome::sent());
    ASSERT_TRUE(waitUntil([&] { return rig.log.count("helo", "Rec: rec recording \u00B7 stream idle") == 1; }, testsupport::patience))
        << rig.log.dump();
    ASSERT_TRUE(fake.sync());
    const auto sets = requestsFor(fake, "action=set");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].method, "GET");
    EXPECT_EQ(sets[0].path, heloRecordSet);
    const auto reads = requestsFor(fake, heloRecordRead);
    ASSERT_EQ(reads.size(), 2u);  // the identification's, and the one after the command
    EXPECT_GE(reads[1].at - sets[0].at, timing.afterCommand);
}

TEST(HeloClient, ACommandNotTakenIsSaidOnceAndTheClientStaysConnected) {
    struct Case {
        std::string name, fakeCommand, text;
    };
    TcpFake fake(helotest::fake());
    ASSERT_TRUE(fake.ok()) << fake.error();
    const std::string host = hostOf(fake);
    const std::vector<Case> cases = {
        {"500", "status 500", "helo 'Rec': record was not taken \u2014 " + host + " answered HTTP 500, not as a HELO"},
        {"400", "status 400", "helo 'Rec': record was not taken \u2014 " + host + " answered HTTP 400, not as a HELO"},
        {"407", "status 407", "helo 'Rec': record was not taken \u2014 " + host + " answered HTTP 407, not as a HELO"},
        {"404 with no password", "status 404",
         "helo 'Rec': record was not taken \u2014 " + host +
             " answered 404 \u2014 either this is not a HELO, or its User Authentication is on and no password is "
             "saved for it on this computer (Password\u2026 under the HELO table)"},
        {"no answer", "mute", "helo 'Rec': no answer to record from " + host + " \u2014 it may not have been taken"},
    };
    auto timing = quick();
    timing.pollInterval = 600;  // the command alone is asked
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fake.command("serve"));
        ASSERT_TRUE(fake.command("status 0"));
        HeloRig rig("Rec", host, timing);
        ASSERT_TRUE(waitUntil([&] { return rig.log.count("helo", "Rec: rec idle \u00B7 stream idle") == 1; }, testsupport::patience))
            << rig.log.dump();
        ASSERT_TRUE(fake.sync());
        const auto before = requestsFor(fake, "action=set").size();
        ASSERT_TRUE(fake.command(c.fakeCommand));
        EXPECT_EQ(rig.client->command(HELO::Command::record), SendOutcome::sent());
        ASSERT_TRUE(waitUntil([&] { return rig.log.count("fault", c.text) == 1; }, testsupport::patience)) << rig.log.dump();
        ASSERT_TRUE(fake.sync());
        EXPECT_TRUE(rig.connected()) << rig.log.dump();
        EXPECT_EQ(requestsFor(fake, "action=set").size(), before + 1);  // never repeated
    }
    ASSERT_TRUE(fake.command("serve"));
}

TEST(HeloClient, AFailingEngineIsSaidOnlyOnceItOutlastsItsHold) {
    struct Case {
        std::string name;
        int from, to;
        double hold;
        std::string failing;
    };
    const auto timing = quick();
    const std::vector<Case> cases = {
        {"stopped straight from recording to failing in idle", 2, 3, timing.closingHold,
         "rec failing in idle \u00B7 stream idle"},
        {"idle to failing in record", 1, 4, timing.failingHold, "rec failing in record \u00B7 stream idle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TcpFake fake(helotest::fake());
        ASSERT_TRUE(fake.ok()) << fake.error();
        ASSERT_TRUE(fake.command("set record " + std::to_string(c.from)));
        HeloRig rig("Rec", hostOf(fake), timing);
        ASSERT_TRUE(waitUntil([&] { return rig.connected() && rig.snap().stream.has_value(); }, testsupport::patience)) << rig.log.dump();

        ASSERT_TRUE(fake.command("set record " + std::to_string(c.to)));
        const double changed = helotest::monoSeconds();
        const std::string fault = "helo 'Rec': " + c.failing;
        ASSERT_TRUE(waitUntil([&] { return rig.log.count("fault", fault) == 1; }, testsupport::patience)) << rig.log.dump();
        EXPECT_GE(helotest::monoSeconds() - changed, c.hold);
        EXPECT_EQ(rig.snap().faults, std::set<HELO::Engine>{HELO::Engine::record});
        EXPECT_EQ(rig.log.count("helo", "Rec: " + c.failing), 0) << rig.log.dump();  // never said as plain state

        ASSERT_TRUE(fake.command("set record 1"));
        ASSERT_TRUE(waitUntil(
            [&] {
                return rig.log.count("system",
                                     "resolved: helo 'Rec' is no longer failing \u2014 rec idle \u00B7 stream idle") ==
                       1;
            },
            5s))
            << rig.log.dump();
        EXPECT_TRUE(rig.snap().faults.empty());
    }
}

TEST(HeloClient, EarlyInAHeldFailureTheStateIsReadAgainSoon) {
    TcpFake fake(helotest::fake());
    ASSERT_TRUE(fake.ok()) << fake.error();
    auto timing = quick();
    // Each look again is two requests to the fake: the hold is long enough
    // for two of them to fit even when a loaded machine answers slowly.
    timing.pollInterval = 3.0;
    timing.failingHold = 1.0;
    HeloRig rig("Rec", hostOf(fake), timing);
    ASSERT_TRUE(waitUntil([&] { return rig.connected() && rig.snap().stream.has_value(); }, testsupport::patience)) << rig.log.dump();
    ASSERT_TRUE(fake.command("set record 4"));
    const double changed = helotest::monoSeconds();
    ASSERT_TRUE(waitUntil(
        [&] { return rig.log.count("fault", "helo 'Rec': rec failing in record \u00B7 stream idle") == 1; }, 15s))
        << rig.log.dump();
    ASSERT_TRUE(fake.sync());
    // Between the timer's polls, reads come at the short interval.
    int quickOnes = 0;
    const auto reads = requestsFor(fake, heloRecordRead);
    for (std::size_t i = 1; i < reads.size(); ++i)
        if (reads[i].at > changed && reads[i].at - reads[i - 1].at < timing.pollInterval / 3) ++quickOnes;
    EXPECT_GE(quickOnes, 2);
}

TEST(HeloClient, AStreamStateNotAnsweredTwiceInARowIsSaidOnceAndItsReturnOnce) {
    TcpFake fake(helotest::fake());
    ASSERT_TRUE(fake.ok()) << fake.error();
    const std::string host = hostOf(fake);
    HeloRig rig("Rec", host, quick());
    ASSERT_TRUE(waitUntil([&] { return rig.log.count("helo", "Rec: rec idle \u00B7 stream idle") == 1; }, testsupport::patience))
        << rig.log.dump();

    ASSERT_TRUE(fake.command("streamnot on"));
    const std::string fault =
        "helo 'Rec': " + host +
        " answers for its recording as a HELO does, but not for its stream \u2014 what its stream "
        "is doing is not known here; stream commands are still sent";
    ASSERT_TRUE(waitUntil([&] { return rig.log.count("fault", fault) == 1; }, testsupport::patience)) << rig.log.dump();
    ASSERT_TRUE(fake.sync());
    // The first unanswered read only dropped the stream from the state.
    const auto events = rig.log.events();
    const auto said =
        std::find(events.begin(), events.end(), std::make_pair(std::string("helo"), std::string("Rec: rec idle")));
    const auto faulted = std::find(events.begin(), events.end(), std::make_pair(std::string("fault"), fault));
    EXPECT_LT(said, faulted) << rig.log.dump();
    EXPECT_FALSE(rig.snap().stream.has_value());
    EXPECT_TRUE(rig.connected());
    const auto reads = requestsFor(fake, "StreamState").size();
    ASSERT_TRUE(waitUntil([&] { return requestsFor(fake, "StreamState").size() >= reads + 3; }, testsupport::patience));
    EXPECT_EQ(rig.log.count("fault", fault), 1);

    ASSERT_TRUE(fake.command("streamnot off"));
    ASSERT_TRUE(
        waitUntil([&] { return rig.log.count("system", "resolved: helo 'Rec' answers for its stream") == 1; }, testsupport::patience))
        << rig.log.dump();
    EXPECT_TRUE(rig.snap().stream.has_value());
}

}  // namespace helo_client_test
