/*
 * Checks a raw number before making it a units choice, and names each choice.
 */
#include "ui/windows/LevelUnits.h"

std::optional<LevelUnits> levelUnitsFromRaw(int raw) {
    // The bounds must follow the enum's values: 4 has no enumerator.
    if (raw < 0 || raw > 3) return std::nullopt;
    return static_cast<LevelUnits>(raw);
}

std::string levelUnitsTitle(LevelUnits units) {
    switch (units) {
        case LevelUnits::raw:
            return "0-255";
        case LevelUnits::percent:
            return "percent";
        case LevelUnits::hex:
            return "hex";
        case LevelUnits::both:
            return "% + 0-255";
    }
    return "% + 0-255";
}
