#include "model/OSCArrivals.h"

#include <gtest/gtest.h>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace osc_arrivals_test {

using namespace std::chrono_literals;

namespace {
const platform::MonoTime t0 = platform::MonoTime{} + 1000s;
}

TEST(OSCArrivals, RepeatSenderMovesToFrontAndEveryPacketCounts) {
    OSCArrivals a;
    a.record("en0", "10.0.0.1", t0);
    a.record("en0", "10.0.0.2", t0 + 1s);
    a.record("en0", "10.0.0.1", t0 + 2s);
    a.record("eth1", "10.0.1.9", t0 + 5s);
    EXPECT_EQ(a.entry("en0"), (OSCArrivals::Entry{t0 + 2s, {"10.0.0.1", "10.0.0.2"}, 3}));
    EXPECT_EQ(a.entry("eth1"), (OSCArrivals::Entry{t0 + 5s, {"10.0.1.9"}, 1}));
    EXPECT_EQ(a.entry("en1"), std::nullopt);
}

TEST(OSCArrivals, KeepsTheSixMostRecentSenders) {
    OSCArrivals a;
    for (int i = 1; i <= 7; ++i) a.record("en0", std::string("S") + std::to_string(i), t0 + std::chrono::seconds(i));
    std::vector<std::string> newestFirst{"S7", "S6", "S5", "S4", "S3", "S2"};
    EXPECT_EQ(a.entry("en0")->from, newestFirst);

    a.record("en0", "S3", t0 + 10s);  // already kept: moves to the front, list does not grow
    EXPECT_EQ(a.entry("en0")->from, (std::vector<std::string>{"S3", "S7", "S6", "S5", "S4", "S2"}));
    a.record("en0", "S1", t0 + 11s);  // forgotten earlier: comes back, the oldest goes
    EXPECT_EQ(a.entry("en0")->from, (std::vector<std::string>{"S1", "S3", "S7", "S6", "S5", "S4"}));
    EXPECT_EQ(a.entry("en0")->count, 9);
}

TEST(OSCArrivals, EmptyInterfaceNameRecordsNothing) {
    OSCArrivals a;
    a.record("en0", "A", t0);
    const OSCArrivals before = a;
    a.record("", "B", t0 + 1s);
    EXPECT_EQ(a, before);
    EXPECT_EQ(a.entry(""), std::nullopt);
}

}  // namespace osc_arrivals_test
