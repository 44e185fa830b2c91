// The route watch in a network namespace of the test's own: quiet while
// nothing changes, and every kind of change it follows heard at the next
// question, also when more came than its queue holds.
#include "platform/RouteWatch.h"
#include "support/NetnsThread.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

TEST(RouteWatchNetns, HearsEachKindOfChangeAtTheNextQuestion) {
    NetnsThread ns;
    REQUIRE_NETNS(ns);
    std::unique_ptr<platform::RouteWatch> watch;
    // Holds the answer of changed(), so false is the quiet one; it starts true so that the check
    // fails if the question was never asked.
    bool quiet = true;
    ns.run([&] {
        watch = std::make_unique<platform::RouteWatch>();
        quiet = watch->changed();
    });
    ASSERT_TRUE(watch->watching());
    EXPECT_FALSE(quiet);

    // Order matters: the route delete names metric 7, which the replace before it brought in, and
    // the address deleted later is the first one added.
    const char* const changes[] = {
        "ip addr add 10.77.1.1/32 dev lo",
        "ip route add 10.77.9.0/24 dev lo",
        "ip route replace 10.77.9.0/24 dev lo metric 7",
        "ip route del 10.77.9.0/24 dev lo metric 7",
        "ip rule add to 10.77.9.0/24 lookup 100 pref 100",
        "ip -6 addr add fd00:77::1/128 dev lo",
        "ip -6 route add fd00:79::/64 dev lo",
        "ip -6 rule add to fd00:79::/64 lookup 100 pref 100",
        "ip addr del 10.77.1.1/32 dev lo",
        "ip link add d0 type veth peer name p0",
    };
    for (const char* change : changes) {
        bool after = false;
        // Uses up whatever earlier commands left unheard, so a true answer afterwards can only
        // come from this change.
        ns.run([&] { (void)watch->changed(); });
        ASSERT_TRUE(ns.sh(change));
        ns.run([&] { after = watch->changed(); });
        EXPECT_TRUE(after) << change;
    }
    ns.run([&] { watch.reset(); });
}

TEST(RouteWatchNetns, MoreChangesThanItsQueueHoldsStillSayChangedThenQuiet) {
    NetnsThread ns;
    REQUIRE_NETNS(ns);
    const std::string batch = ::testing::TempDir() + "route-watch-batch";
    {
        std::ofstream out(batch);
        // Splitting i by 250 keeps both octets in range and each route distinct: 3999 gives
        // 10.78.15.249.
        for (int i = 0; i < 4000; ++i)
            out << "route add 10.78." << i / 250 << "." << i % 250 << "/32 dev lo\n";
    }
    std::unique_ptr<platform::RouteWatch> watch;
    ns.run([&] { watch = std::make_unique<platform::RouteWatch>(); });
    // Nobody asks the watch anything while the batch runs, so the notices pile up.
    ASSERT_TRUE(ns.sh("ip -batch " + batch));
    // Both start as the opposite of what is expected.
    bool first = false, second = true;
    ns.run([&] {
        first = watch->changed();
        // The first question must have emptied the queue, or leftovers would answer yes again
        // here.
        second = watch->changed();
        watch.reset();
    });
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
}
