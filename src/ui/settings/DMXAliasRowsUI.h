#pragma once
// The DMX alias rows as plain decisions: what each row's name, network,
// universe and interface controls show, the word a network choice stores,
// the name a new alias gets, and the removal's question and its check at
// confirmation. The network pop-up shows what the DMX part runs: "sacn" in
// any case of its letters is sACN, any other word Art-Net; the stored word
// stays until the operator picks.
#include "model/MachineConfig.h"
#include "model/Settings.h"
#include "net/NetInterface.h"
#include "ui/editor/RowControls.h"
#include "ui/settings/InterfacePinUI.h"
#include "ui/settings/SettingsControls.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace DMXAliasRowsUI {

inline const std::string body =
    "DMX aliases \u2014 a named universe. Art-Net and sACN cues target the ALIAS, so two lighting networks can both "
    "carry universe 1.";
inline const std::string emptyCaption = "no DMX aliases \u2014 add one";
inline const std::string addTitle = "+ Add DMX Alias";
inline const std::string addTip = "a named universe your cues target";
inline const std::string removeTitle = "- Remove";
inline const std::string removeTip = "remove the last DMX alias in the list (asks first, naming it)";
inline const std::string universeCaption = "universe";
inline const std::string onCaption = "on";
inline const std::string noPin = "default route";
inline const std::string netTip = "sACN universes are 1-based; Art-Net port-addresses are usually 0-based";
inline const std::string ifaceTipHead =
    "which network carries this universe \u2014 that interface's own TX switch still decides";

struct Row {
    SettingsField name;      // "dmxname"
    RowPopup net;            // "sACN", "Art-Net"
    SettingsField universe;  // "dmxuni"
    InterfacePinUI::PinPopup iface;
};
Row row(const DMXAlias& alias, const MachineConfig& machine, const std::vector<NetInterface>& interfaces);

// The word the network pop-up's item stores: the second item "artnet",
// any other "sacn".
std::string netWord(int selected);

// "universe " + (count + 1), or the first number from count + 2 upward
// whose name no alias or device of the show has.
std::string newName(std::size_t count, const std::set<std::string>& known);

inline const std::string removalCaption = "confirm removal";
inline const std::string removalNote = "there is no undo \u2014 the document saves immediately";
inline const std::string removalConfirm = "Remove";
std::string removalMessage(const std::string& name);

// The removal asked about the alias at `index` named `name`: at
// confirmation it goes only when that place of the list still holds that
// name (the list may have changed under the question).
bool stillHolds(const std::vector<DMXAlias>& aliases, std::size_t index, const std::string& name);

}  // namespace DMXAliasRowsUI
