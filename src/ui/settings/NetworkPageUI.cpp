// The network page's decisions: categories, rows, chips and rules, the
// category tags, the virtual-network note, interface titles, the beacon
// popup and the controls below the rows.
#include "ui/settings/NetworkPageUI.h"

#include "beacon/HealthBeacon.h"
#include "model/VirtualNet.h"
#include "ui/mainwindow/MonRow.h"
#include "ui/settings/SettingsText.h"

#include <algorithm>

namespace NetworkPageUI {

namespace {

// substr stops at the end of a short name, so "e" against "eth" compares "e" with "eth" and is
// false; no length test is needed.
bool netPageStartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Folds only A to Z. Other bytes, such as those of accented letters in UTF-8, have to match
// exactly.
bool netPageSameButCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

// The sequence of the tests and the order numbers are separate things. The first match wins, so
// "br0.10" is a vlan because the dot is looked for before "br". The number only places the
// category on the page: ports 0, vlans 1, virtual networks 2, bridges 4, loopback 5, other 6.
Category ifaceCategory(std::string_view name) {
    if (VirtualNet::isVirtual(name)) return {2, virtualLabel};
    if (netPageStartsWith(name, "vlan") || name.find('.') != std::string_view::npos) return {1, "vlans"};
    // "br" takes bridge0 and br-1234 too; virbr and docker are the bridges of
    // libvirt and Docker.
    for (std::string_view p : {"br", "virbr", "docker"})
        if (netPageStartsWith(name, p)) return {4, "bridges"};
    if (netPageStartsWith(name, "lo")) return {5, "loopback"};
    for (std::string_view p : {"en", "eth", "wl"})
        if (netPageStartsWith(name, p)) return {0, "ports"};
    return {6, "other"};
}

std::string shown(const std::string& name) { return MonitorText::escapeControls(name); }

// Row.name stays raw, since rules, tags' members and the default route are matched by it; only the
// caption is escaped. Never look a row up by its caption.
std::vector<Row> rows(const std::vector<NetInterface>& known, const std::vector<IfaceRule>& rules,
                      const std::map<std::string, std::string>& serviceNames,
                      const std::optional<std::string>& defaultRoute) {
    std::vector<Row> out;
    std::set<std::string> present;
    for (const auto& iface : known) {
        present.insert(iface.name);
        out.push_back({iface.name, shown(iface.name + " \u2014 " + iface.display + " \u2014 " + iface.ip),
                       ifaceCategory(iface.name), VirtualNet::isVirtual(iface.name)});
    }
    for (const auto& rule : rules) {
        // A rule of an interface that is gone keeps its row, so it stays in
        // view and editable; two rules of one name give one row.
        if (present.contains(rule.name)) continue;
        present.insert(rule.name);
        const auto service = serviceNames.find(rule.name);
        out.push_back({rule.name,
                       shown(rule.name + " \u2014 " + (service != serviceNames.end() ? service->second : "?") +
                             " \u2014 NOT PRESENT"),
                       ifaceCategory(rule.name), VirtualNet::isVirtual(rule.name)});
    }
    // Compared by raw name and appended after the escaping, so the mark itself is not touched by
    // it.
    if (defaultRoute)
        for (auto& row : out)
            if (row.name == *defaultRoute) row.caption += "  \u00b7 INTERNET";
    // Putting the category first brings rows of one category side by side, which categories()
    // relies on.
    std::stable_sort(out.begin(), out.end(), [](const Row& a, const Row& b) {
        if (a.category.order != b.category.order) return a.category.order < b.category.order;
        return a.name < b.name;
    });
    return out;
}

// Compares each row with the last group only. Rows that are not sorted by category would give two
// groups with the same label, and the tags built from the group index would then point at parts of
// a category.
std::vector<CategoryPlan> categories(const std::vector<Row>& rowList) {
    std::vector<CategoryPlan> out;
    for (const auto& row : rowList) {
        if (out.empty() || out.back().label != row.category.label)
            out.push_back({row.category.label, {}, row.category.label == virtualLabel});
        out.back().members.push_back(row.name);
    }
    return out;
}

// Undoes categoryTag. With three categories, tag 5 gives index 2 and None, while tag 6 gives index
// 3 and is refused. The sign has to be tested on its own: -1 / 2 is 0 in C++, so tag -1 would
// otherwise pass as category 0.
std::optional<TagTarget> tagTarget(int tag, std::size_t count) {
    if (tag < 0 || std::size_t(tag / 2) >= count) return std::nullopt;
    return TagTarget{std::size_t(tag / 2), tag % 2 == 0};
}

// The master and TX chips show the values in force, through the eff methods, while the RX chips
// show the stored flags. A null rule is the case of an interface without one.
Chips chipsOf(const IfaceRule* rule) {
    if (!rule) return {true, {false, false, false}, {false, false, false}};
    return {rule->effEnabled(),
            {rule->osc, rule->artnet, rule->sacn},
            {rule->effTxOsc(), rule->effTxArtnet(), rule->effTxSacn()}};
}

// The array places 0, 1 and 2 are OSC, Art-Net and sACN, the same as in chipsOf and chipTexts; a
// change of order has to be made in all three. TX values that chipsOf worked out are stored here
// as plain choices.
IfaceRule ruleOf(const std::string& name, const Chips& chips) {
    IfaceRule rule;
    rule.name = name;
    rule.enabled = chips.on;
    rule.osc = chips.rx[0];
    rule.artnet = chips.rx[1];
    rule.sacn = chips.rx[2];
    rule.rxOnly = false;
    rule.txOsc = chips.tx[0];
    rule.txArtnet = chips.tx[1];
    rule.txSacn = chips.tx[2];
    return rule;
}

// A row's chips replace its stored rule outright, nothing is merged. Stored rules a, b, c with
// rows c, a give b, c, a. A row that had no rule gets one, and several stored rules of one row's
// name shrink to one.
std::vector<IfaceRule> rulesFrom(const std::vector<IfaceRule>& stored,
                                 const std::vector<std::pair<std::string, Chips>>& rowChips) {
    std::set<std::string> onPage;
    for (const auto& [name, chips] : rowChips) onPage.insert(name);
    std::vector<IfaceRule> out;
    for (const auto& rule : stored)
        if (!onPage.contains(rule.name)) out.push_back(rule);
    for (const auto& [name, chips] : rowChips) out.push_back(ruleOf(name, chips));
    return out;
}

// The titles repeat between RX and TX, so a chip is known by its place: 0 the master, 1 to 3 RX, 4
// to 6 TX.
std::array<ChipText, 7> chipTexts(const std::string& name) {
    const std::string n = shown(name);
    const std::string report = " \u00b7 right-click for this wire\u2019s full report";
    return {{
        {"ON", "master switch \u2014 off: Parlane ignores " + n + " completely (no RX, no TX)" + report},
        {"OSC", "RX: hear OSC on " + n + report},
        {"ART-NET", "RX: hear Art-Net on " + n + report},
        {"SACN", "RX: hear sACN on " + n + report},
        {"OSC", "TX: OSC destinations pinned to " + n + " may send" + report},
        {"ART-NET", "TX: Art-Net out via " + n + " may send" + report},
        {"SACN", "TX: sACN out via " + n + " may send" + report},
    }};
}

std::string activityTip(const std::string& name) {
    return "what Parlane can hear and has sent on " + shown(name) +
           " \u2014 click, or right-click, for the full report";
}

// Only a count of exactly 1 drops the "s": 1 gives "off — 1 interface, …" and 0 gives "off — 0
// interfaces, …".
std::string virtualNote(bool on, std::size_t count) {
    if (on) return {};
    return "off \u2014 " + std::to_string(count) + " interface" + (count == 1 ? "" : "s") +
           ", nothing is heard or sent on them";
}

std::string virtualSwitchedMessage(bool on) {
    return on ? "virtual networks (ZeroTier, VPN) switched ON \u2014 each one's own RX and TX switches now apply"
              : "virtual networks (ZeroTier, VPN) switched OFF \u2014 nothing is heard or sent on them, the "
                "Watchkeep beacon included";
}

// The names are compared raw and the finished title is escaped once. For "eth0" with the display
// name "ETH0" the display part is left out, as it would say nothing new.
std::string ifaceMenuTitle(const NetInterface& iface) {
    std::string t = iface.name;
    if (!iface.display.empty() && !netPageSameButCase(iface.display, iface.name)) t += " \u2014 " + iface.display;
    if (!iface.ip.empty()) t += " \u2014 " + iface.ip;
    return shown(t);
}

std::string rereadMessage(const std::vector<NetInterface>& known) {
    std::string m = "interfaces re-read \u00b7 ";
    if (known.empty()) return m + "none found";
    for (std::size_t i = 0; i < known.size(); ++i)
        m += (i ? "  \u00b7  " : "") + shown(known[i].name) + " " + known[i].ip;
    return m;
}

// popup.items and values run in step: item i is what the operator sees, values[i] what it stands
// for. Each push to one needs a push to the other, or a selection would name the wrong interface.
BeaconPopup beaconPopup(const std::optional<std::string>& storedSetting, const std::vector<NetInterface>& interfaces,
                        const MachineConfig& machine) {
    BeaconPopup out;
    out.popup.shown = true;
    out.popup.items = {beaconAll};
    out.values = {""};
    std::string stored;
    // Several stored names are joined into one text, such as "eth0, eth1". No single interface has
    // that value, so such a choice normally ends in the extra item below.
    for (const auto& name : HealthBeacon::interfaceNames(storedSetting)) stored += (stored.empty() ? "" : ", ") + name;
    std::set<std::string> present;
    for (const auto& iface : interfaces) {
        // Noted before the skip, so that an interface which is here but not permitted is not later
        // called "not present".
        present.insert(iface.name);
        if (iface.name == "lo" || !machine.permits(iface.name)) continue;
        out.popup.items.push_back(ifaceMenuTitle(iface));
        out.values.push_back(iface.name);
    }
    if (stored.empty()) {
        out.popup.selected = 0;
    } else if (const auto at = std::find(out.values.begin(), out.values.end(), stored); at != out.values.end()) {
        out.popup.selected = int(at - out.values.begin());
    } else {
        // The stored choice stays as it is until the operator picks another.
        std::string suffix;
        const auto names = HealthBeacon::interfaceNames(storedSetting);
        // Absence is tested first, so a name that is both absent and not permitted reads "(not
        // present)". One such name among several marks the whole choice.
        if (std::any_of(names.begin(), names.end(), [&](const auto& n) { return !present.contains(n); }))
            suffix = "  (not present)";
        else if (std::any_of(names.begin(), names.end(), [&](const auto& n) { return !machine.permits(n); }))
            suffix = "  (virtual networks off)";
        out.popup.items.push_back(shown(stored) + suffix);
        out.values.push_back(stored);
        out.popup.selected = int(out.values.size()) - 1;
    }
    // Built last so that the list in the tool tip takes in the extra item too.
    out.popup.tooltip = beaconTipHead + "\n\n";
    for (std::size_t i = 0; i < out.popup.items.size(); ++i) out.popup.tooltip += (i ? "\n" : "") + out.popup.items[i];
    return out;
}

std::string beaconWireLine(bool enabled, const std::set<std::string>& wires) {
    return shown(HealthBeacon::wireWords(enabled, wires)) + (enabled ? " \u00b7 choose the wire on SHOW" : "");
}

// Sets the texts and widths that stay for the object's life. fill() replaces only the field texts
// and the chips' on states, so the chip states given here last until the first fill.
Controls::Controls() {
    priority.shown = sourceName.shown = true;
    priority.placeholder = "100";
    priority.tooltip = "sACN source priority 0\u2013200 (higher wins the merge; 100 is the convention)";
    priority.suggested = "100";
    priority.width = 56;
    sourceName.placeholder = "Parlane";
    sourceName.tooltip =
        "the name this computer shows as in a console\u2019s sACN source list, and in tools like sACNView. Belongs "
        "to this machine, not to the show. Blank = Parlane";
    sourceName.width = 180;
    legacy = {"legacy Art-Net broadcast (for gear that never answers ArtPoll)",
              "off is the Art-Net 4 way: levels go only to nodes that asked for them. On only for old gear that "
              "never answers ArtPoll",
              false};
    v4 = {"sACN over IPv4", "sACN over IPv4 \u2014 the usual choice", true};
    v6 = {"sACN over IPv6 (FF18::83:00:UH:UL)", "sACN over IPv6 \u2014 most rigs are IPv4 only", false};
}

// An unset source name leaves the field empty, which lets the placeholder show, while the priority
// is always written out as the number in force.
void Controls::fill(const Settings& s, const MachineConfig& m) {
    sourceName.text = m.sacnSourceName.value_or("");
    priority.text = std::to_string(s.effSacnPriority());
    legacy.on = s.effArtnetLegacyBroadcast();
    v4.on = s.effSacnIPv4();
    v6.on = s.effSacnIPv6();
}

// The trimming touches only what is stored; the field keeps its text as typed. A name of nothing
// but blanks unsets the stored one.
void Controls::readMachine(MachineConfig& m) const {
    const auto& t = sourceName.text;
    const auto first = t.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        m.sacnSourceName.reset();
        return;
    }
    // A character that is not blank was found above, so the second search cannot fail. For " Desk
    // " the first is at 1 and the last at 4, which gives a length of 4.
    m.sacnSourceName = t.substr(first, t.find_last_not_of(" \t\r\n") - first + 1);
}

// The priority is stored or unset before effSacnPriority is asked, since the field is then
// rewritten from s. A widget showing this field has to be refreshed afterwards.
void Controls::readShow(Settings& s) {
    // The priority is read as typed, not trimmed.
    if (const auto n = SettingsText::wholeNumber(priority.text)) s.sacnPriority = std::clamp<std::int64_t>(*n, 0, 200);
    else s.sacnPriority.reset();
    // A typed 999 is sent as 200: the field says what the desks are sent.
    priority.text = std::to_string(s.effSacnPriority());
    s.artnetLegacyBroadcast = legacy.on;
    s.sacnIPv4 = v4.on;
    s.sacnIPv6 = v6.on;
}

}  // namespace NetworkPageUI
