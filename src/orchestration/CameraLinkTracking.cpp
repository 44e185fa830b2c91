// Camera links driven by DMX: one level of one link written to its camera,
// the level a link stands at, and a camera that has just connected getting
// its links sent again. Main thread; a camera client queues what it is
// given and never holds the caller up.
#include "orchestration/DeviceOrchestration.h"

#include "devices/video/CameraClient.h"
#include "orchestration/CameraLinkRows.h"

#include <algorithm>

std::optional<std::string> DeviceOrchestration::writeLink(const CameraLink& link, int level) {
    // A link that is off, or not valid (a setting the program does not know,
    // a channel outside the universe), is left alone. The setting is looked
    // up once: this runs for every level change of a fade.
    if (!enabled || !link.effEnabled() || link.channel < 1 || link.channel > 512) return std::nullopt;
    const CameraParam* param = link.parameter();
    if (!param) return std::nullopt;
    // A link that reads an alias the show no longer has follows nothing: it
    // sends nothing either, manual level or not.
    const auto& aliases = doc.settings.dmxAliases;
    if (std::none_of(aliases.begin(), aliases.end(), [&](const DMXAlias& a) { return a.name == link.slot; }))
        return std::nullopt;
    const auto client = cameras.find(link.camera);
    if (client == cameras.end() || !client->second) return std::nullopt;
    const int clamped = std::clamp(level, 0, 255);
    // The link's own ends, where it has them, over the setting's.
    const double value = param->value(clamped, link.lo, link.hi);
    client->second->set(*param, value);
    lastWrittenLevel[link.id] = clamped;
    return CameraLinkRows::writeText(link.camera, *param, value);
}

std::optional<int> DeviceOrchestration::effectiveLevel(const CameraLink& link) const {
    if (const auto manual = manualOverrides.find(link.id); manual != manualOverrides.end()) return manual->second;
    return currentDMXLevel(link.slot, link.channel);
}

void DeviceOrchestration::cameraCameBack(const std::string& name) {
    const auto client = cameras.find(name);
    if (client == cameras.end() || !client->second ||
        client->second->state() != CameraClient::State::connected) {
        // The next connection sends the links again.
        camerasSeenConnected.erase(name);
        return;
    }
    // Once per connection: a second report while connected sends nothing.
    if (!camerasSeenConnected.insert(name).second) return;
    if (!enabled || !doc.settings.effApplyStateOnEnable() || !doc.settings.cameraLinks) return;

    // A copy: a write may reach code that edits the show.
    const auto links = *doc.settings.cameraLinks;
    int sent = 0;
    for (const auto& link : links) {
        if (link.camera != name || !link.effEnabled() || !link.valid()) continue;
        const auto level = effectiveLevel(link);
        if (!level) continue;
        if (writeLink(link, *level)) ++sent;
    }
    if (sent > 0) addRow("camera", "system", CameraLinkRows::cameraBackText(name, sent));
}
