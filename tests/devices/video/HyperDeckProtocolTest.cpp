// The HyperDeck client against a fake deck on 127.0.0.1: what it asks on
// connecting, how it folds the deck's blocks and lines into its snapshot and
// its events, and which command lines it lets through.
#include "devices/video/DeckRig.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using DeckState = HyperDeckClient::State;

namespace {

struct DeckProtocol : ::testing::Test {
    testsupport::TcpFake fake{{.script = "hyperdeck_fake.py"}};
    std::shared_ptr<devtest::Heard> heard = std::make_shared<devtest::Heard>();
    void SetUp() override { ASSERT_TRUE(fake.ok()) << fake.error(); }
    std::string host() const { return devtest::at(fake.port()); }
    std::size_t sentCount(const std::string& line) const {
        const std::string all = fake.received(0);
        std::size_t n = 0;
        for (auto at = all.find(line); at != std::string::npos; at = all.find(line, at + 1)) ++n;
        return n;
    }
};

const std::string kDeckConnected = "hdk: Deck: connected — HyperDeck Studio Mini · protocol 1.11";

}  // namespace

TEST_F(DeckProtocol, ItSubscribesAsksAndFoldsTheDecksAnswersIntoItsSnapshot) {
    auto deck = decktest::deck(*heard, host());
    ASSERT_TRUE(heard->waitFor(kDeckConnected));
    const std::string greeting = "notify: transport: true\r\nnotify: slot: true\r\ntransport info\r\nslot info\r\n";
    ASSERT_TRUE(fake.waitFor([&] { return fake.received(1).size() >= greeting.size(); }));
    EXPECT_EQ(fake.received(1).substr(0, greeting.size()), greeting);

    // The poll asks again every (shortened) 10 s; the same status is not said again.
    ASSERT_TRUE(fake.waitFor([&] { return sentCount("transport info\r\n") >= 4 && sentCount("slot info\r\n") >= 4; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return deck->snapshot().recordingTime.has_value(); }));
    const auto s = deck->snapshot();
    EXPECT_EQ(s.state, DeckState::connected);
    EXPECT_EQ(s.model, "HyperDeck Studio Mini");
    EXPECT_EQ(s.transport, "record");
    EXPECT_EQ(s.timecode, "00:01:02:03");  // only a display timecode was sent
    EXPECT_EQ(s.slot, "1");
    EXPECT_EQ(s.clip, "3");
    EXPECT_EQ(s.slotStatus, "mounted");
    EXPECT_EQ(s.recordingTime, 5400);
    EXPECT_EQ(s.fault, std::nullopt);
    EXPECT_EQ(heard->count("hdk: Deck: record"), 1);
    EXPECT_EQ(heard->count(kDeckConnected), 1);
    EXPECT_EQ(heard->countPrefix("fault: "), 0);

    // A second connection-info block on the same connection says nothing.
    ASSERT_TRUE(fake.command("send " + devtest::hex("500 connection info:\r\nmodel: X\r\n\r\n")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return deck->snapshot().model == "X"; }));
    EXPECT_EQ(heard->countPrefix("hdk: Deck: connected — "), 1);
    deck->shutdown();
}

TEST_F(DeckProtocol, ErrorRepliesAreHeldUntilASuccessAndOtherLinesAreShown) {
    auto deck = decktest::deck(*heard, host());
    ASSERT_TRUE(heard->waitFor(kDeckConnected));
    ASSERT_TRUE(fake.command("send " + devtest::hex("105 disk full\r\n105 disk full\r\n201 busy\n")));
    ASSERT_TRUE(heard->waitFor("hdk: Deck: 201 busy"));
    EXPECT_EQ(heard->count("fault: hyperdeck 'Deck': 105 disk full"), 1);  // the same line again only keeps it
    EXPECT_EQ(deck->snapshot().fault, "105 disk full");

    // The fake answers "play" with "200 ok".
    EXPECT_EQ(deck->command("play"), std::nullopt);
    ASSERT_TRUE(heard->waitFor("hdk: Deck: 105 disk full — cleared"));
    EXPECT_EQ(deck->snapshot().fault, std::nullopt);
    EXPECT_EQ(deck->command("play"), std::nullopt);
    ASSERT_TRUE(fake.waitFor([&] { return sentCount("play\r\n") == 2; }));
    ASSERT_TRUE(fake.command("send " + devtest::hex("201 busy\r\n")));
    ASSERT_TRUE(heard->waitFor("hdk: Deck: 201 busy", 2));
    EXPECT_EQ(heard->count("hdk: Deck: 105 disk full — cleared"), 1);  // nothing held, nothing cleared
}

TEST_F(DeckProtocol, BlocksSplitAcrossReadsAndLinesEndedByLineFeedAlone) {
    // No polling after the first asks: the fake's answers to a poll would
    // land between this test's pieces of a block.
    auto timing = decktest::quickDeck();
    timing.pollEvery = 60;
    auto deck = decktest::deck(*heard, host(), timing);
    ASSERT_TRUE(heard->waitFor(kDeckConnected));
    ASSERT_TRUE(testsupport::waitUntil([&] { return deck->snapshot().recordingTime == 5400; }));
    // A transport block for slot 2 in pieces, LF only: handled once, when
    // its empty line arrives; slot 2 has no entry, so its status is unknown.
    ASSERT_TRUE(fake.command("send " + devtest::hex("508 transport info:\nstatus: stop")));
    ASSERT_TRUE(fake.command("send " + devtest::hex("ped\nslot id: 2\n")));
    ASSERT_TRUE(fake.command("send " + devtest::hex("\r\n202 slot info:\nslot id: 2\nstatus: empty\n")));
    ASSERT_TRUE(heard->waitFor("hdk: Deck: stopped"));
    auto s = deck->snapshot();
    EXPECT_EQ(s.slot, "2");
    EXPECT_EQ(s.slotStatus, std::nullopt);
    EXPECT_EQ(s.recordingTime, std::nullopt);
    ASSERT_TRUE(fake.command("send " + devtest::hex("recording time: abc\n\n")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return deck->snapshot().slotStatus == "empty"; }));
    EXPECT_EQ(deck->snapshot().recordingTime, std::nullopt);  // not a number
    EXPECT_EQ(heard->count("hdk: Deck: stopped"), 1);
    EXPECT_EQ(heard->countPrefix("hdk: Deck: 202"), 0);  // slot blocks make no row
}

TEST_F(DeckProtocol, ADeckNamingEverMoreSlotsCannotMakeItsStateGrow) {
    auto timing = decktest::quickDeck();
    timing.pollEvery = 60;  // only this test's blocks
    auto deck = decktest::deck(*heard, host(), timing);
    ASSERT_TRUE(testsupport::waitUntil([&] { return deck->snapshot().slotStatus == "mounted"; }));
    std::string blocks;
    for (int id = 100; id < 100 + 2 * static_cast<int>(HyperDeckClient::maxSlots); ++id)
        blocks += "202 slot info:\nslot id: " + std::to_string(id) + "\nstatus: mounted\n\n";
    blocks += "208 transport info:\nstatus: play\nslot id: 227\n\n";
    ASSERT_TRUE(fake.command("send " + devtest::hex(blocks)));
    ASSERT_TRUE(heard->waitFor("hdk: Deck: play"));
    EXPECT_EQ(deck->snapshot().slotStatus, std::nullopt);  // slot 227 was one too many to keep
    // The slot the deck plays from is always kept.
    ASSERT_TRUE(fake.command("send " + devtest::hex("202 slot info:\nslot id: 227\nstatus: empty\n\n")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return deck->snapshot().slotStatus == "empty"; }));
}

TEST_F(DeckProtocol, CommandsWaitForTheConnectionInfoAndRefuseLineBreaks) {
    testsupport::TcpFake quiet{{.script = "hyperdeck_fake.py", .args = {"--no-info"}}};
    ASSERT_TRUE(quiet.ok()) << quiet.error();
    auto timing = decktest::quickDeck();
    timing.silence = 60;  // the deck answers polls, but only this test says when it is connected
    auto deck = decktest::deck(*heard, devtest::at(quiet.port()), timing);
    ASSERT_TRUE(quiet.waitFor([&] { return quiet.received(1).find("slot info\r\n") != std::string::npos; }));
    // Connected, but not ready: refused as such.
    EXPECT_EQ(deck->command("play"), "Deck not ready — connected, but the deck has not said it is ready");

    ASSERT_TRUE(quiet.command("send " + devtest::hex("500 connection info:\r\n\r\n")));
    ASSERT_TRUE(heard->waitFor("hdk: Deck: connected — HyperDeck · protocol ?"));
    EXPECT_EQ(deck->snapshot().model, "");
    EXPECT_EQ(deck->command("play"), std::nullopt);
    ASSERT_TRUE(quiet.waitFor([&] { return quiet.received(1).find("play\r\n") != std::string::npos; }));

    for (const std::string& bad : {std::string("play\r"), std::string("play\nstop"), std::string("pl\0ay", 5)}) {
        EXPECT_EQ(deck->command(bad), "Deck: a command line cannot hold a line break or NUL — nothing sent");
    }
    deck->shutdown();
    ASSERT_TRUE(heard->waitFor("state: failed"));
    ASSERT_TRUE(quiet.sync());
    EXPECT_EQ(deck->command("play"), "Deck not connected");
    EXPECT_EQ(quiet.received(1).find("stop"), std::string::npos);
}
