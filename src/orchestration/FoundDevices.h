#pragma once
// What the application does with the devices discovery finds, as plain
// decisions the Settings tab binds: the found lists kept one entry a host,
// the rows that say what was found, the found table's cells, the subnet
// sweep's interface list and its rows, what a found device becomes when the
// operator adds it (its name, its definition, its row), which definition of
// the show already uses an address, and the found-on-the-network menus.
//
// Names, models and hosts come from the network: every text of a find is
// cleaned of control characters before it is kept, named or shown, so a
// line break or a NUL sent by a device never becomes part of a show name,
// a row or a menu title.
#include "devices/discovery/CameraDiscovery.h"
#include "model/DeviceCatalog.h"
#include "model/Settings.h"
#include "net/NetInterface.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace FoundDevices {

using DeviceCatalog::AliasKind;
using Found = CameraDiscovery::Found;

// ---- Text from the network
// The text without its C0 control characters (U+0000 to U+001F) and DEL.
// UTF-8 sequences are left whole: none of their bytes is below 0x80.
std::string clean(std::string_view text);
// Every text of a find cleaned.
Found cleaned(Found found);
FoundDevice cleaned(FoundDevice device);

// ---- The found lists: one entry a host, replaced in place.
// Puts the record in place of the first entry of its host, else appends
// it; true when it was appended.
bool record(std::vector<Found>& list, const Found& found);
bool record(std::vector<FoundDevice>& list, const FoundDevice& device);

// The row of a probe's new host: "found <label> at <host> via <via>" and
// the kind's suffix.
std::string foundLabel(const Found& found);
std::string foundRow(const Found& found);
// The row of a new catalogue device Bonjour found.
std::string serviceRow(const FoundDevice& device);

// ---- The found table's cells
enum class Ink { ink, faint, ok, context };
struct Cell {
    std::string text;
    Ink ink = Ink::ink;
    bool operator==(const Cell&) const = default;
};
// "disc-host", "disc-via", and any other column as "disc-what".
Cell discCell(const Found& found, std::string_view column);

// ---- The subnet sweep
struct ScanItem {
    std::string title;
    std::string name;  // the interface's name; empty for "no interface"
    bool operator==(const ScanItem&) const = default;
};
inline constexpr std::string_view noInterface = "no interface";
// The interface pop-up's items: every interface with an address that is
// not 127.0.0.1 and that the machine permits, titled by `title`; just
// "no interface" when none is.
std::vector<ScanItem> scanItems(const std::vector<NetInterface>& ifaces,
                                const std::function<bool(std::string_view)>& permits,
                                const std::function<std::string(const NetInterface&)>& title);
// What "Scan subnet…" does: one row, and the addresses to sweep (none when
// it refuses).
struct ScanStart {
    std::string proto;  // "system" or "FAULT"; the source is always "camera"
    std::string row;
    std::vector<std::string> hosts;
};
ScanStart scanStart(bool sweeping, const std::optional<std::string>& chosen, const std::vector<NetInterface>& ifaces);

// ---- Adding a found device
// The kind a probe's find is added as; none for a device the program does
// not drive.
std::optional<AliasKind> aliasKind(CameraDiscovery::Kind kind);
// The refusal of "+ Add selected" for a device the program does not drive.
std::string notDrivenRow(const Found& found);
inline constexpr std::string_view selectFirstRow = "select something in the found list first";

// The definition of the show that uses an address, walked in a fixed order
// (OSC destinations, cameras, HyperDecks, Videohubs, the legacy hub,
// PTZ cameras, HELOs, GALAXYs, Eos consoles); each host's address part
// (ipOnly) compared as exact text.
struct AliasUse {
    std::string what;
    std::string name;
    bool operator==(const AliasUse&) const = default;
};
std::optional<AliasUse> aliasAt(const Settings& settings, std::string_view ip);
// "<host> is already <what> '<name>'"
std::string alreadyRow(std::string_view host, const AliasUse& use);

// The name without "Blackmagic " (case-sensitive, with its blank), cleaned
// and trimmed of blanks and tabs; the kind's noun when nothing is left.
std::string baseName(AliasKind kind, std::string_view name);
// The base name, or the base name, a blank and 2, 3, … : the first that
// `known` (asked afresh for every candidate) does not hold.
std::string uniqueName(const std::string& base, const std::function<std::set<std::string>()>& known);
// The control port of an OSC destination (53000 when none) or a GALAXY
// (25003 when none), held to 0–65535.
std::uint16_t controlPort(AliasKind kind, std::optional<int> port);
// Appends the definition to its list of the settings; an absent list
// becomes a list of that one definition.
void append(Settings& settings, AliasKind kind, const std::string& name, const std::string& host,
            const std::optional<std::string>& mac, std::optional<int> port);
// The row that says what was added.
std::string addedRow(AliasKind kind, const std::string& name, const std::string& host, std::optional<int> port);

// ---- The found-on-the-network menus
// A probe's find as a catalogue device: none for a device of kind other.
std::optional<FoundDevice> fromProbe(const Found& found);
// The devices of every list, one a host, that may be of the category, each
// with only that category's products.
std::vector<FoundDevice> foundDevices(const std::vector<Found>& discovered, const std::vector<FoundDevice>& bonjour,
                                      const std::vector<FoundDevice>& arp, std::string_view category);
// "<name> — <host> (<evidence>)"
std::string deviceLabel(const FoundDevice& device);
// "<host>|<product id>": what an add item carries.
std::string itemKey(std::string_view host, std::string_view productID);
// The host and product id of an item's key; none unless it splits in two
// non-empty pieces at its first "|".
std::optional<std::pair<std::string, std::string>> splitKey(std::string_view key);

struct MenuItem {
    std::string title;
    bool enabled = false;
    bool separator = false;
    std::optional<std::string> key;  // an add item's
    std::vector<MenuItem> submenu;
    bool operator==(const MenuItem&) const = default;

    // A disabled line of text; an enabled add item; a separator.
    static MenuItem text(std::string title);
    static MenuItem add(std::string title, std::string key);
    static MenuItem line();
};
inline constexpr std::string_view nothingFound = "nothing found yet";
inline constexpr std::string_view menuClosing =
    "from Bonjour while Settings is open, and the makers in this computer\u2019s ARP table";
inline constexpr std::string_view popupTip =
    "devices seen on the network for the category shown: from Bonjour while Settings is open, and MAC makers in this "
    "computer\u2019s ARP table. Pick one to add it \u2014 nothing is added on its own";
// The menu of the devices: the title (with the count of fresh devices),
// one item a device, a separator and the closing line. `usedBy` answers
// which definition uses a host.
std::vector<MenuItem> menuItems(const std::vector<FoundDevice>& devices,
                                const std::function<std::optional<AliasUse>(const std::string&)>& usedBy);

// What a pick of an add item adds: the product and the device as listed
// now; none when the key leads to neither.
struct Pick {
    DeviceCatalog::Product product;
    FoundDevice device;
};
std::optional<Pick> pick(std::string_view key,
                         const std::function<std::vector<FoundDevice>(std::string_view category)>& devicesIn);

}  // namespace FoundDevices
