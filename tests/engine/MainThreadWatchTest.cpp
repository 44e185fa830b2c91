#include "engine/MainThreadWatch.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

// Runs the main thread's event loop for a while, as the program's would.
void idle(std::chrono::milliseconds d) {
    testsupport::waitUntil([] { return false; }, d);
}

struct Reports {
    std::vector<double> held;
    std::vector<platform::WallTime> sentAt;
};

std::shared_ptr<MainThreadWatch> watchInto(Reports& r) {
    // The program's values: a probe every 0.05 s, stalls from 0.1 s reported.
    auto watch = MainThreadWatch::create(0.05);
    EXPECT_EQ(watch->threshold(), 0.1);
    watch->setOnHeld([&r](double seconds, platform::WallTime sentAt) {
        r.held.push_back(seconds);
        r.sentAt.push_back(sentAt);
    });
    return watch;
}

} // namespace

TEST(MainThreadWatch, AQuarterSecondBlockOfTheMainThreadIsOneReport) {
    Reports r;
    auto watch = watchInto(r);
    watch->start();
    watch->start();  // a second start adds no second timer
    idle(300ms);
    ASSERT_TRUE(r.held.empty()) << "an idle main thread was reported held for " << r.held.front() << " s";

    const auto blockedAt = platform::wallNow();
    std::this_thread::sleep_for(250ms);
    idle(400ms);

    ASSERT_EQ(r.held.size(), 1u);
    // The probe went out within one interval of the block's start and was
    // answered when it ended.
    EXPECT_GE(r.held[0], 0.19);
    EXPECT_LT(r.held[0], 1.0);
    EXPECT_GE(r.sentAt[0], blockedAt - 60ms);
    watch->stop();
}

TEST(MainThreadWatch, ShortDelaysAndAStoppedWatchReportNothing) {
    Reports r;
    auto watch = watchInto(r);
    watch->start();
    idle(150ms);
    std::this_thread::sleep_for(30ms);  // below the threshold
    idle(200ms);
    EXPECT_TRUE(r.held.empty());

    watch->stop();
    std::this_thread::sleep_for(250ms);
    idle(200ms);
    EXPECT_TRUE(r.held.empty());

    // Started again, it watches again.
    watch->start();
    idle(150ms);
    std::this_thread::sleep_for(250ms);
    idle(300ms);
    EXPECT_EQ(r.held.size(), 1u);
    watch->stop();
}
