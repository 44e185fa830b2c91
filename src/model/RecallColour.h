#pragma once
// The colour names a recall button may carry for its title bar and for its
// active state. The recall view maps each name to its bar colour; the model
// only knows the names.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace RecallColour {

// In the order the pick list offers them; "none" is never stored.
inline constexpr std::array<std::string_view, 7> names{"none", "blue", "green", "amber", "red", "violet", "grey"};

// The name with blanks and tabs trimmed from both ends, in lower case.
std::string normalised(std::string_view name);

// True when the name, normalised, is in `names` and is not "none"; no name
// is not known.
bool isKnown(const std::optional<std::string>& name);

} // namespace RecallColour
