// The line the DMX receive queue fills for the main queue: one hop at a time
// is queued for it, and a hop takes a bounded share, oldest first.
#include "engine/DMXChangeHops.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace {

DMXChangeHops::Change change(int channel) {
    DMXChangeHops::Change c;
    c.net = "sacn";
    c.universe = 1;
    c.channel = channel;
    return c;
}

std::vector<int> channels(const std::vector<DMXChangeHops::Change>& changes) {
    std::vector<int> out;
    for (const auto& c : changes) out.push_back(c.channel);
    return out;
}

}  // namespace

// A desk powering up fills the line faster than one hop empties it: a hop
// takes its share and the rest waits for the next hop, which the hop queues;
// the receive queue queues none while one is on its way.
TEST(DMXChangeHops, AHopTakesItsShareOldestFirstAndTheRestWaitsForTheNextHop) {
    DMXChangeHops hops;
    EXPECT_TRUE(hops.add(change(1)));
    for (int channel = 2; channel <= 1000; ++channel) EXPECT_FALSE(hops.add(change(channel))) << channel;

    const auto first = hops.take(512);
    ASSERT_EQ(first.size(), 512u);
    EXPECT_EQ(first.front().channel, 1);
    EXPECT_EQ(first.back().channel, 512);
    EXPECT_TRUE(hops.more());
    // Taken while the next hop waits: it rides on that hop.
    EXPECT_FALSE(hops.add(change(1001)));

    const auto second = hops.take(512);
    ASSERT_EQ(second.size(), 489u);
    EXPECT_EQ(second.front().channel, 513);
    EXPECT_EQ(second.back().channel, 1001);
    EXPECT_FALSE(hops.more());
    EXPECT_TRUE(hops.take(512).empty());
    // The line is empty and no hop is on its way: the next change queues one.
    EXPECT_TRUE(hops.add(change(1002)));
}

// A node's subscription is the last thing a hop takes.
TEST(DMXChangeHops, ANodesSubscriptionEndsTheShareATakeGives) {
    DMXChangeHops hops;
    hops.add(change(1));
    auto node = change(0);
    node.kind = DMXChangeHops::Change::Kind::subscriber;
    hops.add(node);
    hops.add(change(2));
    EXPECT_EQ(channels(hops.take(32)), (std::vector<int>{1, 0}));
    EXPECT_TRUE(hops.more());
    EXPECT_EQ(channels(hops.take(32)), (std::vector<int>{2}));
    EXPECT_FALSE(hops.more());
}

// Whether a hop leaves the rest to the next: by the changes it handled or by
// the time it took, whichever comes first.
TEST(DMXChangeHops, AHopEndsAtItsCountOrItsTime) {
    using std::chrono::microseconds;
    const DMXChangeHops::Timing timing{.mostPerHop = 512, .longestHop = microseconds(5000), .perTake = 32};
    struct Case {
        std::size_t done;
        microseconds elapsed;
        bool spent;
    };
    for (const auto& c : std::vector<Case>{{32, microseconds(0), false},
                                           {511, microseconds(4999), false},
                                           {512, microseconds(0), true},
                                           {32, microseconds(5000), true},
                                           {0, microseconds(20000), true}})
        EXPECT_EQ(DMXChangeHops::spent(timing, c.done, c.elapsed), c.spent) << c.done << " " << c.elapsed.count();
}
