#pragma once
// The network page's decisions, apart from its widgets: which category an
// interface falls in and the order of the rows, each row's caption, the
// chips a rule shows and the rule the chips write back, the category
// buttons' tags, the virtual-network note, the one title of an interface in
// every interface popup, the beacon popup's items and the controls below the
// rows (sACN priority and source name, legacy broadcast, IPv4/IPv6).
// Interface, connection and ZeroTier names are outside text: whatever reaches
// a caption, title or tool tip has its control characters escaped.
#include "model/IfaceRule.h"
#include "model/MachineConfig.h"
#include "model/Settings.h"
#include "net/NetInterface.h"
#include "ui/editor/RowControls.h"
#include "ui/settings/SettingsControls.h"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace NetworkPageUI {

inline const std::string title = "network";

// ---- Categories and rows
struct Category {
    int order = 6;
    std::string label;
    bool operator==(const Category&) const = default;
};
inline const std::string virtualLabel = "virtual networks \u2014 ZeroTier, VPN";
// The first test that holds: virtual networks, vlans, bridges, loopback,
// ports, other.
Category ifaceCategory(std::string_view name);

// A name as it may reach a label: control characters as visible escapes.
std::string shown(const std::string& name);

struct Row {
    std::string name;     // the interface's own name, the rule's key
    std::string caption;  // shown, control characters escaped
    Category category;
    bool isVirtual = false;
};
// One row per known interface, then one per rule of an interface this
// machine does not have ("NOT PRESENT", with its connection name or "?");
// the default-route interface marked "  · INTERNET"; sorted stably by
// category, then by name as plain text (eth10 before eth2).
std::vector<Row> rows(const std::vector<NetInterface>& known, const std::vector<IfaceRule>& rules,
                      const std::map<std::string, std::string>& serviceNames,
                      const std::optional<std::string>& defaultRoute);

struct CategoryPlan {
    std::string label;
    std::vector<std::string> members;
    bool isVirtual = false;
};
// The categories of sorted rows, in row order; a new one wherever the label
// changes.
std::vector<CategoryPlan> categories(const std::vector<Row>& rows);

// The "All" (even) and "None" (odd) buttons of a category carry its index.
inline int categoryTag(int index, bool all) { return 2 * index + (all ? 0 : 1); }
struct TagTarget {
    std::size_t index = 0;
    bool all = true;
};
// The category a tag names among count; nothing for a tag that names none.
std::optional<TagTarget> tagTarget(int tag, std::size_t count);

inline const std::string allTitle = "All";
inline const std::string noneTitle = "None";
inline const std::string allTip = "master ON for every interface in this category";
inline const std::string noneTip = "master OFF for every interface in this category";

// ---- A row's chips: master, RX OSC / Art-Net / sACN, TX OSC / Art-Net / sACN.
struct Chips {
    bool on = true;
    std::array<bool, 3> rx{};
    std::array<bool, 3> tx{};
    bool operator==(const Chips&) const = default;
};
// What a row shows for its rule; a row without one is ON with the rest off.
Chips chipsOf(const IfaceRule* rule);
// The rule a row writes: every field set, never receive-only.
IfaceRule ruleOf(const std::string& name, const Chips& chips);
// The machine's rules after an edit of the page: the rules of interfaces
// without a row on the page first, as they were, then one per row in row
// order.
std::vector<IfaceRule> rulesFrom(const std::vector<IfaceRule>& stored,
                                 const std::vector<std::pair<std::string, Chips>>& rowChips);

struct ChipText {
    std::string title, tooltip;
};
// The seven chips' titles and tips for an interface: master, RX ×3, TX ×3.
std::array<ChipText, 7> chipTexts(const std::string& name);
std::string activityTip(const std::string& name);

// ---- Virtual networks
inline const std::string virtualSwitchTip =
    "ZeroTier and VPN interfaces (Tailscale, WireGuard). Off: nothing is heard or sent on any of them, the "
    "Watchkeep beacon included. On: each one's own RX and TX switches apply";
// The note beside the switch: empty while on.
std::string virtualNote(bool on, std::size_t rows);
std::string virtualSwitchedMessage(bool on);

// ---- Interfaces in popups and the log
// The name; " — " and the display name when it is not the name but for
// letter case; " — " and the address when there is one.
std::string ifaceMenuTitle(const NetInterface& iface);
// "interfaces re-read · " and each interface's name and address.
std::string rereadMessage(const std::vector<NetInterface>& known);

// ---- The beacon popup
inline const std::string beaconAll = "all interfaces";
inline const std::string beaconTipHead =
    "which network the beacon goes out on: pick the one Watchkeep watches. All = every active interface, never "
    "ZeroTier or a VPN while those are off. Keep it off a Dante or media VLAN";
struct BeaconPopup {
    RowPopup popup;
    std::vector<std::string> values;  // what each item stands for; "" every active interface
};
// Every interface but loopback the machine permits, and the stored choice,
// selected (an extra item, marked when it is not present or not permitted,
// when no item stands for it).
BeaconPopup beaconPopup(const std::optional<std::string>& stored, const std::vector<NetInterface>& interfaces,
                        const MachineConfig& machine);
// The network page's beacon line.
std::string beaconWireLine(bool enabled, const std::set<std::string>& wires);

// ---- The controls below the rows
inline const std::string refreshTitle = "Refresh interfaces";
inline const std::string refreshTip =
    "re-read this computer's interfaces, names and addresses now, and rebind anything that moved";
inline const std::string refreshNote = "re-reads names and addresses, and rebinds anything that moved";
inline const std::string explanation =
    "RX = what may be heard per interface \u00b7 TX = what Parlane may transmit there (pinned OSC destinations, "
    "Art-Net/sACN out). A NEW interface starts with everything OFF \u2014 choose what it may hear and send. "
    "Auto-routed unicast follows the system routing table.";
inline const std::string prioCaption = "sacn priority";
inline const std::string nameCaption = "source name";
inline const std::string aliasNote = "\u2014 each DMX alias picks its own interface (aliases tab)";

class Controls {
public:
    Controls();
    SettingsField priority, sourceName;
    SettingsChip legacy, v4, v6;
    void fill(const Settings& s, const MachineConfig& m);
    // The source name trimmed of blanks and line breaks, not set when empty;
    // the priority a whole number clamped to 0-200, anything else not set,
    // and the priority field then shows the priority in force.
    void readMachine(MachineConfig& m) const;
    void readShow(Settings& s);
};

}  // namespace NetworkPageUI
