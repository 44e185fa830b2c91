/*
 * Builds the popup that pins a name to a network interface and reads the operator's pick back.
 * popup fills titles and values side by side, so one index means the same entry in both, and
 * choice applies it to the values.
 */
#include "ui/settings/InterfacePinUI.h"

#include "ui/settings/NetworkPageUI.h"

#include <algorithm>

namespace InterfacePinUI {

std::optional<std::string> pinOf(const MachineConfig& machine, const std::string& name) {
    const auto at = machine.slotInterfaces.find(name);
    // An empty stored name means the same as no entry: not pinned.
    if (at == machine.slotInterfaces.end() || at->second.empty()) return std::nullopt;
    return at->second;
}

PinPopup popup(const std::string& firstTitle, const std::optional<std::string>& pin,
               const std::vector<NetInterface>& interfaces) {
    PinPopup out;
    out.popup.shown = true;
    out.popup.items = {firstTitle};
    out.values = {""};
    for (const auto& iface : interfaces) {
        out.popup.items.push_back(NetworkPageUI::ifaceMenuTitle(iface));
        out.values.push_back(iface.name);
    }
    out.popup.selected = 0;
    if (!pin) return out;
    // The search skips index 0, the unpinned entry. With interfaces en0 and en1, pin en1 selects
    // 2, while an absent en7 is appended and selected as 3.
    const auto at = std::find(out.values.begin() + 1, out.values.end(), *pin);
    if (at != out.values.end()) {
        out.popup.selected = int(at - out.values.begin());
        return out;
    }
    // Kept as it is until the operator picks another: the interface may be
    // unplugged for now.
    out.popup.items.push_back(NetworkPageUI::shown(*pin) + notPresent);
    out.values.push_back(*pin);
    out.popup.selected = int(out.values.size()) - 1;
    return out;
}

std::optional<std::string> choice(const PinPopup& p, int selected) {
    // Index 0, an index outside the values and an empty name all mean no pin.
    if (selected <= 0 || std::size_t(selected) >= p.values.size() || p.values[std::size_t(selected)].empty())
        return std::nullopt;
    return p.values[std::size_t(selected)];
}

bool nameInUse(const Settings& s, const std::string& name) {
    return std::any_of(s.dmxAliases.begin(), s.dmxAliases.end(), [&](const auto& a) { return a.name == name; }) ||
           std::any_of(s.oscDestinations.begin(), s.oscDestinations.end(),
                       [&](const auto& d) { return d.name == name; });
}

}  // namespace InterfacePinUI
