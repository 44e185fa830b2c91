/*
 * Computes tile rectangles from the grid's size and finds the cell under a point by testing those
 * same rectangles, so drawing and dropping agree. The gap follows the current text scale, read
 * afresh on each call.
 */
#include "ui/mainwindow/RecallLayout.h"

#include "ui/plate/Plate.h"

#include <algorithm>

namespace RecallLayout {

double gapAt(double scale) { return std::max(scale * 0.8, 1.0) * 8; }

double gap() { return gapAt(Plate::scale()); }

QSizeF tileSize(const QRectF& in, std::int64_t rows, std::int64_t cols) {
    if (rows < 1 || cols < 1) return {0, 0};
    const double g = gap();
    // There is one more gap than there are columns: a width of 432 with 4 columns and a gap of 8
    // leaves 392, or 98 each, and column 1 starts at 114.
    const double w = (in.width() - g * static_cast<double>(cols + 1)) / static_cast<double>(cols);
    const double h = (in.height() - g * static_cast<double>(rows + 1)) / static_cast<double>(rows);
    return {std::max(w, 0.0), std::max(h, 0.0)};
}

QRectF tileRect(std::int64_t row, std::int64_t col, const QRectF& in, std::int64_t rows, std::int64_t cols) {
    const QSizeF s = tileSize(in, rows, cols);
    const double g = gap();
    return {g + (s.width() + g) * static_cast<double>(col), g + (s.height() + g) * static_cast<double>(row), s.width(),
            s.height()};
}

std::optional<std::pair<std::int64_t, std::int64_t>> slot(const QPointF& at, const QRectF& in, std::int64_t rows,
                                                          std::int64_t cols) {
    if (rows < 1 || cols < 1) return std::nullopt;
    for (std::int64_t r = 0; r < rows; ++r) {
        for (std::int64_t c = 0; c < cols; ++c) {
            const QRectF t = tileRect(r, c, in, rows, cols);
            // Tiles shrunk to zero width or height contain no point.
            if (at.x() >= t.left() && at.x() < t.right() && at.y() >= t.top() && at.y() < t.bottom())
                return std::pair{r, c};
        }
    }
    return std::nullopt;
}

}  // namespace RecallLayout
