/*
 * Shows the MSC out device ID and command format as text and parses them back into the settings.
 * The two fields treat bad input differently: a refused device ID keeps the stored one and returns
 * a fault text, while the format is clamped or unset without a word.
 */
#include "ui/settings/MscOutUI.h"

#include "ui/settings/SettingsText.h"

#include <algorithm>

MscOutUI::MscOutUI() {
    device.placeholder = "not set";
    device.tooltip =
        "the device ID outgoing MSC is addressed to when the MIDI alias names none, 0\u2013127. Blank = not set, "
        "and MSC is not sent. 127 = All-Call: every device acts on it";
    device.width = 60;
    device.shown = true;
    format.placeholder = "127";
    format.tooltip = "MSC command format for outgoing GO (127 = all-types; 1 = lighting)";
    format.suggested = "127";
    format.width = 60;
    format.shown = true;
}

void MscOutUI::fill(const Settings& s) {
    device.text = s.mscOutDeviceID ? std::to_string(*s.mscOutDeviceID) : "";
    // An unset format is shown as 127, so a read() of the untouched field stores 127 explicitly.
    format.text = std::to_string(s.mscOutFormat.value_or(127));
}

std::optional<std::string> MscOutUI::read(Settings& s) {
    std::optional<std::string> fault;
    const std::string id = SettingsText::trimmed(device.text);
    if (id.empty()) {
        s.mscOutDeviceID.reset();
    } else if (const auto value = SettingsText::digits(id); value && *value <= 127) {
        s.mscOutDeviceID = *value;
    } else {
        // With 5 stored, typing 200 gives a text ending in "stays at 5." and the field goes back
        // to 5.
        fault = "\u201c" + id + "\u201d is not an MSC device ID \u2014 use 0\u2013127. MSC out stays " +
                (s.mscOutDeviceID ? "at " + std::to_string(*s.mscOutDeviceID) : std::string("not set")) + ".";
        device.text = s.mscOutDeviceID ? std::to_string(*s.mscOutDeviceID) : "";
    }
    // The clamp also works at the low end, where 0 is stored as 1.
    if (const auto f = SettingsText::wholeNumber(format.text)) s.mscOutFormat = std::clamp<std::int64_t>(*f, 1, 127);
    else s.mscOutFormat.reset();
    // A typed 300 is sent as 127: the field says what the desks are sent.
    format.text = std::to_string(s.mscOutFormat.value_or(127));
    return fault;
}
