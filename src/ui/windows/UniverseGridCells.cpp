#include "ui/windows/UniverseGridCells.h"

#include "model/DMXLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace UniverseGridCells {

double cellW(double scale) { return 34 * scale; }
double cellH(double scale) { return 28 * scale; }
double gutter(double scale) { return 30 * scale; }

QSizeF size(double scale) { return {gutter(scale) + cols * cellW(scale) + 12, rows * cellH(scale) + 12}; }

CellBaselines baselines(double scale, const DigitInk& number, const DigitInk& value, bool corner) {
    const double h = cellH(scale);
    constexpr double gap = 1;
    // The cell's fill starts a point inside its edge: the number's digits
    // rise no higher than a point inside the fill.
    constexpr double highestInk = 2;
    CellBaselines b;
    b.number = 2 + number.ascent;
    b.corner = h - 2 - number.descent;
    // What the value's digits must stay above: the corner level's digits,
    // or the fill's foot.
    const double below = corner ? b.corner + number.top : h - 1;
    const double room = below - (b.number + number.bottom);
    const double short_ = (value.bottom - value.top) + 2 * gap - room;
    if (short_ > 0) b.number = std::max(b.number - short_, highestInk - number.top);
    b.value = (h - (value.ascent + value.descent)) / 2 + value.ascent;
    const double least = b.number + number.bottom + gap - value.top;
    const double most = below - gap - value.bottom;
    if (b.value > most) b.value = most;
    if (b.value < least) b.value = least;
    return b;
}

std::string valueText(std::uint8_t level, LevelUnits units) {
    if (level == 0) return {};
    switch (units) {
        case LevelUnits::raw:
            return std::to_string(level);
        case LevelUnits::hex: {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(level));
            return buf;
        }
        case LevelUnits::percent:
        case LevelUnits::both:
            return std::to_string(DMXLevel::percent(level));
    }
    return {};
}

std::string cornerText(std::uint8_t level, LevelUnits units) {
    if (level == 0 || units != LevelUnits::both) return {};
    return std::to_string(level);
}

std::optional<double> fillAlpha(std::uint8_t level) {
    if (level == 0) return std::nullopt;
    return level / 255.0 * 0.62 + 0.16;
}

std::optional<double> markAlpha(double changedAt, double now) {
    if (changedAt <= 0) return std::nullopt;
    const double age = now - changedAt;
    if (age >= 1.0) return std::nullopt;
    // A stamp a little ahead of this clock (another thread's reading) marks
    // at full strength rather than brighter than full.
    return (1 - std::max(age, 0.0)) * 0.9;
}

std::string rowLabel(int row) { return std::to_string(cols * row + 1); }

std::optional<int> channelAt(double x, double y, double scale) {
    if (x < gutter(scale)) return std::nullopt;
    // Truncated towards zero: the band above the first row is row 0.
    const auto column = static_cast<long>(std::trunc((x - gutter(scale)) / cellW(scale)));
    const auto row = static_cast<long>(std::trunc((y - topMargin) / cellH(scale)));
    if (column > cols - 1 || row >= rows || row < 0) return std::nullopt;
    return static_cast<int>(cols * row + column + 1);
}

std::string menuTitle(int channel, std::uint8_t level) {
    return "Add cue from channel " + std::to_string(channel) + " (" + DMXLevel::text(level) + ")";
}

}  // namespace UniverseGridCells
