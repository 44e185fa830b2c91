// The texts and the take level of the camera links' manual override and of
// a camera's return.
#include "orchestration/CameraLinkRows.h"

#include "model/DMXLevel.h"

#include <algorithm>

namespace CameraLinkRows {

const CameraLink* linkWithID(const std::optional<std::vector<CameraLink>>& links, const Uuid& id) {
    if (!links) return nullptr;
    for (const auto& link : *links)
        if (link.id == id) return &link;
    return nullptr;
}

std::string settingName(const CameraLink& link) {
    if (const CameraParam* param = link.parameter()) return param->label;
    return link.param;
}

int takeLevel(std::optional<int> lastWritten, std::optional<int> arriving) {
    // Where the camera stands is the last level it was sent; a link never
    // written stands where the desk is; with neither, half way leaves most
    // settings at their neutral value.
    return std::clamp(lastWritten.value_or(arriving.value_or(128)), 0, 255);
}

namespace {

// "Stage ch 7": the alias and channel a link reads.
std::string linkRowsPlace(const CameraLink& link) { return link.slot + " ch " + std::to_string(link.channel); }

// "'Cam A' Gain"
std::string linkRowsSetting(const CameraLink& link) { return "'" + link.camera + "' " + settingName(link); }

}  // namespace

std::string takenText(const CameraLink& link, int level) {
    return "MANUAL: " + linkRowsSetting(link) + " taken by hand where it is, " + DMXLevel::text(level) + " \u2014 " +
           linkRowsPlace(link) + " is ignored until you give it back";
}

std::string givenBackText(const CameraLink& link, int level) {
    return "resolved: " + linkRowsSetting(link) + " is back on " + linkRowsPlace(link) + " at " +
           DMXLevel::text(level);
}

std::string givenBackSilentText(const CameraLink& link) {
    return linkRowsSetting(link) + " is back on " + linkRowsPlace(link) +
           ", but nothing is arriving there \u2014 the camera holds the manual value until it does";
}

std::string cameraBackText(const std::string& camera, int settings) {
    return "camera '" + camera + "' is back \u2014 sent the current DMX state (" + std::to_string(settings) +
           (settings == 1 ? " setting)" : " settings)");
}

std::string writeText(const std::string& camera, const CameraParam& param, double value) {
    return "\u25B6 " + camera + " " + param.label + " " + param.text(value);
}

}  // namespace CameraLinkRows
