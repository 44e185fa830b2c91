#include "devices/video/VISCA.h"

#include "model/NumberText.h"

namespace VISCA {

std::string PresetFault::said() const {
    if (kind == Kind::outOfRange)
        return "preset " + NumberText::integer(number) + " is outside 0–127, which is all this camera has";
    if (number == 95) return "preset 95 is not a preset — it opens the camera's on-screen menu";
    return "presets 90–99 are reserved by the camera and are not yours to use";
}

std::optional<PresetFault> checkPreset(std::int64_t n) {
    if (n < 0 || n > 127) return PresetFault{PresetFault::Kind::outOfRange, n};
    if (n >= 90 && n <= 99) return PresetFault{PresetFault::Kind::reserved, n};
    return std::nullopt;
}

}  // namespace VISCA
