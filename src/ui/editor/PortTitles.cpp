#include "ui/editor/PortTitles.h"

#include "engine/CueEngine.h"

namespace PortTitles {
std::string portText(std::int64_t port, const std::optional<std::string>& label, const std::string& generic) {
    return CueEngine::vhPortText(port, label, generic);
}
VideohubPorts vhTitles(const VideohubClient::Snapshot&) { return {}; }
}  // namespace PortTitles
