#pragma once
// The kind chip of a GPIO box row as the Settings tab decides it without
// widgets. A Modbus TCP box is standard only when its profile is exactly
// "standard"; every other profile, none included, is the Waveshare kind, and
// a switch writes "standard" or no profile, nothing else, so a profile the
// box's client does not know never reaches the show file.
#include "model/GPIOBoxDef.h"

#include <optional>
#include <string>

namespace GPIOKindUI {

// "Standard" or "Waveshare".
std::string label(const GPIOBoxDef& box);
std::string tip(const GPIOBoxDef& box);
// The profile after one click: none for a standard box, else "standard".
std::optional<std::string> toggledProfile(const GPIOBoxDef& box);
// The monitor row's message once the box has its new kind.
std::string switchedMessage(const GPIOBoxDef& box);

}  // namespace GPIOKindUI
