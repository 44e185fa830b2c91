// The pace of repaints caused by arriving messages.
#include "ui/plate/DisplayPace.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;

namespace {

const platform::MonoTime paceStart = platform::MonoTime{} + 1h;

}  // namespace

TEST(DisplayPace, AChangeShowsAtOnceOnlyAfterAQuietFrame) {
    struct Step {
        int atMs;
        bool tick;  // the flash clock showed everything then
        bool showsNow;
    };
    const std::vector<Step> steps = {
        {0, false, true},     // the first ever
        {10, false, false},   // within the frame: waits
        {32, false, false},
        {33, false, true},    // a frame after the last showing
        {50, true, false},    // a tick shows what waits...
        {60, false, false},   // ...and counts as a showing
        {83, false, true},
        {20, false, true},    // a clock that went back holds nothing
        {21, false, false},
    };
    DisplayPace pace;
    for (const auto& s : steps) {
        const auto at = paceStart + std::chrono::milliseconds(s.atMs);
        if (s.tick) {
            pace.shown(at);
            continue;
        }
        EXPECT_EQ(pace.showNow(at), s.showsNow) << s.atMs;
    }
}

TEST(DisplayPace, TenThousandChangesASecondShowAtMostThirtyOneTimes) {
    for (const std::chrono::microseconds gap : {100us, 1000us, 5000us}) {
        DisplayPace pace;
        int shown = 0;
        for (auto t = 0us; t < 1s; t += gap)
            if (pace.showNow(paceStart + t)) ++shown;
        EXPECT_LE(shown, 31) << gap.count();
        EXPECT_GE(shown, 29) << gap.count();
    }
}
