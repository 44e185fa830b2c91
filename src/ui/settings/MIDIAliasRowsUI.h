#pragma once
// The MIDI alias section's decisions, without widgets: what each row and
// MSC line shows (port pop-ups, the PC pop-up, the channel and MSC fields,
// the formats pull-down and the format-sent pop-up), what a pick stores in
// the alias or in this machine's binding, the name a new alias gets and
// whether a confirmed removal still finds the alias it asked about. The
// section's widgets (SettingsMIDIAliases.cpp) only show these.
#include "model/MIDIAlias.h"
#include "model/MIDIBinding.h"
#include "model/MSCAddress.h"
#include "ui/editor/RowControls.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace MIDIAliasRowsUI {

// ---- The section's own texts.
inline const std::string bodyText =
    "MIDI aliases \u2014 cues target the ALIAS; wire each to one of this machine's ports. Moving to other hardware "
    "means changing these menus, not the cues.";
inline const std::string emptyCaption = "no MIDI aliases \u2014 add one";
inline const std::string addTitle = "+ Add MIDI Alias";
inline const std::string addTip = "an alias your cues target, wired to a port on this machine";
inline const std::string removeTitle = "- Remove";
inline const std::string removeTip = "remove the last MIDI alias in the list (asks first, naming it)";

inline const std::string nameTip = "the alias name cues use \u2014 rename it here and every cue that uses it follows";
inline const std::string namePlaceholder = "alias name";
inline const std::string inTip = "which of this machine's MIDI inputs this alias listens to";
inline const std::string outTip = "which of this machine's MIDI outputs this alias sends to";
inline const std::string rxTip = "hear messages arriving on this alias";
inline const std::string txTip = "let cues send on this alias";
inline const std::string pcTip = "how this device's manual counts program numbers";
inline const std::string channelPlaceholder = "ch 1";
inline const std::string channelTip = "default channel for action rows targeting this alias";

inline const std::string mscCaption = "msc";
inline const std::string mscRxPlaceholder = "any dev";
inline const std::string mscRxTip =
    "the MSC device IDs this alias hears \u2014 e.g. 1, 5, 112-114. Empty = any. Only what is listed: add 127 to "
    "hear all-call";
inline const std::string mscFormatsTip =
    "the MSC command formats this alias hears. None ticked = any. Only what is ticked: tick 7F to hear All-types";
inline const std::string mscTxPlaceholder = "show";
inline const std::string mscTxTip =
    "the MSC device ID cues SEND through this alias, 0\u2013127. Empty = the show-wide MSC out device ID";
inline const std::string mscTxFormatTip =
    "the MSC command format cues SEND through this alias. An Eos listens to 01 Lighting only";

// The first item of a port pop-up: no port.
inline const std::string noPort = "\u2014";
// What follows a stored port this machine does not have.
inline const std::string notPresent = "  (not present)";
inline const std::string anyFormat = "any format";
inline const std::string showFormat = "show format";

// ---- This machine's ports.
// The names a port pop-up lists, in the system's order: the program's own
// virtual source (by its name) is never among them; repeats stay.
std::vector<std::string> listedPorts(const std::vector<std::string>& names, const std::string& ownSourceName);

// ---- A row.
// "—", then the names; a stored port not among them is added at the end
// with "  (not present)" and selected, a stored one among them selected,
// and "—" selected when none is stored (or it is empty). Beside each item,
// the port picking it stores: none for "—", the stored name itself for the
// added item, so that picking a missing port keeps it exactly (a name may
// hold "  (not present)" itself).
struct PortPopup {
    RowPopup popup;
    std::vector<std::optional<std::string>> ports;  // one per item
};
PortPopup portPopup(const std::vector<std::string>& names, const std::optional<std::string>& current,
                    const std::string& tooltip);
// "PC 0–127" and "PC 1–128", the second selected when the device counts
// from 1.
RowPopup pcPopup(bool pcBase1);
// A stored number in decimal, empty when unset.
std::string numberText(const std::optional<std::int64_t>& value);

// ---- The MSC line.
// One item of the formats-heard pull-down or the format-sent pop-up.
struct FormatItem {
    std::string title;
    int value = -1;  // the format code; -1 for "any format" and "show format"
    bool ticked = false;
    bool separator = false;  // a line, not an item
};
// What the formats-heard pull-down shows on its button: the codes as two
// upper-case hex digits joined by ", "; "any format" when unset; empty for
// a set but empty list.
std::string formatsTitle(const std::optional<MSCAddress::IDList>& formats);
// Its items under the button: "any format" (ticked when unset), a line,
// then one per format of the table, ticked when listed.
std::vector<FormatItem> formatsItems(const std::optional<MSCAddress::IDList>& formats);
// The list after ticking or unticking one code: a negative code is any
// format (unset); otherwise the code goes when listed and comes when not;
// nothing left is unset; the codes sorted.
std::optional<MSCAddress::IDList> toggledFormats(const std::optional<MSCAddress::IDList>& current, int code);
// The format-sent pop-up: "show format", then one item per format of the
// table; the index of the item showing the stored format, 0 ("show format")
// when unset or not in the table.
std::vector<FormatItem> txFormatItems();
int txFormatSelected(const std::optional<std::int64_t>& format);
// The format a pick of the format-sent pop-up stores: unset for a negative
// value ("show format").
std::optional<std::int64_t> pickedTxFormat(int value);

// ---- Adding and removing.
// "alias N" for N from the number of MIDI aliases plus one upwards, the
// first that no alias, destination or device of any kind is called.
std::string newAliasName(std::size_t midiAliasCount, const std::set<std::string>& takenNames);
// The confirmation's message about the alias of that name.
std::string removalMessage(const std::string& name);
inline const std::string removalCaption = "confirm removal";
inline const std::string removalNote = "there is no undo \u2014 the document saves immediately";
inline const std::string removalConfirm = "Remove";
// What the question was asked about: the place in the list and the name it
// held then.
struct Removal {
    std::size_t index = 0;
    std::string name;
};
// Whether the list, read again at confirmation, still holds that name at
// that place; only then is anything removed.
bool stillHolds(const std::vector<MIDIAlias>& aliases, const Removal& removal);
// Said when a confirmation finds the list changed under it.
std::string removalStaleText(const std::string& name);

}  // namespace MIDIAliasRowsUI
