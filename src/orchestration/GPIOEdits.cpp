/*
 * Edits a show's GPIO boxes in place: setChannel and setOnMonitor both reach the box through
 * findBox, and setChannel passes the channel through normalForm so that blank ones can be
 * recognised and dropped.
 */
#include "orchestration/GPIOEdits.h"

namespace GPIOEdits {

// The pointer leads into the vector itself, so it must not be kept across a change of the list's
// size.
GPIOBoxDef* findBox(std::optional<std::vector<GPIOBoxDef>>& boxes, const std::string& name) {
    if (!boxes) return nullptr;
    for (auto& b : *boxes)
        if (b.name == name) return &b;
    return nullptr;
}

GPIOChannel normalForm(const GPIOChannel& channel, bool isInput) {
    GPIOChannel out;
    out.name = channel.label();
    if (isInput) out.debounceMs = channel.debounceMs;
    else if (channel.isNC()) out.contact = "nc";
    if (channel.isOnMonitor()) out.onMonitor = true;
    return out;
}

bool setChannel(std::optional<std::vector<GPIOBoxDef>>& boxes, const std::string& box, bool isInput, std::int64_t n,
                const GPIOChannel& channel) {
    if (n < 1) return false;
    GPIOBoxDef* def = findBox(boxes, box);
    if (!def) return false;
    auto& stored = isInput ? def->inputChannels : def->relayChannels;
    std::vector<GPIOChannel> list = stored.value_or(std::vector<GPIOChannel>{});
    if (static_cast<std::int64_t>(list.size()) < n) list.resize(static_cast<std::size_t>(n));
    // With one channel stored, n = 3 grows the list to three and fills index 2; if that channel is
    // blank, the loop below drops it and the filler before it.
    list[static_cast<std::size_t>(n - 1)] = normalForm(channel, isInput);
    while (!list.empty() && list.back() == GPIOChannel{}) list.pop_back();
    if (list.empty()) stored.reset();
    else stored = std::move(list);
    return true;
}

bool setOnMonitor(std::optional<std::vector<GPIOBoxDef>>& boxes, const std::string& box, bool on) {
    GPIOBoxDef* def = findBox(boxes, box);
    if (!def) return false;
    def->setAllOnMonitor(on);
    return true;
}

}  // namespace GPIOEdits
