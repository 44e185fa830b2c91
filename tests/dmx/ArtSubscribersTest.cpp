#include "dmx/ArtSubscribers.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Noted = ArtSubscribers::Noted;

TEST(ArtSubscribers, ANodeIsKeptOnlyWhileHeardStrictlyLaterThanTheKeepTimeAgo) {
    const auto t0 = platform::monoNow();
    const DMXTarget u1{"eth0", 1};
    struct Case {
        std::chrono::milliseconds heardAgo;
        bool kept;
    };
    for (const auto& c : {Case{12500ms, false}, Case{12000ms, false}, Case{11999ms, true}, Case{11000ms, true},
                          Case{0ms, true}}) {
        ArtSubscribers subs;
        EXPECT_EQ(subs.note(u1, "10.0.0.9", t0 - c.heardAgo), Noted::added);
        subs.expire(t0, 12s);
        EXPECT_EQ(subs.has(u1), c.kept) << c.heardAgo.count();
        EXPECT_EQ(subs.nodes(u1).size(), c.kept ? 1u : 0u);
    }
}

TEST(ArtSubscribers, NodesAreNewOncePerTargetAndListedByAddressText) {
    const auto t0 = platform::monoNow();
    ArtSubscribers subs;
    const DMXTarget a{"eth0", 1}, b{"", 1};
    EXPECT_EQ(subs.note(a, "10.0.0.9", t0), Noted::added);
    EXPECT_EQ(subs.note(a, "10.0.0.9", t0 + 1s), Noted::again);
    EXPECT_EQ(subs.note(a, "10.0.0.10", t0), Noted::added);
    EXPECT_EQ(subs.note(b, "10.0.0.9", t0), Noted::added);  // another interface is another target
    EXPECT_EQ(subs.nodes(a), (std::vector<std::string>{"10.0.0.10", "10.0.0.9"}));
    // Heard again, the node's time moves on: the other one goes first.
    subs.expire(t0 + 12500ms, 12s);
    EXPECT_EQ(subs.nodes(a), (std::vector<std::string>{"10.0.0.9"}));
    EXPECT_FALSE(subs.has(b));
    EXPECT_TRUE(subs.nodes(DMXTarget{"eth1", 1}).empty());
}

// Replies come off the network: a flood of offers fills the table only to
// its caps, and a node past one waits until another has gone.
TEST(ArtSubscribers, AFloodOfOffersStopsAtTheCapsUntilNodesExpire) {
    const auto t0 = platform::monoNow();
    ArtSubscribers subs;
    auto ip = [](std::size_t i) { return "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250); };
    const DMXTarget u1{"eth0", 1};
    for (std::size_t i = 0; i < ArtSubscribers::maxPerTarget; ++i) EXPECT_EQ(subs.note(u1, ip(i), t0), Noted::added);
    EXPECT_EQ(subs.note(u1, "10.9.9.9", t0), Noted::refused);
    EXPECT_EQ(subs.note(u1, ip(0), t0 + 5s), Noted::again);  // one already held is still heard
    EXPECT_EQ(subs.nodes(u1).size(), ArtSubscribers::maxPerTarget);

    // Across many universes the whole table stops at its own cap.
    std::size_t added = ArtSubscribers::maxPerTarget;
    for (int u = 2; added < ArtSubscribers::maxNodes; ++u)
        for (std::size_t i = 0; i < ArtSubscribers::maxPerTarget && added < ArtSubscribers::maxNodes; ++i, ++added)
            ASSERT_EQ(subs.note(DMXTarget{"eth0", u}, ip(i), t0), Noted::added) << u;
    EXPECT_EQ(subs.size(), ArtSubscribers::maxNodes);
    EXPECT_EQ(subs.note(DMXTarget{"eth1", 1}, "10.9.9.9", t0), Noted::refused);

    // Once the others expire, there is room again.
    subs.expire(t0 + 12s, 10s);
    EXPECT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs.note(u1, "10.9.9.9", t0 + 12s), Noted::added);
    EXPECT_EQ(subs.note(DMXTarget{"eth1", 1}, "10.9.9.9", t0 + 12s), Noted::added);
}
