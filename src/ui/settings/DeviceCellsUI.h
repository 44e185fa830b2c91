#pragma once
// What each cell of the device tables shows, as plain decisions: which kind
// of cell a column gives, its text, its ink, its placeholder, its tool tip
// and its tag. The widgets only show these; the live clients are known here
// only by whether one runs under a device's name. (The found-on-the-network
// table's cells are FoundDevices::discCell's.)
#include "model/Settings.h"
#include "ui/settings/DeviceKinds.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace DeviceCellsUI {

// The plate's inks a cell is drawn in.
enum class Ink { ink, inkFaint, ok, alarm, context, warn };

// What a column of a kind's table edits or shows, as the kind's file says
// of its columns. A column none of the kind's matches is what the kind
// takes any other for: the host (the camera's: its MAC; GALAXY's: its port).
using Column = DeviceColumnRole;
Column columnOf(DeviceKind kind, std::string_view column);

// The fields of one definition that its row shows, whatever its kind.
struct DeviceRow {
    std::string name, host;
    std::optional<std::string> mac;
    std::optional<bool> followMAC, suspended;
    std::optional<std::uint16_t> port;  // GALAXY only
    std::optional<std::int64_t> unit;   // GPIO boxes only
    bool standard = false;              // GPIO boxes: the standard Modbus TCP kind
};
// The definition at a row of the kind's list; none outside the list or for
// an absent list.
std::optional<DeviceRow> deviceRow(const Settings& s, DeviceKind kind, int row);
// How many camera links name the camera.
int linkCount(const Settings& s, const std::string& camera);

// A running client's state as its row shows it.
struct StateWords {
    std::string text;
    Ink ink = Ink::ok;
};

// The live side as far as the cells need it: the devices of the kind that
// have a client, by name, whether the program is still settling after
// launch, and a running client's own state words, asked for one row at a
// time (unset, or nothing for a name: the client has none to give).
struct Live {
    std::set<std::string> clients;
    bool settling = false;
    std::function<std::optional<StateWords>(const std::string& name)> stateOf;
};

enum class CellKind { editableText, followChip, suspendChip, stateText, linksButton, kindChip, unitField, portText };
// Whether a kind of cell is the table's editable text field.
constexpr bool isEditable(CellKind k) {
    return k == CellKind::editableText || k == CellKind::unitField || k == CellKind::portText;
}

struct Cell {
    CellKind kind = CellKind::editableText;
    Column column = Column::host;
    std::string text;  // a field's text, a state's words, a chip's or button's title
    Ink ink = Ink::ink;
    std::string placeholder;
    std::string tooltip;
    // Under what the widget is reused: the kind's cell identifier for a
    // field, the chip key, "camlinks", "gpiokindcell"; empty for state text.
    std::string identifier;
    int tag = 0;  // the row
    // A chip: whether it shows on, and whether the device could take its
    // click (a follow chip needs an IPv4 address).
    bool on = false;
    bool chipLive = false;
};
// The cell of a row and column of a kind's table; none for a row outside
// the list.
std::optional<Cell> cell(DeviceKind kind, const Settings& s, int row, std::string_view column, const Live& live);

// A row's state: suspended, without an address, with no client yet, or the
// running client's own words.
struct StateText {
    std::string text;
    Ink ink = Ink::inkFaint;
};
StateText stateText(DeviceKind kind, const DeviceRow& device, const Live& live);

// A camera client's state as its row reads it.
enum class CameraSeen { connecting, connected, failed, notACamera };
// A running camera's words: "looking…" while its client looks (and while a
// failure falls in the settling after launch), its detail once it answers
// (ok) and when it is unreachable or not a camera (alarm).
StateWords cameraStateWords(CameraSeen seen, const std::string& detail, bool settling);

// The links button's title for a count of links: "Link…", "1 link…",
// "3 links…".
std::string linksTitle(int count);

inline const std::string suspendedText = "suspended";
inline const std::string noAddressText = "no address";
inline const std::string startingText = "starting\u2026";
inline const std::string cameraNoAddressText = "no address yet";
inline const std::string cameraUnknownText = "\u2014";
inline const std::string cameraLookingText = "looking\u2026";
inline const std::string linksTip = "which DMX channels drive this camera's settings";
inline const std::string unitPlaceholder = "1";
inline const std::string unitTip =
    "the Modbus unit id the box answers to (Waveshare calls it the device address). Blank = 1";
inline const std::string linksIdentifier = "camlinks";
inline const std::string kindIdentifier = "gpiokindcell";

}  // namespace DeviceCellsUI
