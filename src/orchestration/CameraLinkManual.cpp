// Taking a camera link by hand and giving it back to the desk. Taken, a
// link keeps the camera where it stands and the desk's channel is ignored;
// its level then moves only by the override slider. Given back, the level
// arriving on the channel is sent at once. Main thread.
#include "orchestration/DeviceOrchestration.h"

#include "orchestration/CameraLinkRows.h"

#include <algorithm>

void DeviceOrchestration::toggleManual(const Uuid& id) {
    if (!CameraLinkRows::linkWithID(doc.settings.cameraLinks, id)) return;
    setManual(id, !manualOverrides.contains(id));
}

void DeviceOrchestration::setManual(const Uuid& id, bool on) {
    const CameraLink* found = CameraLinkRows::linkWithID(doc.settings.cameraLinks, id);
    if (!found) return;
    // A copy: the rows written below may reach code that edits the show.
    const CameraLink link = *found;
    if (on) {
        const auto written = lastWrittenLevel.find(id);
        const int level = CameraLinkRows::takeLevel(
            written != lastWrittenLevel.end() ? std::optional<int>(written->second) : std::nullopt,
            currentDMXLevel(link.slot, link.channel));
        // Nothing is sent: the camera stays where it is.
        manualOverrides[id] = level;
        addRow("camera", "system", CameraLinkRows::takenText(link, level));
    } else {
        manualOverrides.erase(id);
        if (const auto level = currentDMXLevel(link.slot, link.channel)) {
            writeLink(link, *level);
            addRow("camera", "system", CameraLinkRows::givenBackText(link, *level));
        } else {
            addRow("camera", "FAULT", CameraLinkRows::givenBackSilentText(link));
        }
    }
    reloadCues();
    reloadLinkSheet();
}

void DeviceOrchestration::setManualLevel(const Uuid& id, int level) {
    const auto manual = manualOverrides.find(id);
    if (manual == manualOverrides.end()) return;
    manual->second = std::clamp(level, 0, 255);
    applyManual(id);
}

void DeviceOrchestration::applyManual(const Uuid& id) {
    const CameraLink* link = CameraLinkRows::linkWithID(doc.settings.cameraLinks, id);
    if (!link) return;
    const auto manual = manualOverrides.find(id);
    if (manual == manualOverrides.end()) return;
    writeLink(*link, manual->second);
}
