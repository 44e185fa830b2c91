/*
 * Builds the port titles of a router from a client snapshot. vhTitles runs both sides through the
 * same helper, which bounds the count and numbers the ports, while the wording of a single port
 * comes from CueEngine.
 */
#include "ui/editor/PortTitles.h"

#include "engine/CueEngine.h"

#include <algorithm>

namespace PortTitles {

std::string portText(std::int64_t port, const std::optional<std::string>& label, const std::string& generic) {
    return CueEngine::vhPortText(port, label, generic);
}

namespace {
std::vector<std::string> side(std::int64_t reported, const std::map<std::int64_t, std::string>& labels,
                              const std::string& generic, const std::string& prefix) {
    // A router not read yet still gets 16; a corrupt count never more than
    // the pop-ups list.
    const std::int64_t count = std::clamp<std::int64_t>(reported, 16, maxPorts);
    std::vector<std::string> titles;
    titles.reserve(std::size_t(count));
    // Counts of 0, 40 and 5000 give 16, 40 and 1024 titles.
    for (std::int64_t k = 1; k <= count; ++k) {
        // Labels are keyed from 0 while titles count from 1, so port 3 takes the label under key
        // 2.
        const auto it = labels.find(k - 1);
        titles.push_back(prefix + portText(k, it == labels.end() ? std::nullopt : std::optional(it->second), generic));
    }
    return titles;
}
}  // namespace

VideohubPorts vhTitles(const VideohubClient::Snapshot& snapshot) {
    return VideohubPorts{side(snapshot.outputs, snapshot.outputLabels, "Output", "out "),
                         side(snapshot.inputs, snapshot.inputLabels, "Input", "in "),
                         snapshot.outputs >= 1 && snapshot.state == VideohubClient::State::connected};
}

}  // namespace PortTitles
