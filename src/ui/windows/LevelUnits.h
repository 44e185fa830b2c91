#pragma once
// How a Universe window writes levels, the order of its units picker.
#include <optional>
#include <string>

enum class LevelUnits { raw = 0, percent = 1, hex = 2, both = 3 };

// 0 to 3; nothing for any other number.
std::optional<LevelUnits> levelUnitsFromRaw(int raw);
// "0-255", "percent", "hex", "% + 0-255".
std::string levelUnitsTitle(LevelUnits units);
