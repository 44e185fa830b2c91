/*
 * Works out the contents of a DMX alias row's controls, a free name for a new alias and the check
 * before a removal, reading only what the caller passes in and leaving it to the caller to store a
 * result.
 */
#include "ui/settings/DMXAliasRowsUI.h"

#include "model/DMXNet.h"

namespace DMXAliasRowsUI {

Row row(const DMXAlias& alias, const MachineConfig& machine, const std::vector<NetInterface>& interfaces) {
    Row out;
    out.name.text = alias.name;
    out.name.placeholder = "alias name";
    out.name.tooltip = "the alias name cues use \u2014 rename it here and every cue that uses it follows";
    out.name.shown = true;
    out.name.width = 150;
    out.net.items = {"sACN", "Art-Net"};
    // The index must match the order of the items above, and netWord maps the same index back to
    // the stored word, so the three change together.
    out.net.selected = DMXNet::isSACN(alias.net) ? 0 : 1;
    out.net.tooltip = netTip;
    out.net.shown = true;
    out.universe.text = std::to_string(alias.universe);
    out.universe.placeholder = "1";
    out.universe.tooltip = "universe number as the console shows it";
    out.universe.shown = true;
    out.universe.width = 70;
    out.iface = InterfacePinUI::popup(noPin, InterfacePinUI::pinOf(machine, alias.name), interfaces);
    std::string tip = ifaceTipHead + "\n";
    for (const auto& item : out.iface.popup.items) tip += "\n" + item;
    out.iface.popup.tooltip = tip;
    return out;
}

std::string netWord(int selected) { return std::string(selected == 1 ? DMXNet::artnet : DMXNet::sacn); }

std::string newName(std::size_t count, const std::set<std::string>& known) {
    std::string name = "universe " + std::to_string(count + 1);
    // With two aliases and "universe 3" already known, the loop starts at 4 and gives "universe 4"
    // if that is free.
    for (std::size_t n = count + 2; known.contains(name); ++n) name = "universe " + std::to_string(n);
    return name;
}

std::string removalMessage(const std::string& name) {
    return "DMX alias \u201c" + name +
           "\u201d \u2014 cues that target it will fault until another alias takes the name";
}

bool stillHolds(const std::vector<DMXAlias>& aliases, std::size_t index, const std::string& name) {
    // The index is tested first, because the list may be shorter by now.
    return index < aliases.size() && aliases[index].name == name;
}

}  // namespace DMXAliasRowsUI
