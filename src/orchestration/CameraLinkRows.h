#pragma once
// The plain decisions of taking a camera link by hand and giving it back,
// and of re-sending a camera's links when it connects: the level a link is
// taken at and the monitor rows' texts. No state: the device part holds it.
#include "model/CameraLink.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace CameraLinkRows {

// The first link of the show with the id, or nullptr.
const CameraLink* linkWithID(const std::optional<std::vector<CameraLink>>& links, const Uuid& id);

// The setting's name the rows use: its label, or the stored id when the
// setting is not one the program knows.
std::string settingName(const CameraLink& link);

// The level a link is taken by hand at: the last level written to its
// camera, else the level now arriving on its channel, else the middle.
int takeLevel(std::optional<int> lastWritten, std::optional<int> arriving);

// "MANUAL: 'Cam A' Gain taken by hand where it is, 100% (255) — Stage ch 7
// is ignored until you give it back"
std::string takenText(const CameraLink& link, int level);
// "resolved: 'Cam A' Gain is back on Stage ch 7 at 50% (128)"
std::string givenBackText(const CameraLink& link, int level);
// The same link given back while nothing arrives on its channel.
std::string givenBackSilentText(const CameraLink& link);
// "camera 'Cam A' is back — sent the current DMX state (2 settings)"
std::string cameraBackText(const std::string& camera, int settings);

// One write as the DMX row's camera part shows it: "▶ Cam A Gain -12 dB".
std::string writeText(const std::string& camera, const CameraParam& param, double value);

}  // namespace CameraLinkRows
