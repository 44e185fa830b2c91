// The HyperDeck client when the deck or the network misbehaves: every fault
// with its text and kind, the state it leaves and the way back: one FAULT
// row when a failure begins, one "resolved: " row when the deck answers.
#include "devices/video/DeckRig.h"
#include "net/DeviceText.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using DeckState = HyperDeckClient::State;

namespace {

const std::string kDeckUp = "hdk: Deck: connected — HyperDeck Studio Mini · protocol 1.11";

struct DeckFaults : ::testing::Test {
    testsupport::TcpFake fake{{.script = "hyperdeck_fake.py"}};
    std::shared_ptr<devtest::Heard> heard = std::make_shared<devtest::Heard>();
    void SetUp() override { ASSERT_TRUE(fake.ok()) << fake.error(); }
    std::string host() const { return devtest::at(fake.port()); }
    bool connected(int times = 1) const {
        return heard->waitFor("hdk: Deck: connected — HyperDeck Studio Mini · protocol 1.11", times);
    }
};

// The polls ("transport info") the deck was sent on connection k, or on all
// of them when k is 0.
std::size_t polls(const testsupport::TcpFake& deck, int k = 0) {
    const std::string all = deck.received(k);
    std::size_t n = 0;
    for (auto at = all.find("transport info"); at != std::string::npos; at = all.find("transport info", at + 1)) ++n;
    return n;
}

}  // namespace

TEST_F(DeckFaults, ARefusedConnectIsSaidOnceRetriedWithDoublingWaitsAndForgottenWhenTheDeckAnswers) {
    ASSERT_TRUE(fake.command("refuse"));
    auto deck = decktest::deck(*heard, host());
    ASSERT_TRUE(heard->waitFor("state: connecting", 7, testsupport::patience));
    EXPECT_EQ(heard->count("fault: hyperdeck 'Deck' failed: Connection refused"), 1);
    EXPECT_EQ(heard->countPrefix("fault: "), 1);
    const auto t = heard->times("state: connecting");
    const double base = decktest::quickDeck().retryBase;
    const std::vector<double> waits{base, 2 * base, 4 * base, 8 * base, 10 * base, 10 * base};
    for (std::size_t i = 0; i < waits.size(); ++i) EXPECT_GE(t[i + 1] - t[i], waits[i] - 0.001) << i;
    EXPECT_LT(t[6] - t[5], 16 * base);

    ASSERT_TRUE(fake.command("back"));
    ASSERT_TRUE(connected());
    ASSERT_TRUE(heard->waitFor("system: resolved: hyperdeck 'Deck' is answering at " + host()));
    EXPECT_EQ(heard->countPrefix("system: resolved: "), 1);
    EXPECT_EQ(heard->countPrefix("log: "), 0);

    // The deck's answer forgot the fault: the next outage is news, said by
    // its first failure; the refusals after it are the same outage, kept
    // for the session log only, as those of the first outage were.
    const std::string refusedAgain = "fault-log: hyperdeck 'Deck' failed: Connection refused";
    const int refusedBefore = heard->count(refusedAgain);
    ASSERT_TRUE(fake.command("refuse"));
    ASSERT_TRUE(fake.command("close"));
    ASSERT_TRUE(heard->waitFor(refusedAgain, refusedBefore + 1));
    EXPECT_EQ(heard->count("fault: hyperdeck 'Deck' failed: The remote host closed the connection"), 1)
        << ::testing::PrintToString(heard->texts());
    EXPECT_EQ(heard->countPrefix("fault: "), 2);
    ASSERT_TRUE(fake.command("back"));
    ASSERT_TRUE(connected(2));
}

TEST_F(DeckFaults, AConnectThatHangsEndsAtTheDeadline) {
    testsupport::TcpFake hung({.args = {"--full-backlog"}});
    ASSERT_TRUE(hung.ok()) << hung.error();
    const std::string at = devtest::at(hung.port());
    auto deck = decktest::deck(*heard, at);
    ASSERT_TRUE(heard->waitFor("fault: hyperdeck 'Deck': not answering at " + at));
    ASSERT_TRUE(heard->waitFor("state: connecting", 3));
    EXPECT_EQ(heard->count("fault: hyperdeck 'Deck': not answering at " + at), 1);
    const auto t = heard->times("state: connecting");
    EXPECT_GE(t[1] - t[0], decktest::quickDeck().connectDeadline);
    EXPECT_EQ(deck->snapshot().state == DeckState::connected, false);
}

TEST_F(DeckFaults, ADeckThatNeverSpeaksOrStopsAnsweringIsDroppedForSilence) {
    for (const bool afterInfo : {false, true}) {
        heard->clear();
        ASSERT_TRUE(fake.command(afterInfo ? "serve" : "mute"));
        auto deck = decktest::deck(*heard, host());
        if (afterInfo) {
            ASSERT_TRUE(connected());
            ASSERT_TRUE(fake.command("stall"));
        }
        ASSERT_TRUE(heard->waitFor("fault: hyperdeck 'Deck' silent for 0.5 s — reconnecting")) << afterInfo;
        ASSERT_TRUE(heard->waitFor("state: connecting", 2));
        deck->shutdown();
        ASSERT_TRUE(heard->waitFor("state: failed", 2));
        ASSERT_TRUE(fake.command("serve"));
        ASSERT_TRUE(fake.command("close"));
    }
}

TEST_F(DeckFaults, GarbageKeepsTheConnectionAndAnOverflowReconnects) {
    auto deck = decktest::deck(*heard, host());
    ASSERT_TRUE(connected());
    ASSERT_TRUE(fake.command("garbage 5000"));
    // The garbage heads the next line or block; what follows is read as before.
    const auto closedBefore = fake.closed();
    ASSERT_TRUE(fake.command("send " + devtest::hex("\r\n\r\n201 busy\r\n")));
    ASSERT_TRUE(heard->waitFor("hdk: Deck: 201 busy"));
    ASSERT_TRUE(fake.sync());
    EXPECT_EQ(deck->snapshot().state, DeckState::connected);
    EXPECT_EQ(fake.closed(), closedBefore);

    // 256 KiB waiting with no line end is kept; one more byte is not.
    ASSERT_TRUE(fake.command("send " + devtest::hex("\r\n")));
    ASSERT_TRUE(fake.command("flood 262145", 20s));
    ASSERT_TRUE(heard->waitFor("fault: hyperdeck 'Deck' buffer overflow — reconnecting"));
    ASSERT_TRUE(connected(2));
}

TEST_F(DeckFaults, UnusableHostsAreSaidAtEveryAttemptAndRestartedOnlyBySupervision) {
    auto deck = decktest::deck(*heard, ":9993");
    const std::string unusable = "fault: hyperdeck 'Deck': “:9993” is not a usable host:port — not connecting";
    ASSERT_TRUE(heard->waitFor(unusable));
    ASSERT_TRUE(heard->waitFor("state: failed"));  // said just after the fault
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            deck->supervise();
            return heard->countPrefix("fault: hyperdeck 'Deck' had not tried to connect in ") > 0;
        },
        5s));
    ASSERT_TRUE(heard->waitFor(unusable, 2));
    EXPECT_EQ(heard->count("state: connecting"), 0);

    // An empty host is never tried again.
    heard->clear();
    auto none = decktest::deck(*heard, "");
    const std::string empty = "fault: hyperdeck 'Deck': “” is not a usable host:port — not connecting";
    ASSERT_TRUE(heard->waitFor(empty));
    none->shutdown();
    ASSERT_TRUE(heard->waitFor("state: failed", 2));
    EXPECT_EQ(heard->count(empty), 1);
    EXPECT_EQ(heard->countPrefix("fault"), 1);  // the one line: no restart, no other fault
}

TEST_F(DeckFaults, ASessionHeldByAnotherControllerIsSaidOnceAndRetriedAtDoublingWaits) {
    ASSERT_TRUE(fake.command("held"));
    auto timing = decktest::quickDeck();
    timing.connectDeadline = 5;  // a loaded machine's slow connect is not this test's fault
    auto deck = decktest::deck(*heard, host(), timing);
    // One "failed" per attempt: the close that follows the 120 is not seen.
    ASSERT_TRUE(heard->waitFor("state: failed", 6, 15s));
    EXPECT_EQ(heard->count("fault: hyperdeck 'Deck': 120 connection rejected"), 1);
    EXPECT_EQ(heard->countPrefix("fault: "), 1);
    const auto t = heard->times("state: failed");
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_GE(t[i + 1] - t[i], std::min(timing.retryBase * double(1 << i), timing.retryCap) - 0.001) << i;

    ASSERT_TRUE(fake.command("free"));
    ASSERT_TRUE(heard->waitFor(kDeckUp, 1, 15s));
    ASSERT_TRUE(heard->waitFor("system: resolved: hyperdeck 'Deck' is answering at " + host(), 1, 15s));
    EXPECT_EQ(heard->count("fault: hyperdeck 'Deck': 120 connection rejected"), 1);
    EXPECT_EQ(heard->countPrefix("system: resolved: "), 1);
}

TEST_F(DeckFaults, ADropAfterACutOffGreetingIsOneFaultAndItsEndOneResolvedRow) {
    auto timing = decktest::quickDeck();
    timing.pollEvery = 60;  // the client writes nothing as the first connection ends
    timing.connectDeadline = 5;
    auto deck = decktest::deck(*heard, host(), timing);
    ASSERT_TRUE(heard->waitFor(kDeckUp, 1, 15s));
    ASSERT_TRUE(fake.command("cut 30"));  // "500 connection info:\r\nprotoc"
    ASSERT_TRUE(fake.command("close"));
    ASSERT_TRUE(fake.waitFor([&] { return fake.closed() >= 4; }, 15s));  // three cut greetings
    ASSERT_TRUE(heard->waitFor("fault: hyperdeck 'Deck' failed: The remote host closed the connection", 1, 15s));
    ASSERT_TRUE(fake.command("free"));
    ASSERT_TRUE(heard->waitFor(kDeckUp, 2, 15s));
    ASSERT_TRUE(heard->waitFor("system: resolved: hyperdeck 'Deck' is answering at " + host(), 1, 15s));
    EXPECT_EQ(heard->countPrefix("fault: "), 1);
    EXPECT_EQ(heard->countPrefix("system: resolved: "), 1);
}

TEST_F(DeckFaults, ADevicesTextIsShownEscapedAndCut) {
    auto deck = decktest::deck(*heard, host());
    ASSERT_TRUE(heard->waitFor(kDeckUp, 1, 15s));
    const std::string noise = "\x01\x1b[2J" + std::string(2000, 'B') + "\xff\r\n";
    ASSERT_TRUE(fake.command("send " + devtest::hex(noise)));
    ASSERT_TRUE(heard->waitForPrefix("hdk: Deck: \\x01\\x1B[2JBBB", 1, 15s));
    std::string row;
    for (const auto& t : heard->texts())
        if (t.rfind("hdk: Deck: \\x01", 0) == 0) row = t;
    const std::string shown = row.substr(std::string("hdk: Deck: ").size());
    EXPECT_EQ(shown, "\\x01\\x1B[2J" + std::string(DeviceText::maxChars - 11, 'B') + "…");
    EXPECT_EQ(deck->snapshot().state, DeckState::connected);
}

TEST_F(DeckFaults, SupervisionLeavesADroppedConnectionToItsRetryWait) {
    auto timing = decktest::quickDeck();
    timing.retryBase = 1.0;  // a retry well after the supervision grace
    timing.supervisionGrace = 0.3;
    timing.silence = 60;
    auto deck = decktest::deck(*heard, host(), timing);
    ASSERT_TRUE(heard->waitFor(kDeckUp, 1, 15s));
    // A connection older than the grace: the deck answered many polls.
    ASSERT_TRUE(fake.waitFor([&] { return polls(fake, 1) >= 8; }, 15s));
    heard->clear();
    ASSERT_TRUE(fake.command("close"));
    ASSERT_TRUE(heard->waitFor("state: failed", 1, 15s));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            deck->supervise();
            return heard->count("state: connecting") >= 1;
        },
        15s));
    EXPECT_EQ(heard->countPrefix("fault: hyperdeck 'Deck' had not tried to connect"), 0);
    const auto failedAt = heard->times("state: failed");
    const auto connectingAt = heard->times("state: connecting");
    EXPECT_GE(connectingAt.front() - failedAt.front(), timing.retryBase - 0.001);
    ASSERT_TRUE(heard->waitFor(kDeckUp, 1, 15s));
}

// Two decks that keep talking, answering every poll: one never sends its
// connection info, so it stays "connecting" with its commands refused, and
// supervision restarts it once the grace has passed since its connection came
// up, saying so, however recently it was heard; the other sent it and is
// connected, and is left alone.
TEST_F(DeckFaults, SupervisionRestartsADeckThatTalksButNeverSaysItIsReady) {
    for (const bool ready : {false, true}) {
        SCOPED_TRACE(ready ? "sent its connection info" : "never sends its connection info");
        testsupport::TcpFake talker{
            {.script = "hyperdeck_fake.py",
             .args = ready ? std::vector<std::string>{} : std::vector<std::string>{"--no-info"}}};
        ASSERT_TRUE(talker.ok()) << talker.error();
        heard->clear();
        auto timing = decktest::quickDeck();
        timing.supervisionGrace = 1.5;
        timing.silence = 600;  // only supervision may end the connection
        timing.connectDeadline = 5;
        auto deck = decktest::deck(*heard, devtest::at(talker.port()), timing);
        // Up on the client's side: its first lines have arrived.
        ASSERT_TRUE(talker.waitFor([&] { return talker.received(1).find("slot info\r\n") != std::string::npos; }));
        if (ready) ASSERT_TRUE(connected());
        // A tick after each poll the deck has been sent, for twice the grace.
        const auto up = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - up < 2 * std::chrono::duration<double>(timing.supervisionGrace)) {
            const auto before = polls(talker);
            ASSERT_TRUE(talker.waitFor([&] { return polls(talker) > before; }, 15s));
            deck->supervise();
        }
        // The last tick has run once two more polls have gone out.
        const auto before = polls(talker);
        ASSERT_TRUE(talker.waitFor([&] { return polls(talker) > before + 1; }, 15s));
        ASSERT_TRUE(talker.sync());

        const auto texts = testing::PrintToString(heard->texts());
        const std::string restart =
            "fault: hyperdeck 'Deck' connected but never said it was ready in 1.5 s — restarting it";
        if (ready) {
            EXPECT_EQ(heard->countPrefix("fault"), 0) << texts;
            EXPECT_EQ(deck->snapshot().state, DeckState::connected);
            EXPECT_EQ(talker.accepted(), 1);
            EXPECT_EQ(talker.closed(), 0);
            continue;
        }
        // One outage: said once, any later restart to the session log.
        const std::string again = "fault-log" + restart.substr(std::string("fault").size());
        ASSERT_EQ(heard->count(restart), 1) << texts;
        EXPECT_EQ(heard->countPrefix("fault"), heard->count(restart) + heard->count(again)) << texts;
        EXPECT_GE(talker.accepted(), 2);
        EXPECT_GE(talker.closed(), 1);
        // Counted from the connection's coming up (its second "connecting"),
        // however much the deck said meanwhile.
        const auto connecting = heard->times("state: connecting");
        const auto restarted = heard->times(restart);
        ASSERT_GE(connecting.size(), 2u);
        EXPECT_GE(restarted.front() - connecting[1], timing.supervisionGrace - 0.001) << texts;
        EXPECT_EQ(heard->countPrefix("hdk: Deck: connected"), 0) << texts;
    }
}

// A deck that takes the connection and talks but never says it is ready is
// restarted every grace for as long as that lasts: one outage, so one FAULT
// row when it begins, the later restarts to the session log only, and one
// "resolved: " row when the deck at last says it is ready. Meanwhile a cue's
// command is refused as not ready, not as not connected, and nothing of it
// reaches the deck.
TEST_F(DeckFaults, ADeckThatIsNeverReadyIsOneOutageHoweverOftenItIsRestarted) {
    testsupport::TcpFake talker{{.script = "hyperdeck_fake.py", .args = {"--no-info"}}};
    ASSERT_TRUE(talker.ok()) << talker.error();
    auto timing = decktest::quickDeck();
    timing.supervisionGrace = 0.3;
    timing.silence = 600;  // only supervision ends its connections
    timing.connectDeadline = 5;
    const std::string at = devtest::at(talker.port());
    auto deck = decktest::deck(*heard, at, timing);
    const std::string restart = "hyperdeck 'Deck' connected but never said it was ready in 0.3 s — restarting it";
    const auto restarts = [&] { return heard->count("fault: " + restart) + heard->count("fault-log: " + restart); };
    // Connection k is up on the client's side: its subscription has arrived.
    const auto upOn = [&](int k) {
        return talker.waitFor([&] { return talker.received(k).find("slot info\r\n") != std::string::npos; });
    };
    constexpr int kRestarts = 4;
    for (int k = 1; k <= kRestarts; ++k) {
        ASSERT_TRUE(upOn(k));
        EXPECT_EQ(deck->command("play"), "Deck not ready — connected, but the deck has not said it is ready");
        ASSERT_TRUE(testsupport::waitUntil([&] {
            deck->supervise();
            return restarts() >= k;
        }));
    }
    ASSERT_TRUE(upOn(kRestarts + 1));
    ASSERT_TRUE(talker.command(
        "send " +
        devtest::hex("500 connection info:\r\nprotocol version: 1.11\r\nmodel: HyperDeck Studio Mini\r\n\r\n")));
    ASSERT_TRUE(connected());
    ASSERT_TRUE(heard->waitFor("system: resolved: hyperdeck 'Deck' is answering at " + at));
    EXPECT_EQ(deck->command("play"), std::nullopt);
    ASSERT_TRUE(talker.waitFor([&] { return talker.received(kRestarts + 1).find("play\r\n") != std::string::npos; }));

    const auto texts = testing::PrintToString(heard->texts());
    EXPECT_EQ(heard->count("fault: " + restart), 1) << texts;
    EXPECT_EQ(heard->count("fault-log: " + restart), kRestarts - 1) << texts;
    EXPECT_EQ(heard->countPrefix("fault: "), 1) << texts;
    EXPECT_EQ(heard->countPrefix("system: resolved: "), 1) << texts;
    // The refused commands never went out.
    const std::string wire = talker.received(0);
    EXPECT_EQ(wire.find("play"), wire.rfind("play")) << wire;
}
