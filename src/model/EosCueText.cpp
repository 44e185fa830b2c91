/*
 * Builds the operator's wording for an Eos cue trigger; summary chooses the sentence by which of
 * list, low and high are present, and formats its cue numbers with text.
 */
#include "model/EosCueText.h"

#include "model/NumberText.h"

#include <algorithm>
#include <cmath>

namespace EosCue {

std::string text(double value) {
    // The finite test and the bound keep the cast within the integer's range; outside it the
    // conversion would be undefined.
    if (std::isfinite(value) && value == std::round(value) && std::fabs(value) < 1e9)
        return NumberText::integer(static_cast<std::int64_t>(value));
    return NumberText::shortest(value);
}

std::string summary(std::optional<std::int64_t> list, std::optional<double> lo, std::optional<double> hi,
                    const std::optional<std::string>& device) {
    std::string out;
    std::string listText = list ? NumberText::integer(*list) : std::string();
    if (!lo) {
        out = list ? "Eos any cue in list " + listText : "Eos any cue";
    } else if (hi) {
        // Ends given as 5 and 1.5 still read "1.5–5".
        std::string range = text(std::min(*lo, *hi)) + "\u2013" + text(std::max(*lo, *hi));
        out = list ? "Eos cues " + listText + "/" + range : "Eos cues " + range + " \u00B7 any list";
    } else {
        out = list ? "Eos cue " + listText + "/" + text(*lo) : "Eos cue " + text(*lo) + " \u00B7 any list";
    }
    if (device && !device->empty()) out += " from " + *device;
    return out;
}

} // namespace EosCue
