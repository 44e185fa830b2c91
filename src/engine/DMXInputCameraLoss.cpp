// Camera links whose DMX stopped arriving: once per loss, while ENABLED,
// each link falls back to the value it declares for a loss, or holds the
// camera's last value; when the frames come back the links track them
// again. Main thread, driven by the camera-loss timer.
#include "engine/DMXInput.h"

#include "devices/video/CameraClient.h"

#include <charconv>
#include <chrono>
#include <limits>

namespace {

// Seconds from `then` to `now`; a frame never stamped is infinitely old.
double secondsSince(platform::MonoTime then, platform::MonoTime now) {
    if (then == platform::distantPastMono()) return std::numeric_limits<double>::infinity();
    return std::chrono::duration<double>(now - then).count();
}

// One decimal, always with a point: the row reads the same in every locale.
std::string oneDecimal(double v) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

}  // namespace

void DMXInput::checkCameraDMXLoss() {
    checkDMXSilence();

    std::vector<CameraLink> links;
    if (doc.settings.cameraLinks)
        for (const auto& link : *doc.settings.cameraLinks)
            if (link.effEnabled() && link.valid()) links.push_back(link);
    if (!enabled || links.empty()) {
        // Nothing falls back while DISABLED; a loss still there when the show
        // is enabled again is reported and applied anew.
        cameraLostSlots.clear();
        return;
    }

    const double timeout = dmxLossTimeout();
    const auto now = platform::monoNow();
    std::set<std::string> names;
    for (const auto& link : links) names.insert(link.slot);
    for (const auto& slot : names) {
        // An alias never heard is not lost: its links never tracked anything.
        const auto frame = frameForSlot(slot);
        if (!frame) continue;
        if (secondsSince(frame->lastFrame, now) <= timeout) {
            if (cameraLostSlots.erase(slot))
                addRow("camera", "system",
                       "resolved: " + slot + " is arriving again \u2014 camera links are tracking it");
        } else if (cameraLostSlots.insert(slot).second) {
            applyCameraLoss(slot, links);
        }
    }
}

void DMXInput::applyCameraLoss(const std::string& slot, const std::vector<CameraLink>& links) {
    std::vector<std::string> sent;
    int holding = 0;
    for (const auto& link : links) {
        // A link under manual override keeps the operator's value.
        if (link.slot != slot || manualOverrides.count(link.id)) continue;
        const CameraParam* param = link.parameter();
        if (!param) continue;
        if (!link.onLost) {
            ++holding;
            continue;
        }
        const auto client = cameras.find(link.camera);
        if (client == cameras.end() || !client->second) continue;
        client->second->set(*param, *link.onLost);
        sent.push_back(link.camera + " " + param->label + " \u2192 " + param->text(*link.onLost));
    }

    std::string text = slot + " has not been heard for " + oneDecimal(dmxLossTimeout()) + " s";
    if (!sent.empty()) {
        text += " \u00B7 sent: ";
        for (std::size_t i = 0; i < sent.size(); ++i) text += (i ? "  \u00B7  " : "") + sent[i];
    }
    if (holding > 0) text += " \u00B7 " + std::to_string(holding) + (holding == 1 ? " link holding" : " links holding");
    addRow("camera", "FAULT", text);
}
