// The deck answers every line it is sent, in order: what the client makes
// of a cue's command that the deck refused, never answered, or that went
// down with its connection. The deck stalls whole (SIGSTOP): its kernel
// still takes the bytes, the deck itself says nothing.
#include "devices/video/DeckRig.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;

namespace deckanswers {

const std::string kConnected = "hdk: Deck: connected — HyperDeck Studio Mini · protocol 1.11";

// SIGSTOP of the fake while it lives, SIGCONT after.
struct Stalled {
    pid_t pid;
    explicit Stalled(pid_t p) : pid(p) { ::kill(pid, SIGSTOP); }
    ~Stalled() { ::kill(pid, SIGCONT); }
};

}  // namespace deckanswers

TEST(DeckAnswers, ACommandTheStalledDeckNeverAnswersIsSaidAsNeverConfirmed) {
    struct Case {
        double answerWithin;
        double silence;
        std::string said;
        std::string silent;  // the silence fault, naming the case's silence time
    };
    // Overdue while the connection still lives, or carried into a
    // connection given up for silence before its time was out.
    const std::vector<Case> cases{
        {0.3, 3.0,
         "fault: hyperdeck 'Deck' play was never confirmed — no answer from the deck in 0.3 s; the deck may still "
         "carry it out",
         "fault: hyperdeck 'Deck' silent for 3 s — reconnecting"},
        {60.0, 1.0,
         "fault: hyperdeck 'Deck' play was never confirmed — the connection was lost first; the deck may still carry "
         "it out",
         "fault: hyperdeck 'Deck' silent for 1 s — reconnecting"},
    };
    for (const auto& c : cases) {
        testsupport::TcpFake fake{{.script = "hyperdeck_fake.py"}};
        ASSERT_TRUE(fake.ok()) << fake.error();
        auto heard = std::make_shared<devtest::Heard>();
        auto timing = decktest::quickDeck();
        timing.answerWithin = c.answerWithin;
        timing.silence = c.silence;
        auto deck = decktest::deck(*heard, devtest::at(fake.port()), timing);
        ASSERT_TRUE(heard->waitFor(deckanswers::kConnected, 1, 15s));
        {
            deckanswers::Stalled stalled(fake.pid());
            EXPECT_EQ(deck->command("play"), std::nullopt);
            ASSERT_TRUE(heard->waitFor(c.said, 1, 30s)) << c.said;
            ASSERT_TRUE(heard->waitFor(c.silent, 1, 30s));
        }
        // The deck resumes: it reads the abandoned connection's bytes only
        // after the client has reset it, and the next connection is clean.
        ASSERT_TRUE(heard->waitFor(deckanswers::kConnected, 2, 30s));
        ASSERT_TRUE(
            heard->waitFor("system: resolved: hyperdeck 'Deck' is answering at " + devtest::at(fake.port()), 1, 15s));
        ASSERT_TRUE(fake.sync());
        EXPECT_EQ(heard->count(c.said), 1);
        EXPECT_EQ(heard->countPrefix("fault: hyperdeck 'Deck' play "), 1);
        EXPECT_EQ(heard->countPrefix("hdk: hyperdeck 'Deck' play was answered late"), 0);
        for (int k = 2; k <= fake.accepted(); ++k)  // nothing carried across
            EXPECT_EQ(fake.received(k).find("play"), std::string::npos) << k;
        deck->shutdown();
        ASSERT_TRUE(heard->waitFor("state: failed", 2, 15s));
    }
}

TEST(DeckAnswers, ACommandTheDeckRefusesIsNamedAndALateAnswerIsSaid) {
    testsupport::TcpFake fake{{.script = "hyperdeck_fake.py"}};
    ASSERT_TRUE(fake.ok()) << fake.error();
    auto heard = std::make_shared<devtest::Heard>();
    auto timing = decktest::quickDeck();
    timing.silence = 60;  // only the answers count here
    timing.pollEvery = 60;
    timing.answerWithin = 1.0;  // longer than a loaded machine takes to answer
    auto deck = decktest::deck(*heard, devtest::at(fake.port()), timing);
    ASSERT_TRUE(heard->waitFor(deckanswers::kConnected, 1, 15s));
    ASSERT_TRUE(fake.waitFor([&] { return fake.received(1).find("slot info\r\n") != std::string::npos; }, 15s));

    ASSERT_TRUE(fake.command("answer 105 disk full"));
    EXPECT_EQ(deck->command("record"), std::nullopt);
    ASSERT_TRUE(heard->waitFor("fault: hyperdeck 'Deck' record was refused: 105 disk full", 1, 15s));
    ASSERT_TRUE(fake.command("answer 200 ok"));
    EXPECT_EQ(deck->command("play"), std::nullopt);
    ASSERT_TRUE(heard->waitFor("hdk: Deck: 105 disk full — cleared", 1, 15s));

    // Stalled past the command's time, then back before the silence rule:
    // the deck's answer arrives late on the same connection.
    {
        deckanswers::Stalled stalled(fake.pid());
        EXPECT_EQ(deck->command("stop"), std::nullopt);
        ASSERT_TRUE(
            heard->waitFor("fault: hyperdeck 'Deck' stop was never confirmed — no answer from the deck in 1 s; the "
                           "deck may still carry it out",
                           1, 30s));
    }
    ASSERT_TRUE(heard->waitFor("hdk: hyperdeck 'Deck' stop was answered late: 200 ok", 1, 30s));
    ASSERT_TRUE(fake.sync());
    EXPECT_EQ(heard->countPrefix("fault: hyperdeck 'Deck' play"), 0);
    EXPECT_EQ(fake.accepted(), 1);
    EXPECT_EQ(deck->snapshot().state, HyperDeckClient::State::connected);
    deck->shutdown();
    ASSERT_TRUE(heard->waitFor("state: failed", 1, 15s));
}

TEST(DeckAnswers, CommandsPastTheUnansweredLimitAreNotSentAndSaidSo) {
    testsupport::TcpFake fake{{.script = "hyperdeck_fake.py"}};
    ASSERT_TRUE(fake.ok()) << fake.error();
    auto heard = std::make_shared<devtest::Heard>();
    auto timing = decktest::quickDeck();
    timing.silence = 60;  // only the cue's commands wait for answers here
    timing.pollEvery = 60;
    timing.answerWithin = 60;
    auto deck = decktest::deck(*heard, devtest::at(fake.port()), timing);
    ASSERT_TRUE(heard->waitFor(deckanswers::kConnected, 1, 15s));
    ASSERT_TRUE(fake.waitFor([&] { return fake.received(1).find("slot info\r\n") != std::string::npos; }, 15s));
    ASSERT_TRUE(testsupport::waitUntil([&] { return deck->snapshot().slotStatus.has_value(); }, 15s));  // all answered

    const std::size_t over = 3;
    {
        deckanswers::Stalled stalled(fake.pid());
        for (std::size_t i = 0; i < HyperDeckClient::maxAwaiting + over; ++i)
            EXPECT_EQ(deck->command("goto: clip id: " + std::to_string(i + 1)), std::nullopt);
        ASSERT_TRUE(heard->waitForPrefix("fault: hyperdeck 'Deck' goto: clip id: ", int(over), 15s));
        const std::string limit = " was not sent — the deck has not answered the 64 lines before it";
        for (std::size_t i = HyperDeckClient::maxAwaiting; i < HyperDeckClient::maxAwaiting + over; ++i)
            EXPECT_EQ(heard->count("fault: hyperdeck 'Deck' goto: clip id: " + std::to_string(i + 1) + limit), 1) << i;
        deck->shutdown();
        ASSERT_TRUE(heard->waitFor("state: failed", 1, 15s));
    }
    // The ones sent went down with the connection.
    EXPECT_EQ(heard->countPrefix("fault: hyperdeck 'Deck' goto: clip id: "), int(HyperDeckClient::maxAwaiting + over));
    EXPECT_EQ(heard->count("fault: hyperdeck 'Deck' goto: clip id: 64 was never confirmed — the connection was lost "
                           "first; the deck may still carry it out"),
              1);
    EXPECT_EQ(heard->count("fault: hyperdeck 'Deck' goto: clip id: 65 was never confirmed — the connection was lost "
                           "first; the deck may still carry it out"),
              0);
}
