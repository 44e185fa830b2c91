// What a Universe window's grid decides, as texts and numbers: each cell's
// value and corner in every unit, its fill and change mark, the row labels,
// the channel under a right-click and the menu's title.
#include "ui/windows/LevelUnits.h"
#include "ui/windows/UniverseGridCells.h"

#include <gtest/gtest.h>

namespace Cells = UniverseGridCells;

TEST(UniverseCells, ValuesInEveryUnitAndNothingAtZero) {
    struct Case {
        std::uint8_t level;
        LevelUnits units;
        std::string value, corner;
    };
    // 128 of 255 is 50.2 percent and shows as 50. Level 1 is 0.4 percent and shows as 0, so a
    // channel that is barely up still differs from one at zero, whose cell is empty in each unit.
    // Hex is padded to two digits, and only the combined unit fills the corner.
    for (const auto& c : {
             Case{128, LevelUnits::both, "50", "128"},
             Case{128, LevelUnits::hex, "80", ""},
             Case{128, LevelUnits::raw, "128", ""},
             Case{128, LevelUnits::percent, "50", ""},
             Case{10, LevelUnits::hex, "0A", ""},
             Case{255, LevelUnits::both, "100", "255"},
             Case{1, LevelUnits::percent, "0", ""},
             Case{0, LevelUnits::both, "", ""},
             Case{0, LevelUnits::raw, "", ""},
             Case{0, LevelUnits::hex, "", ""},
             Case{0, LevelUnits::percent, "", ""},
         }) {
        EXPECT_EQ(Cells::valueText(c.level, c.units), c.value) << int(c.level) << " " << levelUnitsTitle(c.units);
        EXPECT_EQ(Cells::cornerText(c.level, c.units), c.corner) << int(c.level);
    }
    EXPECT_FALSE(Cells::fillAlpha(0));
    // Both values fit 0.16 plus 0.62 times level / 255, so even level 1 gets a visible fill.
    EXPECT_NEAR(*Cells::fillAlpha(1), 0.1624, 1e-4);
    EXPECT_NEAR(*Cells::fillAlpha(255), 0.78, 1e-9);

    // The picker's titles in order; only 0–3 name a unit.
    std::vector<std::string> titles;
    // The loop starts below and ends above the valid numbers, so both ends must give no unit.
    for (int i = -1; i <= 4; ++i)
        if (auto u = levelUnitsFromRaw(i)) titles.push_back(levelUnitsTitle(*u));
    EXPECT_EQ(titles, (std::vector<std::string>{"0-255", "percent", "hex", "% + 0-255"}));
}

TEST(UniverseCells, ChangeMarksFadeOverOneSecond) {
    struct Case {
        double changedAt, now;
        std::optional<double> alpha;
    };
    // The mark starts at 0.9 and fades evenly: after 0.25 s it is 0.9 × 0.75 = 0.675, and at
    // exactly one second it is gone. A change time of 0 means no change yet; taken as a real time,
    // the last case would give 0.45.
    for (const auto& c : {Case{1000.0, 1000.25, 0.675}, Case{1000.0, 1000.0, 0.9}, Case{1000.0, 1001.0, std::nullopt},
                          Case{1000.0, 1005.0, std::nullopt}, Case{0, 0.5, std::nullopt}}) {
        const auto a = Cells::markAlpha(c.changedAt, c.now);
        // Checked first, so that both values exist when they are compared.
        ASSERT_EQ(a.has_value(), c.alpha.has_value()) << c.changedAt << " at " << c.now;
        if (a) EXPECT_NEAR(*a, *c.alpha, 1e-9);
    }
}

TEST(UniverseCells, RowLabelsSizeAndTheChannelUnderARightClick) {
    std::vector<std::string> labels;
    for (int r = 0; r < Cells::rows; ++r) labels.push_back(Cells::rowLabel(r));
    EXPECT_EQ(labels.front(), "1");
    EXPECT_EQ(labels[1], "33");
    EXPECT_EQ(labels[2], "65");
    // Each label is its row's first channel, 32 to a row: row 15 starts at 15 × 32 + 1 = 481.
    EXPECT_EQ(labels.back(), "481");

    // The width is a gutter of 30 plus 32 columns of 34, the height 16 rows of 28. The 12 is a
    // border of 6 on either side and does not scale.
    EXPECT_EQ(Cells::size(1.25), QSizeF(1118 * 1.25 + 12, 448 * 1.25 + 12));
    EXPECT_EQ(Cells::size(2.0), QSizeF(2248, 908));

    struct Case {
        double scale, x, y;
        std::optional<int> channel;
    };
    const double s = 1.25, cw = 34 * s, ch = 28 * s, g = 30 * s;
    for (const auto& c : {
             Case{s, g + 1, 6 + 1, 1},
             Case{s, g - 1, 6 + 1, std::nullopt},  // the row labels' gutter
             Case{s, g + 11 * cw + 2, 6 + 2, 12},
             Case{s, g + 31 * cw + 2, 6 + 15 * ch + 2, 512},
             Case{s, g + 32 * cw + 2, 6 + 2, std::nullopt},  // past column 32
             Case{s, g + 2, 6 + 16 * ch + 2, std::nullopt},  // below row 16
             Case{s, g + 2, 3, 1},                           // the 6-point band is row 0
             Case{2.0, 60 + 34 * 2.0 * 4 + 1, 6 + 56 * 2 + 1, 69},
         }) {
        // The channel is row × 32 + column + 1. In the last case column 4 of row 2 gives 64 + 4 +
        // 1 = 69.
        EXPECT_EQ(Cells::channelAt(c.x, c.y, c.scale), c.channel) << c.x << "," << c.y;
    }

    EXPECT_EQ(Cells::menuTitle(12, 128), "Add cue from channel 12 (50% (128))");
    // The title spells out a zero level, although the cell itself stays empty.
    EXPECT_EQ(Cells::menuTitle(1, 0), "Add cue from channel 1 (0% (0))");
}
