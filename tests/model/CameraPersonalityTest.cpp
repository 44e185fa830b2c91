// The default channel layout of a camera.
#include "model/CameraPersonality.h"

#include "model/CameraParams.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

// Lays out the settings table on consecutive channels, row i at start + i, and keeps only rows
// landing on channels 1 to 512. The first test varies the start to cut rows off at either end; the
// second checks the contents of each link in a layout that fits completely.
TEST(CameraPersonality, LaysOutTheTableFromTheFirstChannelDroppingWhatFallsOutside) {
    struct Case { std::int64_t start; std::size_t count; std::int64_t firstChannel; const char* firstParam; const char* lastParam; };
    // From 500, channels 500 to 512 leave room for 13 rows, ending at ccgain.g. From 0, gain would
    // land on 0 and is dropped, so wb opens at channel 1.
    const Case cases[] = {
        {1, 23, 1, "gain", "color.saturation"},
        {490, 23, 490, "gain", "color.saturation"},
        {500, 13, 500, "gain", "ccgain.g"},
        {0, 22, 1, "wb", "color.saturation"},
        {-21, 1, 1, "color.saturation", "color.saturation"},
        {512, 1, 512, "gain", "gain"},
    };
    for (const auto& c : cases) {
        auto links = CameraPersonality::links("Cam 1", "universe 2", c.start);
        // Stops on a wrong count, because front() and back() are undefined on an empty list.
        ASSERT_EQ(links.size(), c.count) << c.start;
        EXPECT_EQ(links.front().channel, c.firstChannel) << c.start;
        EXPECT_EQ(links.front().param, c.firstParam) << c.start;
        EXPECT_EQ(links.back().param, c.lastParam) << c.start;
        EXPECT_EQ(links.back().channel, c.firstChannel + static_cast<std::int64_t>(c.count) - 1) << c.start;
    }
    // 513 and -22 are the nearest starts that leave no row in range. The two extremes demand that
    // adding a row index to the start does not overflow, which is undefined for signed integers.
    for (std::int64_t start : {std::int64_t{513}, std::int64_t{-22}, std::numeric_limits<std::int64_t>::max(),
                               std::numeric_limits<std::int64_t>::min()}) {
        EXPECT_TRUE(CameraPersonality::links("Cam 1", "u", start).empty()) << start;
    }
}

TEST(CameraPersonality, EachLinkIsPlainWithItsOwnId) {
    auto links = CameraPersonality::links("Cam 1", "universe 2", 101);
    std::set<Uuid> ids;
    for (std::size_t i = 0; i < links.size(); ++i) {
        const auto& l = links[i];
        ids.insert(l.id);
        EXPECT_EQ(l.camera, "Cam 1");
        EXPECT_EQ(l.slot, "universe 2");
        EXPECT_EQ(l.param, CameraParams::all()[i].id);
        EXPECT_EQ(l.channel, 101 + static_cast<std::int64_t>(i));
        // All four are optionals, so this asks that none is set, not that enabled is false.
        EXPECT_FALSE(l.enabled || l.lo || l.hi || l.onLost);
        EXPECT_TRUE(l.valid());
    }
    // The set drops duplicates, so equal sizes prove that the ids differ.
    EXPECT_EQ(ids.size(), links.size());
    EXPECT_EQ(ids.count(Uuid{}), 0u);
}
