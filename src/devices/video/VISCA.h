#pragma once
// The VISCA camera protocol, pure: what a PTZ camera accepts, checked before
// anything is sent.
#include <cstdint>
#include <optional>
#include <string>

namespace VISCA {

// Why a preset number cannot go to the camera.
struct PresetFault {
    enum class Kind { outOfRange, reserved };
    Kind kind = Kind::outOfRange;
    std::int64_t number = 0;

    // The sentence the operator reads: outside 0–127, the menu preset 95,
    // or one of the camera's own presets 90–99.
    std::string said() const;

    bool operator==(const PresetFault&) const = default;
};

// Nothing for a preset the operator may recall or store; otherwise why not.
// The camera has presets 0–127 and keeps 90–99 for itself (95 opens its
// on-screen menu), so those never leave the program.
std::optional<PresetFault> checkPreset(std::int64_t n);

}  // namespace VISCA
