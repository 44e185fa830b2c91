#pragma once
// The interface pop-up of an alias or destination pinned to one of this
// machine's interfaces, as plain values: its first item (no pin), one item
// per interface by its one title, and a pin this machine lacks kept as an
// item of its own, selected. Pins live in this machine's record under the
// alias's or destination's name; a DMX alias and a destination of one name
// share one pin.
#include "model/MachineConfig.h"
#include "model/Settings.h"
#include "net/NetInterface.h"
#include "ui/editor/RowControls.h"

#include <optional>
#include <string>
#include <vector>

namespace InterfacePinUI {

inline const std::string notPresent = "  (not present)";

struct PinPopup {
    RowPopup popup;
    std::vector<std::string> values;  // the interface each item stands for; "" no pin
};

// The pin under a name: none when there is no entry or it is empty.
std::optional<std::string> pinOf(const MachineConfig& machine, const std::string& name);

// firstTitle (standing for no pin), then each interface titled as in every
// interface pop-up; the pin selected, added as pin + "  (not present)" when
// no interface is it.
PinPopup popup(const std::string& firstTitle, const std::optional<std::string>& pin,
               const std::vector<NetInterface>& interfaces);

// The pin a choice stores: the item's interface, none for the first item or
// an item that stands for nothing.
std::optional<std::string> choice(const PinPopup& p, int selected);

// Whether an entry of either kind still carries the name, so that its pin
// is still in use after another entry of that name went.
bool nameInUse(const Settings& s, const std::string& name);

}  // namespace InterfacePinUI
