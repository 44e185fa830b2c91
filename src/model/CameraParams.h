#pragma once
// The fixed table of the 23 camera settings a DMX channel can drive, in the
// order of a camera's default channel layout: gain, white balance, tint,
// then the colour corrector (lift, gamma, gain and offset in red, green,
// blue and luma; contrast pivot and adjust; hue and saturation).
#include "model/CameraParam.h"

#include <string_view>
#include <vector>

namespace CameraParams {

const std::vector<CameraParam>& all();

// The row of that id (exact match), or nullptr. Rows live as long as the
// program.
const CameraParam* find(std::string_view id);

// Every row of that endpoint, in table order: the camera client writes all
// members of an endpoint's body at once.
std::vector<CameraParam> fields(std::string_view endpoint);

} // namespace CameraParams
