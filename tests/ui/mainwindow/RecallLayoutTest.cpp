// The recall grid's geometry: gaps by text scale, tile sizes and origins,
// and which cell a point falls in.
#include "RecallTestSupport.h"

#include "ui/mainwindow/RecallLayout.h"

using platetest::Plated;

struct RecallLayoutTest : Plated {};

TEST_F(RecallLayoutTest, TheGapGrowsWithTheTextScaleAboveOneAndAQuarter) {
    const std::pair<double, double> cases[] = {{1.0, 8}, {1.25, 8}, {1.5, 9.6}, {1.75, 11.2}, {2.0, 12.8}};
    for (const auto& [scale, gap] : cases) {
        look(Plate::Mode::night, scale);
        EXPECT_DOUBLE_EQ(RecallLayout::gap(), gap) << scale;
    }
}

TEST_F(RecallLayoutTest, TilesShareTheRectangleLessItsGapsWhateverItsOrigin) {
    look(Plate::Mode::night, 1.0);
    for (const QRectF in : {QRectF(0, 0, 800, 500), QRectF(-40, 300, 800, 500)}) {
        EXPECT_EQ(RecallLayout::tileSize(in, 4, 6), QSizeF(124, 115));
        EXPECT_EQ(RecallLayout::tileRect(1, 2, in, 4, 6), QRectF(272, 131, 124, 115));
        EXPECT_EQ(RecallLayout::tileRect(0, 0, in, 4, 6), QRectF(8, 8, 124, 115));
    }
    // No rows or no columns: nothing to size, nothing to hit.
    EXPECT_EQ(RecallLayout::tileSize(QRectF(0, 0, 800, 500), 0, 6), QSizeF(0, 0));
    EXPECT_EQ(RecallLayout::tileSize(QRectF(0, 0, 800, 500), 4, 0), QSizeF(0, 0));
    EXPECT_FALSE(RecallLayout::slot(QPointF(100, 100), QRectF(0, 0, 800, 500), 0, 6));
    // Narrower than its gaps: width 0, never negative.
    EXPECT_EQ(RecallLayout::tileSize(QRectF(0, 0, 40, 500), 4, 6), QSizeF(0, 115));
}

TEST_F(RecallLayoutTest, APointFindsTheCellWhoseTileHoldsItAndNoneInAGap) {
    look(Plate::Mode::night, 1.0);
    const QRectF in(0, 0, 800, 500);
    using Cell = std::optional<std::pair<std::int64_t, std::int64_t>>;
    const std::pair<QPointF, Cell> cases[] = {
        {{272, 131}, Cell({1, 2})},      // the top-left corner is inside
        {{395.9, 245.9}, Cell({1, 2})},  // just inside the far corner
        {{396, 200}, std::nullopt},      // the right edge is outside: the gap
        {{400, 200}, std::nullopt},      // in the gap between columns 2 and 3
        {{404, 131}, Cell({1, 3})},      // the next tile starts after the gap
        {{100, 4}, std::nullopt},        // the gap around the edge
        {{100, 499}, std::nullopt},      // below the last row's tiles
        {{790, 490}, Cell({3, 5})},      // the last tile
        {{793, 490}, std::nullopt},      // the gap at the right edge
        {{900, 100}, std::nullopt},      // outside the rectangle
    };
    for (const auto& [point, cell] : cases) {
        EXPECT_EQ(RecallLayout::slot(point, in, 4, 6), cell) << point.x() << "," << point.y();
    }
}
