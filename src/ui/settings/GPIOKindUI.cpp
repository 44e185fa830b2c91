/*
 * Turns the single test box.isStandard() into the chip's word, its tooltip, the profile a click
 * leads to and the message afterwards.
 */
#include "ui/settings/GPIOKindUI.h"

namespace GPIOKindUI {

std::string label(const GPIOBoxDef& box) { return box.isStandard() ? "Standard" : "Waveshare"; }

std::string tip(const GPIOBoxDef& box) {
    if (box.isStandard()) {
        return "a standard Modbus TCP box: Parlane toggles a relay from what it last read. Parlane times every "
               "pulse. Click for Waveshare";
    }
    return "a Waveshare box: it toggles a relay itself. Parlane times every pulse \u2014 the box's own runs up to "
           "100 ms short. Click for standard";
}

std::optional<std::string> toggledProfile(const GPIOBoxDef& box) {
    // A box with some other profile counts as Waveshare, so its first click gives "standard" and
    // its second gives none; the former profile does not come back.
    if (box.isStandard()) return std::nullopt;
    return "standard";
}

std::string switchedMessage(const GPIOBoxDef& box) {
    // Reads the kind from the box itself, so the new profile must be set before this is called.
    return "GPIO box '" + box.name + "' is now a " + (box.isStandard() ? "standard Modbus TCP" : "Waveshare") + " box";
}

}  // namespace GPIOKindUI
