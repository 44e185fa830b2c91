#pragma once
// What a Blackmagic camera's product answer (the JSON object of
// "system/product") says of the device: its model and its firmware. Used by
// the camera client to name what it reached, and by device discovery to name
// what it found. Pure: no I/O.
#include <nlohmann/json_fwd.hpp>

#include <string>

namespace CameraIdentity {

// The first of "deviceName", "productName", "name", "model" whose value is a
// non-empty text; "Blackmagic device" when none is. Values of other types
// are passed over.
std::string model(const nlohmann::json& product);
// Likewise over "softwareVersion", "firmware", "version"; "?" when none is.
std::string firmware(const nlohmann::json& product);

}  // namespace CameraIdentity
