// A deck reached through an interface switched off in the settings: the
// fake behind a veth pair in a network namespace of the test's own. The
// refusal is said once however often the client retries; once the deck has
// answered, a later refusal is news and said again.
#include "devices/video/DeckRig.h"
#include "net/VirtualGate.h"
#include "support/NetnsProcess.h"
#include "support/NetnsThread.h"

#include <gtest/gtest.h>

namespace {

// Switches the deck's interface off for connections while it lives.
struct DeckLinkSwitchedOff {
    DeckLinkSwitchedOff() {
        VirtualGate::setInterfaceIsOn([](const std::string& iface) { return iface != "hg0"; });
    }
    ~DeckLinkSwitchedOff() { VirtualGate::setInterfaceIsOn(std::nullopt); }
};

}  // namespace

TEST(HyperDeckGate, ARefusalIsSaidOnceAndAgainAfterTheDeckHasAnswered) {
    NetnsThread far;  // the deck's side
    REQUIRE_NETNS(far);
    NetnsHere near;  // the test's thread, and the client's queue made from it
    REQUIRE_NETNS(near);
    for (const std::string& step : {"ip link add hg0 type veth peer name hg1 netns " + std::to_string(far.tid()),
                                    std::string("ip addr add 10.39.9.1/24 dev hg0"), std::string("ip link set hg0 up")})
        ASSERT_EQ(testsupport::shell(step), "") << step;
    ASSERT_TRUE(far.sh("ip addr add 10.39.9.2/24 dev hg1"));
    ASSERT_TRUE(far.sh("ip link set hg1 up"));
    testsupport::TcpFake fake({.script = "hyperdeck_fake.py", .args = {"--host", "10.39.9.2"}, .ns = &far});
    ASSERT_TRUE(fake.ok()) << fake.error();

    auto heard = std::make_shared<devtest::Heard>();
    const std::string at = "10.39.9.2:" + std::to_string(fake.port());
    const std::string refused =
        "fault: hyperdeck 'Deck': not sent — 10.39.9.2 is reached through hg0, which is switched off in Settings → "
        "network";
    const std::string connected = "hdk: Deck: connected — HyperDeck Studio Mini · protocol 1.11";
    std::optional<DeckLinkSwitchedOff> off;
    off.emplace();
    auto deck = decktest::deck(*heard, at);
    ASSERT_TRUE(heard->waitFor("state: failed", 4));
    ASSERT_TRUE(fake.sync());
    EXPECT_EQ(heard->count(refused), 1);
    EXPECT_EQ(fake.accepted(), 0);

    off.reset();
    ASSERT_TRUE(heard->waitFor(connected));
    off.emplace();
    ASSERT_TRUE(fake.command("close"));
    ASSERT_TRUE(heard->waitFor(refused, 2));
    // The settings' refusal is no fault of the deck: its end is no news.
    EXPECT_EQ(heard->countPrefix("system: resolved: "), 0);
    off.reset();
    ASSERT_TRUE(heard->waitFor(connected, 2));
    // The close before the refusal was the deck's: its end is.
    ASSERT_TRUE(heard->waitFor("system: resolved: hyperdeck 'Deck' is answering at " + at));

    std::weak_ptr<HyperDeckClient> gone = deck;
    deck->shutdown();
    deck.reset();
    ASSERT_TRUE(testsupport::waitUntil([&] { return gone.expired(); }));
}
