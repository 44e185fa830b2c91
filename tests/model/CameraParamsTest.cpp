// The table of camera settings: its rows, lookup by id and by endpoint.
#include "model/CameraParams.h"

#include <gtest/gtest.h>

#include <set>

// Pins down the table of camera settings: its order, its rows and the two ways to look them up.
// The order is part of the contract, because the default channel layout gives consecutive channels
// to consecutive rows, so moving a row would move its channel. The second test checks lookup of
// one row by id and of all rows sharing an endpoint.
TEST(CameraParams, TableHoldsTheTwentyThreeSettingsInLayoutOrder) {
    const auto& t = CameraParams::all();
    // This must stop the test on a mismatch, since the loop below indexes ids by the table's size
    // and a longer table would read past its end.
    ASSERT_EQ(t.size(), 23u);
    const char* ids[] = {"gain", "wb", "tint", "lift.r", "lift.g", "lift.b", "lift.l", "gamma.r", "gamma.g",
                         "gamma.b", "gamma.l", "ccgain.r", "ccgain.g", "ccgain.b", "ccgain.l", "offset.r",
                         "offset.g", "offset.b", "offset.l", "contrast.pivot", "contrast.adjust", "color.hue",
                         "color.saturation"};
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i].id, ids[i]) << i;

    // The three numbers are the lowest, highest and neutral value; the flag marks settings shown
    // and rounded as whole numbers.
    EXPECT_EQ(t[0], (CameraParam{"gain", "Gain", "video/gain", "gain", -12, 36, 0, true, "dB"}));
    EXPECT_EQ(t[1], (CameraParam{"wb", "White balance", "video/whiteBalance", "whiteBalance", 2500, 10000, 5600, true, "K"}));
    EXPECT_EQ(t[2], (CameraParam{"tint", "Tint", "video/whiteBalanceTint", "whiteBalanceTint", -50, 50, 0, true, ""}));
    EXPECT_EQ(t[10], (CameraParam{"gamma.l", "Gamma Luma", "colorCorrection/gamma", "luma", -4, 4, 0, false, ""}));
    // Neutral 1 is far from the middle of 0 to 16, so the lower half of the levels covers 0 to 1
    // and the upper half covers 1 to 16.
    EXPECT_EQ(t[13], (CameraParam{"ccgain.b", "CC gain B", "colorCorrection/gain", "blue", 0, 16, 1, false, ""}));
    EXPECT_EQ(t[16], (CameraParam{"offset.g", "Offset G", "colorCorrection/offset", "green", -8, 8, 0, false, ""}));
    EXPECT_EQ(t[19], (CameraParam{"contrast.pivot", "Contrast pivot", "colorCorrection/contrast", "pivot", 0, 1, 0.5, false, ""}));
    EXPECT_EQ(t[20], (CameraParam{"contrast.adjust", "Contrast adjust", "colorCorrection/contrast", "adjust", 0, 2, 1, false, ""}));
    EXPECT_EQ(t[21], (CameraParam{"color.hue", "Hue", "colorCorrection/color", "hue", -1, 1, 0, false, ""}));
    EXPECT_EQ(t[22], (CameraParam{"color.saturation", "Saturation", "colorCorrection/color", "saturation", 0, 2, 1, false, ""}));
    // Only the first three rows hold whole numbers, so the check starts at index 3 and covers the
    // rows not compared in full above.
    for (std::size_t i = 3; i < t.size(); ++i) {
        EXPECT_FALSE(t[i].integral) << t[i].id;
        EXPECT_TRUE(t[i].unit.empty()) << t[i].id;
    }
}

TEST(CameraParams, FindsByExactIdAndGroupsByEndpoint) {
    ASSERT_NE(CameraParams::find("lift.l"), nullptr);
    EXPECT_EQ(CameraParams::find("lift.l")->label, "Lift Luma");
    // The id must match in case and in full: neither the prefix "lift" nor an empty text finds a
    // row.
    EXPECT_EQ(CameraParams::find("LIFT.L"), nullptr);
    EXPECT_EQ(CameraParams::find("lift"), nullptr);
    EXPECT_EQ(CameraParams::find(""), nullptr);

    struct Case { const char* endpoint; std::vector<std::string> fields; };
    // Fields are expected in table order, hence red, green, blue, luma. The endpoint is matched
    // whole as well: "video" is only the start of "video/gain" and yields nothing.
    const Case cases[] = {
        {"colorCorrection/lift", {"red", "green", "blue", "luma"}},
        {"colorCorrection/offset", {"red", "green", "blue", "luma"}},
        {"colorCorrection/contrast", {"pivot", "adjust"}},
        {"colorCorrection/color", {"hue", "saturation"}},
        {"video/gain", {"gain"}},
        {"video/whiteBalanceTint", {"whiteBalanceTint"}},
        {"video", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const auto& p : CameraParams::fields(c.endpoint)) got.push_back(p.field);
        EXPECT_EQ(got, c.fields) << c.endpoint;
    }
}
