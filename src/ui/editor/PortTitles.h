#pragma once
// The titles the editor gives a router's ports: "out 3", "out 3 — VT",
// "in 12 — Camera 1".
#include "devices/video/VideohubClient.h"
#include "ui/editor/ActionEditorContext.h"

#include <cstdint>
#include <optional>
#include <string>

namespace PortTitles {

// The most titles of either side: the figure of the action rows' port
// pop-ups, whatever count a router reports.
inline constexpr std::int64_t maxPorts = 1024;

// One port: the number alone when the label (blanks trimmed, line breaks
// kept) is empty, holds no letter or digit, or only repeats "<generic> n" or
// "<generic>n" in any case; else "n — label".
std::string portText(std::int64_t port, const std::optional<std::string>& label, const std::string& generic);

// One router's titles: at least 16 and at most maxPorts of each side, and
// connected when the client is connected and knows at least one output.
VideohubPorts vhTitles(const VideohubClient::Snapshot& snapshot);

}  // namespace PortTitles
