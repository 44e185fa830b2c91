// A deck that vanishes without a word: the fake behind a veth pair in a
// network namespace of the test's own, whose both ends then drop every
// packet (a queue that holds none), so the cue's command never arrives, no
// connection is ever refused or reset, and nothing answers. The command is said
// as never confirmed, the outage is one FAULT row per kind of failure, and
// its end one "resolved: " row.
#include "devices/video/DeckRig.h"
#include "support/NetnsProcess.h"
#include "support/NetnsThread.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(HyperDeckHalfOpen, ACommandIntoAVanishedDeckIsNeverConfirmedAndTheOutageEndsResolved) {
    NetnsThread far;  // the deck's side
    REQUIRE_NETNS(far);
    NetnsHere near;  // the test's thread, and the client's queue made from it
    REQUIRE_NETNS(near);
    for (const std::string& step : {"ip link add hh0 type veth peer name hh1 netns " + std::to_string(far.tid()),
                                    std::string("ip addr add 10.39.11.1/24 dev hh0"),
                                    std::string("ip link set hh0 up")})
        ASSERT_EQ(testsupport::shell(step), "") << step;
    ASSERT_TRUE(far.sh("ip addr add 10.39.11.2/24 dev hh1"));
    ASSERT_TRUE(far.sh("ip link set hh1 up"));
    testsupport::TcpFake fake({.script = "hyperdeck_fake.py", .args = {"--host", "10.39.11.2"}, .ns = &far});
    ASSERT_TRUE(fake.ok()) << fake.error();

    auto heard = std::make_shared<devtest::Heard>();
    const std::string at = "10.39.11.2:" + std::to_string(fake.port());
    const std::string connected = "hdk: Deck: connected — HyperDeck Studio Mini · protocol 1.11";
    auto timing = decktest::quickDeck();
    timing.answerWithin = 0.3;
    timing.silence = 2.0;
    auto deck = decktest::deck(*heard, at, timing);
    ASSERT_TRUE(heard->waitFor(connected, 1, 15s));

    ASSERT_EQ(testsupport::shell("tc qdisc replace dev hh0 root pfifo limit 0"), "");
    ASSERT_TRUE(far.sh("tc qdisc replace dev hh1 root pfifo limit 0"));
    EXPECT_EQ(deck->command("play"), std::nullopt);
    ASSERT_TRUE(
        heard->waitFor("fault: hyperdeck 'Deck' play was never confirmed — no answer from the deck in 0.3 s; the deck "
                       "may still carry it out",
                       1, 30s));
    ASSERT_TRUE(heard->waitFor("fault: hyperdeck 'Deck' silent for 2 s — reconnecting", 1, 30s));
    ASSERT_TRUE(heard->waitFor("fault-log: hyperdeck 'Deck': not answering at " + at, 1, 30s));
    ASSERT_TRUE(heard->waitFor("state: failed", 3, 30s));  // still knocking, at doubling waits

    ASSERT_EQ(testsupport::shell("tc qdisc del dev hh0 root"), "");
    ASSERT_TRUE(far.sh("tc qdisc del dev hh1 root"));
    ASSERT_TRUE(heard->waitFor(connected, 2, 30s));
    ASSERT_TRUE(heard->waitFor("system: resolved: hyperdeck 'Deck' is answering at " + at, 1, 15s));
    ASSERT_TRUE(fake.sync());
    EXPECT_EQ(heard->countPrefix("fault: hyperdeck 'Deck' play "), 1);
    EXPECT_EQ(heard->count("fault: hyperdeck 'Deck' silent for 2 s — reconnecting"), 1);
    // The attempts that follow the silence are the same outage: the session
    // log has each of them, the Monitor keeps the one row.
    EXPECT_GE(heard->count("fault-log: hyperdeck 'Deck': not answering at " + at), 1);
    EXPECT_EQ(heard->countPrefix("fault: hyperdeck 'Deck': "), 0);
    EXPECT_EQ(heard->countPrefix("system: resolved: "), 1);
    EXPECT_EQ(fake.received(0).find("play"), std::string::npos);  // it never arrived, and was not sent again

    std::weak_ptr<HyperDeckClient> gone = deck;
    deck->shutdown();
    deck.reset();
    ASSERT_TRUE(testsupport::waitUntil([&] { return gone.expired(); }));
}
