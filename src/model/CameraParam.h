#pragma once
// One camera setting a DMX channel can drive (gain, white balance, a colour
// corrector member...): where it lives in the camera's REST interface, its
// full range, its neutral point and how it is shown.
//
// A DMX level maps onto the setting in two straight segments that meet the
// neutral value at level 128, so a desk fader at half is "no change"; when a
// link's range does not hold the neutral value strictly inside, the mapping
// is one straight line. Whatever a link's range, the value stays within the
// setting's own range.
#include <optional>
#include <string>

struct CameraParam {
    std::string id;        // stored in links
    std::string label;     // shown to the operator
    std::string endpoint;  // below the camera's control interface
    std::string field;     // member of the endpoint's JSON body
    double lo = 0;         // value at DMX 0 unless a link narrows it
    double hi = 1;         // value at DMX 255
    double neutral = 0;    // value at DMX 128
    bool integral = false;
    std::string unit;      // possibly empty

    // The setting's value for a DMX level (clamped to 0–255), over lo…hi
    // (each replaced by the setting's own when absent or not finite; lo may
    // be above hi), held to the setting's own range and rounded, halves away
    // from zero, when the setting takes whole numbers.
    double value(int level, std::optional<double> lo = std::nullopt, std::optional<double> hi = std::nullopt) const;

    // A value as the operator reads it: whole numbers for a whole-number
    // setting, else three decimals; then a blank and the unit, if any
    // ("36 dB", "5600 K", "0.500"). Never the locale's form.
    std::string text(double v) const;

    bool operator==(const CameraParam&) const = default;
};
