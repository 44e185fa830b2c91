// The found lists, the rows that say what was found, the found table's cells
// and the subnet sweep's decisions.
#include "orchestration/FoundDevices.h"

#include <algorithm>

namespace FoundDevices {

std::string clean(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // The cast is needed where char is signed: UTF-8 bytes from 0x80 up would be negative
        // there, pass the "below 0x20" test and be dropped.
        const auto b = static_cast<unsigned char>(c);
        // Control characters are removed, not replaced, so "Cam", a line break and "1" become
        // "Cam1".
        if (b < 0x20 || b == 0x7f) continue;
        out.push_back(c);
    }
    return out;
}

Found cleaned(Found found) {
    found.host = clean(found.host);
    found.model = clean(found.model);
    found.firmware = clean(found.firmware);
    found.via = clean(found.via);
    // Optional texts are cleaned only when present: an absent one stays absent, and one made only
    // of control characters becomes an empty text, not an absent one.
    if (found.advertisedName) found.advertisedName = clean(*found.advertisedName);
    if (found.mac) found.mac = clean(*found.mac);
    return found;
}

// The texts of the device's products are not touched here, only its own.
FoundDevice cleaned(FoundDevice device) {
    device.host = clean(device.host);
    device.name = clean(device.name);
    device.evidence = clean(device.evidence);
    if (device.mac) device.mac = clean(*device.mac);
    return device;
}

namespace {

template <typename T>
bool recordByHost(std::vector<T>& list, const T& entry) {
    // Hosts are compared as exact text, so two spellings of one address make two entries.
    const auto it = std::find_if(list.begin(), list.end(), [&](const T& e) { return e.host == entry.host; });
    if (it != list.end()) {
        *it = entry;
        // The new record replaces the old one whole, at the same place in the list. Nothing is
        // merged, so a field the newer find lacks is lost from the entry.
        return false;
    }
    list.push_back(entry);
    return true;
}

}  // namespace

bool record(std::vector<Found>& list, const Found& found) { return recordByHost(list, found); }
bool record(std::vector<FoundDevice>& list, const FoundDevice& device) { return recordByHost(list, device); }

std::string foundLabel(const Found& found) {
    const std::string best = found.bestName();
    // The model is added in brackets only when it says something more: a best name "Stage left"
    // with model "Cam X" gives "Stage left (Cam X)", while a device known only by its model gives
    // "Cam X" once.
    return best == found.model ? best : best + " (" + found.model + ")";
}

std::string foundRow(const Found& found) {
    std::string suffix;
    switch (found.kind()) {
        case CameraDiscovery::Kind::camera:
            break;
        case CameraDiscovery::Kind::hyperDeck:
            suffix = " \u2014 a HyperDeck";
            break;
        case CameraDiscovery::Kind::videohub:
            suffix = " \u2014 a Videohub";
            break;
        case CameraDiscovery::Kind::ptzOptics:
            suffix = " \u2014 a PTZOptics camera";
            break;
        case CameraDiscovery::Kind::other:
            suffix = " \u2014 not a device Parlane drives";
            break;
    }
    return "found " + foundLabel(found) + " at " + found.host + " via " + found.via + suffix;
}

std::string serviceRow(const FoundDevice& device) {
    // The first product stands for the device in the row. The empty test must come first, as
    // front() on an empty list is undefined.
    const std::string what = device.products.empty() ? std::string("a device") : device.products.front().name;
    return "found " + what + " \u2018" + device.name + "\u2019 at " + device.host + " via " + device.evidence +
           " \u2014 in \u201cfound on the network\u201d, not added";
}

Cell discCell(const Found& found, std::string_view column) {
    if (column == "disc-host") return {found.host, Ink::ink};
    if (column == "disc-via") return {found.via, Ink::faint};
    const std::string best = found.bestName();
    // The name leads only when it differs from the model. Name "Stage left", model "Cam X" and
    // firmware "8.1" give "Stage left · Cam X · 8.1"; without a name of its own it is "Cam X ·
    // 8.1".
    const std::string prefix = best == found.model ? std::string() : best + " \u00b7 ";
    switch (found.kind()) {
        case CameraDiscovery::Kind::camera:
        case CameraDiscovery::Kind::hyperDeck:
        case CameraDiscovery::Kind::videohub:
            return {prefix + found.model + (found.firmware.empty() ? std::string() : " \u00b7 " + found.firmware),
                    Ink::ok};
        case CameraDiscovery::Kind::ptzOptics:
            // This kind is shown by its MAC instead of its name and model. When the MAC is absent,
            // nothing follows the dot.
            return {"PTZOptics camera \u00b7 " + found.mac.value_or(std::string()), Ink::ok};
        case CameraDiscovery::Kind::other:
            break;
    }
    return {prefix + found.model + " \u2014 not a device Parlane drives", Ink::context};
}

std::vector<ScanItem> scanItems(const std::vector<NetInterface>& ifaces,
                                const std::function<bool(std::string_view)>& permits,
                                const std::function<std::string(const NetInterface&)>& title) {
    std::vector<ScanItem> out;
    for (const auto& iface : ifaces) {
        if (iface.ip.empty() || iface.ip == "127.0.0.1" || !permits(iface.name)) continue;
        out.push_back({title(iface), iface.name});
    }
    // The list is never empty, so the pop-up always has an item. This one carries an empty
    // interface name, which matches no named interface, so choosing it makes scanStart refuse.
    if (out.empty()) out.push_back({std::string(noInterface), {}});
    return out;
}

ScanStart scanStart(bool sweeping, const std::optional<std::string>& chosen, const std::vector<NetInterface>& ifaces) {
    // A running sweep is tested before the choice of interface, so a second request is answered
    // with a plain system row and not a FAULT. Each refusal returns no hosts, which leaves the
    // caller nothing to sweep.
    if (sweeping) return {"system", "a scan is already running", {}};
    const ScanStart none{"FAULT", "no interface chosen to scan", {}};
    if (!chosen) return none;
    // The chosen name is looked up in the list as it is now, so an interface that has gone since
    // it was picked is refused like no choice at all.
    const auto it =
        std::find_if(ifaces.begin(), ifaces.end(), [&](const NetInterface& i) { return i.name == *chosen; });
    if (it == ifaces.end()) return none;
    auto hosts = CameraDiscovery::subnetHosts(it->ip, it->netmask);
    // This refusal also protects the row below, which reads the first and last host and needs at
    // least one.
    if (hosts.empty()) return {"FAULT", it->name + " has nothing to scan (" + it->ip + "/" + it->netmask + ")", {}};
    std::string row = "scanning " + std::to_string(hosts.size()) + " addresses on " + it->name + " (" + hosts.front() +
                      "\u2013" + hosts.back() + ") \u2014 this touches every one of them";
    // The row had to be finished before this line, since it takes its count and range from hosts,
    // which is moved away here.
    return {"system", std::move(row), std::move(hosts)};
}

// Kind other has no alias kind and gives nothing. The caller must test for that before adding;
// notDrivenRow holds the words for the refusal.
std::optional<AliasKind> aliasKind(CameraDiscovery::Kind kind) {
    switch (kind) {
        case CameraDiscovery::Kind::camera:
            return AliasKind::camera;
        case CameraDiscovery::Kind::hyperDeck:
            return AliasKind::hyperDeck;
        case CameraDiscovery::Kind::videohub:
            return AliasKind::videohub;
        case CameraDiscovery::Kind::ptzOptics:
            return AliasKind::ptz;
        case CameraDiscovery::Kind::other:
            break;
    }
    return std::nullopt;
}

std::string notDrivenRow(const Found& found) {
    return found.model + " at " + found.host + " is not a device Parlane drives \u2014 nothing to add";
}

}  // namespace FoundDevices
