// Level-to-value mapping of camera settings and their display text.
#include "model/CameraParam.h"
#include "model/CameraParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// Checks how a level from 0 to 255 becomes a setting's value, with and without a given range, and
// how that value is shown. Each test walks a table of cases and fetches its setting through
// param(). An unknown id is recorded there as a failure and answered with a static default object,
// so the returned reference stays valid and the remaining cases still run.
const CameraParam& param(const char* id) {
    const CameraParam* p = CameraParams::find(id);
    EXPECT_NE(p, nullptr) << id;
    static const CameraParam none;
    return p ? *p : none;
}
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
} // namespace

TEST(CameraParam, MapsLevelsThroughTheNeutralPoint) {
    struct Case { const char* id; int level; double want; };
    // Level 128 is neutral, with 128 steps below it and 127 above. For gain, 192 gives 64 / 127 *
    // 36 = 18.14, rounded to 18; for wb, 64 gives 2500 + 0.5 * 3100 = 4050. Levels outside 0 to
    // 255 are held to the ends, as 300 and -20 show.
    const Case cases[] = {
        {"gain", 0, -12}, {"gain", 64, -6}, {"gain", 127, 0}, {"gain", 128, 0}, {"gain", 192, 18}, {"gain", 255, 36},
        {"wb", 0, 2500}, {"wb", 64, 4050}, {"wb", 128, 5600}, {"wb", 192, 7817}, {"wb", 255, 10000},
        {"tint", 1, -50}, {"tint", 128, 0}, {"tint", 255, 50},
        {"ccgain.r", 0, 0}, {"ccgain.r", 64, 0.5}, {"ccgain.r", 128, 1}, {"ccgain.r", 192, 1 + 64.0 / 127 * 15},
        {"lift.g", 300, 1}, {"lift.g", -20, -1}, {"lift.g", 32, -0.75},
        {"contrast.pivot", 128, 0.5}, {"contrast.pivot", 255, 1},
        {"color.saturation", 0, 0}, {"color.saturation", 255, 2},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(param(c.id).value(c.level), c.want) << c.id << " at " << c.level;
    }
    EXPECT_NEAR(param("ccgain.r").value(192), 8.559, 0.001);
    // Level 127 gives about -0.09, which plain rounding turns into -0. The comparison above treats
    // -0 and 0 as equal, so the sign needs its own check.
    EXPECT_FALSE(std::signbit(param("gain").value(127))) << "rounds to 0, not -0";
}

TEST(CameraParam, GivenRangeBendsOnlyWhenNeutralIsStrictlyInside) {
    struct Case { const char* id; std::optional<double> lo, hi; int level; double want; };
    // When the range bends, each half is mapped separately: -6 to 6 at level 64 is halfway from -6
    // to 0, so -3. In the vast range, hi minus lo would be 2e308, more than a double can hold, so
    // the expected 0 guards against infinity or NaN.
    const Case cases[] = {
        {"gain", 0.0, 12.0, 128, 6},        // neutral at an end: one straight line (6.0235)
        {"gain", 0.0, 12.0, 255, 12},
        {"gain", 40.0, 60.0, 0, 36},        // above the table's range: held to it
        {"gain", 40.0, 60.0, 255, 36},
        {"gain", -6.0, 6.0, 64, -3},        // neutral inside: two segments
        {"wb", 10000.0, 2500.0, 0, 10000},  // backwards still meets neutral at 128
        {"wb", 10000.0, 2500.0, 128, 5600},
        {"wb", 10000.0, 2500.0, 255, 2500},
        {"lift.r", 1.0, -1.0, 64, 0.5},
        {"gain", inf, std::nullopt, 0, -12},  // not finite: the table's value
        {"gain", notANumber, notANumber, 255, 36},
        {"gain", std::nullopt, -inf, 255, 36},
        {"ccgain.l", 1.0, 1.0, 200, 1},     // a flat range
        {"lift.l", -1e308, 1e308, 128, 0},  // a vast range still meets neutral at 128
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(param(c.id).value(c.level, c.lo, c.hi), c.want) << c.id << " at " << c.level;
    }
}

TEST(CameraParam, TextShowsWholeNumbersOrThreeDecimalsWithTheUnit) {
    struct Case { const char* id; double v; const char* text; };
    // Whole-number settings round halves away from zero, and -0.2 must not show as "-0 dB". The
    // others keep three decimals even for 1e6, with no exponent. A setting without a unit gets no
    // trailing space.
    const Case cases[] = {
        {"gain", 36, "36 dB"}, {"gain", -12, "-12 dB"}, {"gain", 2.5, "3 dB"}, {"gain", -2.5, "-3 dB"},
        {"gain", -0.2, "0 dB"}, {"wb", 5600, "5600 K"}, {"tint", -7, "-7"},
        {"lift.r", 0.5, "0.500"}, {"lift.r", -1, "-1.000"}, {"ccgain.g", 8.5594, "8.559"},
        {"gamma.b", 1e6, "1000000.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(param(c.id).text(c.v), c.text) << c.id << " " << c.v;
}
