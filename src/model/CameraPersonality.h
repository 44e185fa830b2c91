#pragma once
// A camera's default layout of links: one channel per setting of the table,
// in table order, from a first channel on.
#include "model/CameraLink.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CameraPersonality {

// A link per table row at start + its index, each with a new id; rows whose
// channel falls outside 1–512 get none, so the result may be shorter than
// the table or empty.
std::vector<CameraLink> links(const std::string& camera, const std::string& slot, std::int64_t start);

} // namespace CameraPersonality
