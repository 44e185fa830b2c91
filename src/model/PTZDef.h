#pragma once
// A PTZ camera driven over VISCA. The pan and tilt speeds go to the camera's
// client as stored: no range is checked here.
//
// JSON: as the other device definitions (DeviceDef.h), plus "panSpeed" and
// "tiltSpeed", always written, 12 when absent. Read leniently.
#include "model/JsonFields.h"
#include "model/MACFollowing.h"
#include "model/Suspendable.h"

#include <cstdint>
#include <optional>
#include <string>

struct PTZDef {
    static constexpr std::int64_t defaultSpeed = 12;

    std::string name;
    std::string host;
    std::optional<std::string> mac;
    std::optional<bool> followMAC;
    std::int64_t panSpeed = defaultSpeed;
    std::int64_t tiltSpeed = defaultSpeed;
    std::optional<bool> suspended;

    static constexpr jsonio::Reading jsonReading = jsonio::Reading::lenient;
    static constexpr auto jsonFields() {
        return std::make_tuple(jsonio::field("name", &PTZDef::name), jsonio::field("host", &PTZDef::host),
                               jsonio::field("mac", &PTZDef::mac), jsonio::field("followMAC", &PTZDef::followMAC),
                               jsonio::field("panSpeed", &PTZDef::panSpeed),
                               jsonio::field("tiltSpeed", &PTZDef::tiltSpeed),
                               jsonio::field("suspended", &PTZDef::suspended));
    }
    bool operator==(const PTZDef&) const = default;
};
