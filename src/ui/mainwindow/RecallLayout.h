#pragma once
// Where the tiles of the recall grid sit: equal cells with a gap between
// them and around the edge, in the grid view's coordinates (y down). Only
// the width and height of the rectangle given are used, never its origin.
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <optional>
#include <utility>

namespace RecallLayout {

// The gap at a text scale: max(scale × 0.8, 1) × 8, so 8 up to a scale of
// 1.25 and growing with larger text.
double gapAt(double scale);
// The gap at the operator's text scale.
double gap();

// Each tile's size; 0 × 0 for a grid without rows or columns, and never
// negative when the rectangle is narrower than its gaps.
QSizeF tileSize(const QRectF& in, std::int64_t rows, std::int64_t cols);
QRectF tileRect(std::int64_t row, std::int64_t col, const QRectF& in, std::int64_t rows, std::int64_t cols);
// The cell whose tile contains the point (its left and top edges inside,
// its right and bottom edges outside); nothing in a gap or outside.
std::optional<std::pair<std::int64_t, std::int64_t>> slot(const QPointF& at, const QRectF& in, std::int64_t rows,
                                                          std::int64_t cols);

}  // namespace RecallLayout
