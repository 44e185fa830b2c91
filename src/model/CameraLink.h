#pragma once
// One stored link from one DMX channel of a DMX alias to one setting of one
// camera. The running side follows the channel and writes the mapped value
// to the camera; when the channel's DMX stops arriving the camera is set to
// `onLost`, or holds its last value when that is absent.
//
// A link whose parameter is not in the table, or whose channel lies outside
// 1–512, reads and writes normally but is not valid: it yields no value and
// shows "—" for its scale and lost value, and the running side leaves it
// alone.
//
// JSON (strict): id, camera, param, slot and channel required; enabled, lo,
// hi and onLost optional.
#include "model/CameraParam.h"
#include "model/JsonFields.h"
#include "model/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>

struct CameraLink {
    Uuid id = Uuid::random();
    std::string camera;  // a camera definition of the show
    std::string param;   // a parameter id of CameraParams
    std::string slot;    // the DMX alias carrying the channel
    std::int64_t channel = 1;
    std::optional<bool> enabled;  // absent: on
    std::optional<double> lo;     // value at DMX 0; absent: the parameter's
    std::optional<double> hi;     // value at DMX 255; absent: the parameter's
    std::optional<double> onLost; // in the setting's own unit

    // The table row of `param`, or nullptr.
    const CameraParam* parameter() const;
    bool effEnabled() const { return enabled.value_or(true); }
    // The link's range: its own, else the parameter's; 0…1 for a parameter
    // that is not in the table.
    double effLo() const;
    double effHi() const;
    bool valid() const;
    // Whether the link narrows or turns the parameter's range.
    bool isScaled() const;

    std::optional<double> value(int level) const;
    std::optional<double> midValue() const { return value(128); }

    // "hold" without a lost value, else the value as text; "—" for an
    // unknown parameter.
    std::string lostText() const;
    // "-12 dB … 36 dB"; "—" for an unknown parameter.
    std::string scaleText() const;

    static constexpr jsonio::Reading jsonReading = jsonio::Reading::strict;
    static constexpr auto jsonFields() {
        using jsonio::field;
        return std::make_tuple(field("id", &CameraLink::id), field("camera", &CameraLink::camera),
                               field("param", &CameraLink::param), field("slot", &CameraLink::slot),
                               field("channel", &CameraLink::channel), field("enabled", &CameraLink::enabled),
                               field("lo", &CameraLink::lo), field("hi", &CameraLink::hi),
                               field("onLost", &CameraLink::onLost));
    }
    bool operator==(const CameraLink&) const = default;
};
