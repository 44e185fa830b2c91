/*
 * Decides what an OSC destination's cell holds, what a new destination starts as and whether a
 * removal still applies, all from the caller's arguments and without changing them.
 */
#include "ui/settings/DestinationTableUI.h"

#include "ui/settings/ColumnTips.h"

namespace DestinationTableUI {

std::optional<Cell> cell(const Settings& s, const MachineConfig& machine, const std::vector<NetInterface>& interfaces,
                         int row, std::string_view column) {
    if (row < 0 || std::size_t(row) >= s.oscDestinations.size()) return std::nullopt;
    const auto& d = s.oscDestinations[std::size_t(row)];
    Cell out;
    // The pop-up cell leaves the text empty and carries its tip twice, on the cell and on the
    // pop-up itself, so a change of tip must reach both.
    if (column == "d-iface") {
        out.isPopup = true;
        out.iface = InterfacePinUI::popup(noPin, InterfacePinUI::pinOf(machine, d.name), interfaces);
        out.tooltip = ifaceTip;
        out.iface.popup.tooltip = ifaceTip;
        return out;
    }
    out.text = column == "d-name" ? d.name : column == "d-host" ? d.host : std::to_string(d.port);
    out.tooltip = ColumnTips::columnTip(column);
    return out;
}

OSCDestination newDestination(const std::set<std::string>& known) {
    OSCDestination d;
    d.name = "new";
    // If "new" and "new 2" are known, the result is "new 3".
    for (int n = 2; known.contains(d.name); ++n) d.name = "new " + std::to_string(n);
    d.host = "127.0.0.1";
    d.port = 53000;
    return d;
}

std::string removalMessage(const std::string& name) {
    return "OSC destination \u201c" + name + "\u201d \u2014 cue actions that send to it will fault";
}

std::string removedMessage(const std::string& name) { return "removed OSC destination '" + name + "'"; }

bool stillHolds(const std::vector<OSCDestination>& list, int row, const std::string& name) {
    // A negative row is refused before the cast, which would turn it into a huge index.
    return row >= 0 && std::size_t(row) < list.size() && list[std::size_t(row)].name == name;
}

}  // namespace DestinationTableUI
