#include "dmx/ArtSubscribers.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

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
        EXPECT_TRUE(subs.note(u1, "10.0.0.9", t0 - c.heardAgo));
        subs.expire(t0, 12s);
        EXPECT_EQ(subs.has(u1), c.kept) << c.heardAgo.count();
        EXPECT_EQ(subs.nodes(u1).size(), c.kept ? 1u : 0u);
    }
}

TEST(ArtSubscribers, NodesAreNewOncePerTargetAndListedByAddressText) {
    const auto t0 = platform::monoNow();
    ArtSubscribers subs;
    const DMXTarget a{"eth0", 1}, b{"", 1};
    EXPECT_TRUE(subs.note(a, "10.0.0.9", t0));
    EXPECT_FALSE(subs.note(a, "10.0.0.9", t0 + 1s));
    EXPECT_TRUE(subs.note(a, "10.0.0.10", t0));
    EXPECT_TRUE(subs.note(b, "10.0.0.9", t0));  // another interface is another target
    EXPECT_EQ(subs.nodes(a), (std::vector<std::string>{"10.0.0.10", "10.0.0.9"}));
    // Heard again, the node's time moves on: the other one goes first.
    subs.expire(t0 + 12500ms, 12s);
    EXPECT_EQ(subs.nodes(a), (std::vector<std::string>{"10.0.0.9"}));
    EXPECT_FALSE(subs.has(b));
    EXPECT_TRUE(subs.nodes(DMXTarget{"eth1", 1}).empty());
}
