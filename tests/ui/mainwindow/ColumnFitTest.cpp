// How the columns share a table's width: the flexible ones take and give,
// down to their least widths, before any other, and a lower rank before a
// higher; a held column keeps what it was dragged to while the others can
// make room.
#include "ui/mainwindow/ColumnFit.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

namespace {

using Columns = std::vector<ColumnFit::Column>;
// The 0 is an int, so the total is added up in int; an empty list gives 0.
int sum(const std::vector<int>& w) { return std::accumulate(w.begin(), w.end(), 0); }

// The Monitor's shape: three fixed columns, two flexible ones.
const Columns monitor = {{120, 40, false}, {60, 40, false}, {96, 40, false}, {560, 120, true}, {340, 120, true}};

}  // namespace

// Runs one table of cases through ColumnFit::fit. The expected widths pin the exact result,
// rounding included, and two general rules are then checked on the same result: the width is used
// up to the pixel, and no column falls below its least.
TEST(ColumnFit, TheFlexibleColumnsTakeAndGiveTheWidth) {
    struct Case {
        const char* what;
        // The braces read in this order: wanted width, least width, flexible or not, then
        // optionally whether the column is empty, the room its title needs, its rank, and the
        // width it keeps until the others have given.
        Columns columns;
        int available;
        // An index into columns, not a width: 3 holds the fourth column at the width its own entry
        // wants. Empty means no column is held.
        std::optional<int> held;
        std::vector<int> widths;
    };
    // Monitor wants 1176 in all. With 90 more, the flexible pair shares it 560 to 340, so they
    // gain 56 and 34. With 340 less, they give by what lies above their least, 440 and 220: 226
    // and 114, where the odd pixel falls on the last. At 480 the pair stands at 120 each and the
    // fixed columns, which have 80, 20 and 56 to spare, give the missing 36 as 18, 4 and 14.
    const Case cases[] = {
        {"exactly as wanted", monitor, 1176, {}, {120, 60, 96, 560, 340}},
        {"more room: shared by what each wants", monitor, 1176 + 90, {}, {120, 60, 96, 616, 374}},
        {"less room: shared by what each holds above its least", monitor, 1176 - 340, {}, {120, 60, 96, 334, 226}},
        {"flexible at their least first", monitor, 276 + 240, {}, {120, 60, 96, 120, 120}},
        {"then the fixed ones give", monitor, 480, {}, {102, 56, 82, 120, 120}},
        {"too narrow for the least: every column at its least", monitor, 100, {}, {40, 40, 40, 120, 120}},
        {"a held column keeps its width, the others make room", monitor, 1176, 3, {120, 60, 96, 560, 340}},
        {"dragged wider: the other flexible one gives",
         {{120, 40, false}, {60, 40, false}, {96, 40, false}, {660, 120, true}, {340, 120, true}},
         1176,
         3,
         {120, 60, 96, 660, 240}},
        {"dragged narrower: the other flexible one takes",
         {{120, 40, false}, {60, 40, false}, {96, 40, false}, {460, 120, true}, {340, 120, true}},
         1176,
         3,
         {120, 60, 96, 460, 440}},
        {"dragged past what the others can give: it gives the rest",
         {{120, 40, false}, {60, 40, false}, {96, 40, false}, {1000, 120, true}, {340, 120, true}},
         1176,
         3,
         {40, 40, 40, 936, 120}},
        {"a fixed column dragged: the flexible ones make room",
         {{220, 40, false}, {60, 40, false}, {96, 40, false}, {560, 120, true}, {340, 120, true}},
         1176,
         0,
         {220, 60, 96, 494, 306}},
        {"no flexible column: every column takes its share",
         {{100, 40, false}, {100, 40, false}},
         300,
         {},
         {150, 150}},
        {"a width below its least is raised to it", {{10, 40, false}, {500, 100, true}}, 540, {}, {40, 500}},
        {"an empty column keeps its least and its width goes to the texts",
         {{100, 40, false}, {150, 40, false, true}, {200, 96, true}},
         450,
         {},
         {100, 40, 310}},
        {"an empty column keeps room for its title",
         {{100, 40, false}, {150, 40, false, true, 70}, {200, 96, true}},
         450,
         {},
         {100, 70, 280}},
        {"no column with anything: they share as full ones",
         {{100, 40, false, true}, {200, 96, true, true}},
         300,
         {},
         {100, 200}},
        {"an empty flexible column takes no spare room",
         {{100, 40, false}, {200, 96, true, true}, {200, 96, true}},
         500,
         {},
         {100, 96, 304}},
        // A device table's shape: two values that give first, a state text
        // of a higher rank that gives next, a chip that never gives.
        {"less room: the values of the lower rank give alone",
         {{200, 100, true}, {200, 150, true}, {72, 72, false}, {300, 60, true, false, 0, 1}},
         672,
         {},
         {134, 166, 72, 300}},
        {"the values at their least: the higher rank gives",
         {{200, 100, true}, {200, 150, true}, {72, 72, false}, {300, 60, true, false, 0, 1}},
         500,
         {},
         {100, 150, 72, 178}},
        {"more room: every rank takes its share",
         {{200, 100, true}, {200, 150, true}, {72, 72, false}, {300, 60, true, false, 0, 1}},
         772 + 70,
         {},
         {220, 220, 72, 330}},
        {"what the values keep goes last: the state gives first",
         {{200, 40, true, false, 0, 0, 150}, {200, 40, true, false, 0, 0, 120}, {72, 72, false},
          {300, 60, true, false, 0, 1}},
         500,
         {},
         {150, 120, 72, 158}},
        {"everything else at its least: the values give what they kept",
         {{200, 40, true, false, 0, 0, 150}, {200, 40, true, false, 0, 0, 120}, {72, 72, false},
          {300, 60, true, false, 0, 1}},
         300,
         {},
         {91, 77, 72, 60}},
        {"ranks among the fixed columns too",
         {{100, 40, false, false, 0, 1}, {100, 40, false}, {200, 200, true}},
         340,
         {},
         {100, 40, 200}},
    };
    for (const auto& c : cases) {
        const auto widths = ColumnFit::fit(c.columns, c.available, c.held);
        EXPECT_EQ(widths, c.widths) << c.what;
        // Summed from the case itself, so a new case needs no extra figure. For monitor it is 360.
        int least = 0;
        for (const auto& col : c.columns) least += col.least;
        // Below the total of the least widths the sum can't match: monitor at 100 still comes out
        // 360 wide.
        if (c.available >= least) EXPECT_EQ(sum(widths), c.available) << c.what;
        for (std::size_t i = 0; i < widths.size(); ++i) EXPECT_GE(widths[i], c.columns[i].least) << c.what;
    }
}

// Compares fit with itself across calls, where the table above compares it with fixed numbers.
TEST(ColumnFit, ShrinkingAndGrowingBackGivesTheSameWidths) {
    // What each wants is kept, so a narrow window on the way never changes
    // the shares of a wide one.
    const auto wide = ColumnFit::fit(monitor, 1500);
    // The result is dropped on purpose: the call is only there to show that a narrow fit leaves
    // nothing behind that alters the next one.
    ColumnFit::fit(monitor, 700);
    EXPECT_EQ(ColumnFit::fit(monitor, 1500), wide);
    // The steps run from 500 to 1980 and cross each regime: under 516 the fixed columns give too,
    // up to 1176 only the flexible ones give, and beyond that they grow. The uneven step makes the
    // shares need rounding.
    for (int width = 500; width <= 2000; width += 37) {
        const auto w = ColumnFit::fit(monitor, width);
        // Holds without a guard because even 500 is above monitor's least total of 360.
        EXPECT_EQ(sum(w), width) << width;
        EXPECT_LE(w[3] + w[4], width) << width;
    }
}
