#pragma once
// The device tables of the Settings tab as plain decisions, the words of
// each kind read from its file (ui/kinds/<Kind>UI.h): the section each
// kind's table sits in, its columns and header tip, its captions, its
// buttons' titles and tips; the definition an
// add appends and its name; the removal's question, its check when it is
// answered, what the removal takes with it (a camera's links), whether an
// emptied list is kept as an empty list or dropped, and the monitor row. The
// widgets (DeviceSections.cpp, DeviceActions.cpp) show and do what this
// decides.
#include "model/Settings.h"
#include "ui/settings/AliasPagesUI.h"
#include "ui/settings/ColumnGive.h"
#include "ui/settings/DeviceKinds.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace DeviceTablesUI {

struct Column {
    std::string id;
    std::string_view title;  // an empty title leaves the header cell blank
    double width;            // points at text scale 1
    ColumnGive give;         // how it gives way in a table too narrow for every column
};
// How a column of what it shows gives way: the values (names, addresses,
// MACs, ports, units) their spare room first, the state next (ending in "…"
// with its whole words as its tip), the chips, switches and buttons never,
// so no control and no control's title is cut.
ColumnGive columnGive(DeviceColumnRole role);
// The same for each of a table's columns, in order.
std::vector<ColumnGive> columnGives(const std::vector<Column>& columns);
struct Button {
    std::string_view title, objectName, tip;
};

// What a kind's section and table are made of and how its removal goes.
struct KindWords {
    DeviceKind kind;
    AliasPagesUI::Section section;
    std::string_view sectionKey;  // the section box's "section" property
    std::string_view tableName;   // the table's object name
    std::vector<Column> columns;
    std::string_view headerTip;
    // Above the table, top to bottom (the first is the alias page's caption
    // of the section).
    std::vector<std::string> captions;
    Button add, remove;
    // A new definition's name before its number: "hub ", "galaxy", ….
    std::string_view namePrefix;
    // The removal's question: the head, the name, the tail.
    std::string_view askHead, askTail;
    // "Videohub", "PTZ camera", …: the monitor row's word for the kind.
    std::string_view noun;
    // A removal that empties the list drops it from the show rather than
    // keeping an empty list.
    bool emptiedListAbsent = false;
    // The removal ends the window's editing first, so that a name being
    // typed in is stored before the selected row is read.
    bool endsEditingFirst = false;
    // After the removal a FAULT row says whether cues still name it.
    bool reportsStillNamed = false;
};
const KindWords& words(DeviceKind kind);

// The kind whose section it is; none for a section that is no device
// kind's.
std::optional<DeviceKind> kindOf(AliasPagesUI::Section section);

// The table's height in pixels at a row pitch: a GALAXY table shows four
// rows, the others a fixed height that grows with the pitch.
int tableHeight(DeviceKind kind, double rowPitch);

// ---- The found-on-the-network part of the camera section.
// What answered is the text that gives, read whole in its tip.
inline const std::vector<Column> foundColumns{
    {"disc-host", "Address", 190, ColumnGive::value},
    {"disc-what", "What answered", 430, ColumnGive::elides},
    {"disc-via", "Found by", 110, ColumnGive::value},
};
inline constexpr std::string_view foundTableName = "discTable";
inline const std::string foundCaption =
    "Found on the network \u2014 Bonjour listens on its own; a subnet scan only runs when you ask";
inline const std::string foundHeaderTip =
    "Blackmagic devices found on the network by Bonjour or a scan. Nothing is added until you choose one and press "
    "Add selected";
inline constexpr Button addFound{"+ Add selected", "addDiscovered",
                                 "add the device selected above: a camera, a HyperDeck or a Videohub. Adding a deck "
                                 "connects to it at once, and a deck accepts only one client"};
inline constexpr Button scanSubnet{"Scan subnet\u2026", "scanSubnet",
                                   "opens an HTTP connection to every address on the chosen subnet. Bonjour finds "
                                   "cameras without it, so this runs only when you press it"};
inline const std::string scanIfaceTip =
    "the subnet the scan covers. It contacts every address on it, so it runs only when you press Scan";

// ---- The extra buttons of the HELO and GPIO rows.
inline constexpr std::string_view heloPasswordTitle = "Password\u2026";
inline constexpr std::string_view heloPasswordName = "heloPassword";
// Says where the password is kept, as the password store tells it ("in
// this computer's keyring"); empty when the store keeps none.
std::string heloPasswordTip(const std::string& keptWhere);
inline constexpr Button gpioChannels{"Channels\u2026", "gpioChannels",
                                     "name each input and relay, set each input's debounce, and see them live"};

// ---- The show's lists by kind.
// The names of the kind's definitions in list order; an absent list has
// none.
std::vector<std::string> names(const Settings& s, DeviceKind kind);
// The camera links that name the camera.
int linksNaming(const Settings& s, const std::string& camera);

// ---- Adding.
// Appends a definition of the kind with its default values under a name
// no alias or device of the show has (`known`): "hub N", "deck N",
// "camera N", "ptz N", "helo N", "gpio N", "eos N" (N the list's size after
// the add), else that and " 2", " 3", …; a GALAXY "galaxyN", N counting up.
// A Videohub add first turns an older show's single hub, when it is on and
// names a host and the list is empty, into a definition "videohub", and
// leaves the single hub off. Gives the new definition's name.
std::string addDefinition(Settings& s, DeviceKind kind, const std::set<std::string>& known);

// ---- Removing.
inline const std::string removalCaption = "confirm removal";
inline const std::string removalNote = "there is no undo \u2014 the document saves immediately";
inline const std::string removalConfirm = "Remove";
// The question. `links`: the camera links naming a camera. `heloPassword`:
// where the password of a HELO's name is kept, when one is; `heloPasswordLasts`
// whether that place keeps it after a quit (only then is it called saved).
std::string removalMessage(DeviceKind kind, const std::string& name, int links,
                           const std::optional<std::string>& heloPassword, bool heloPasswordLasts = true);
// The monitor row after the removal.
std::string removedMessage(DeviceKind kind, const std::string& name, int links);
// The row of a HELO removed whose password the store could not forget.
std::string heloForgetFailed(const std::string& name, const std::string& why);

// At the answer the row goes only when it still holds the name asked about.
bool stillHolds(const Settings& s, DeviceKind kind, int row, const std::string& name);
// Removes the definition at the row, keeping an emptied list or dropping it
// as the kind does; a camera takes the links that name it (the link list
// dropped when none is left). Gives the links taken; nothing happens for a
// row outside the list.
int removeDefinition(Settings& s, DeviceKind kind, std::size_t row);

}  // namespace DeviceTablesUI
