#pragma once
// The OSC destination table as plain decisions: its columns, what each cell
// shows (an editable text or the interface pop-up), the new destination an
// add appends, and the removal's question, its check at confirmation and
// what becomes of the pin.
#include "model/MachineConfig.h"
#include "model/Settings.h"
#include "net/NetInterface.h"
#include "ui/settings/InterfacePinUI.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace DestinationTableUI {

struct Column {
    std::string_view id, title;
    double width;  // points at text scale 1
};
inline constexpr std::array<Column, 4> columns{{
    {"d-name", "Name", 190},
    {"d-host", "Host", 170},
    {"d-port", "Port", 70},
    {"d-iface", "Interface", 150},
}};
// The editable cells' identifier.
inline const std::string cellID = "destcell";

inline const std::string caption = "OSC destinations \u2014 double-click a cell to edit";
inline const std::string headerTip =
    "OSC destinations: the name cues use, address, port, and the interface it is sent from";
inline const std::string addTitle = "+ Add Destination";
inline const std::string addTip = "new OSC target \u2014 name it, then cue actions send to it by name";
inline const std::string removeTitle = "- Remove";
inline const std::string removeTip = "delete the selected destination";
inline const std::string noPin = "auto";
inline const std::string ifaceTip = "send this destination's traffic out a specific interface (auto = system routing)";

struct Cell {
    bool isPopup = false;
    std::string text;  // an editable cell's text
    std::string tooltip;
    InterfacePinUI::PinPopup iface;  // the pop-up's items
};
// The cell of a row and column; none for a row outside the list. A column
// that is none of the others is the port's.
std::optional<Cell> cell(const Settings& s, const MachineConfig& machine, const std::vector<NetInterface>& interfaces,
                         int row, std::string_view column);

// A destination to name: "new", or "new 2", "new 3", ... when an alias or
// device of the show has that name; 127.0.0.1, port 53000, no interface.
OSCDestination newDestination(const std::set<std::string>& known);

inline const std::string removalCaption = "confirm removal";
inline const std::string removalNote = "there is no undo \u2014 the document saves immediately";
inline const std::string removalConfirm = "Remove";
std::string removalMessage(const std::string& name);
std::string removedMessage(const std::string& name);
// At confirmation the row goes only when it still holds the name asked
// about.
bool stillHolds(const std::vector<OSCDestination>& list, int row, const std::string& name);

}  // namespace DestinationTableUI
