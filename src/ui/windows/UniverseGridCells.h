#pragma once
// What the level grid of a Universe window decides, without pixels: the
// texts of a cell, the alpha of its fill and of its change mark, the row
// labels, the channel under a right-click and its menu title. Geometry is in
// points at the grid's text scale s: cells 34·s × 28·s, a 30·s gutter of row
// labels, a 6-point top margin.
#include "ui/windows/LevelUnits.h"

#include <QSizeF>

#include <cstdint>
#include <optional>
#include <string>

namespace UniverseGridCells {

inline constexpr int cols = 32;
inline constexpr int rows = 16;
inline constexpr double topMargin = 6;

double cellW(double scale);
double cellH(double scale);
double gutter(double scale);
// 1118·s + 12 wide, 448·s + 12 high.
QSizeF size(double scale);

// A font's measures the placing of a cell's texts needs: its ascent and
// descent, and the ink of its digits about the baseline (top < 0 above it).
struct DigitInk {
    double ascent = 0;
    double descent = 0;
    double top = 0;
    double bottom = 0;
};
// The baselines of a cell's three texts, from the cell's top: the channel
// number (top left), the value (centred) and, when `corner`, the small level
// (bottom right). The value stays centred unless that lays its digits on the
// number's or the corner level's; then it stands a point clear of them, and
// where the cell is too short for that the number rises towards the cell's
// top edge to make the room.
struct CellBaselines {
    double number = 0;
    double value = 0;
    double corner = 0;
};
CellBaselines baselines(double scale, const DigitInk& number, const DigitInk& value, bool corner);

// The centred value of a cell; empty at level 0.
std::string valueText(std::uint8_t level, LevelUnits units);
// The small decimal level in the corner: only in `both` and above 0.
std::string cornerText(std::uint8_t level, LevelUnits units);
// The alpha of the level's fill; none at level 0 (the plain cell colour).
std::optional<double> fillAlpha(std::uint8_t level);
// The alpha of the change mark of a channel changed at `changedAt` (0:
// never), as of `now`, both in seconds of the same clock; none once a
// second has passed.
std::optional<double> markAlpha(double changedAt, double now);
// The number of row r's first channel: "1", "33", … "481".
std::string rowLabel(int row);
// The 1-based channel under a point of the grid, or none: the gutter, past
// the last column or below the last row.
std::optional<int> channelAt(double x, double y, double scale);
// "Add cue from channel 12 (50% (128))".
std::string menuTitle(int channel, std::uint8_t level);

}  // namespace UniverseGridCells
