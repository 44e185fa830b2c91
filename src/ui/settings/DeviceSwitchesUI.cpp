/*
 * Turns a click on a follow or suspend chip into a change of the stored definition and the
 * sentence that reports it, and works out the face a chip shows for a stored value. The identifier
 * gives the device kind, the row picks the definition in that kind's list, and its optional switch
 * is rewritten in place. An unknown identifier or a row outside the list changes nothing and
 * yields no sentence. Writing and reading share one convention: an unset follow means on, an unset
 * suspend means in use.
 */
#include "ui/settings/DeviceSwitchesUI.h"

#include "model/MACFollowing.h"

namespace {

// The definition at a row of a list as the show stores it; none for an
// absent list or a row outside it.
template <class List>
auto* deviceSwitchesAt(List& list, int row) {
    using Def = typename List::value_type::value_type;
    // The cast gives both returns the same type, which the deduced auto* requires. In a list of
    // two, rows 0 and 1 give a definition and row 2 gives null. The pointer holds only until the
    // list is next resized.
    if (!list || row < 0 || static_cast<std::size_t>(row) >= list->size()) return static_cast<Def*>(nullptr);
    return &(*list)[static_cast<std::size_t>(row)];
}

}  // namespace

namespace DeviceSwitchesUI {

std::optional<DeviceKind> followKind(std::string_view identifier) {
    for (const DeviceKind kind : allDeviceKinds) {
        const auto key = deviceKindWords(kind).followKey;
        // An empty key marks a kind without a follow column. Without this test an empty identifier
        // would match the first such kind.
        if (!key.empty() && key == identifier) return kind;
    }
    return std::nullopt;
}

std::optional<DeviceKind> suspendKind(std::string_view identifier) {
    for (const DeviceKind kind : allDeviceKinds)
        if (deviceKindWords(kind).suspendKey == identifier) return kind;
    return std::nullopt;
}

std::string_view rowWord(DeviceKind kind) { return deviceKindInfo(kind).word; }

std::optional<bool> followStored(bool on) {
    if (on) return std::nullopt;
    return false;
}

// Takes the old value and returns its opposite: unset or false becomes true, and true becomes
// unset, so false is never written.
std::optional<bool> suspendStored(bool wasSuspended) {
    if (wasSuspended) return std::nullopt;
    return true;
}

std::string followRow(DeviceKind kind, const std::string& name, bool on, const std::string& host,
                      const std::optional<std::string>& mac) {
    std::string row = std::string(rowWord(kind)) + " '" + name + "'";
    if (!on) return row + " is pinned to " + host;
    row += " follows its MAC";
    // An empty MAC is none: the program learns it when the device answers.
    if (mac && !mac->empty()) return row + " (" + *mac + ")";
    return row + " once it has been reached";
}

std::string suspendRow(DeviceKind kind, const std::string& name, bool nowSuspended) {
    const std::string row = std::string(rowWord(kind)) + " '" + name + "'";
    if (nowSuspended) return row + " is suspended \u2014 nothing will be sent to it and it will not be dialled";
    return row + " is back in use";
}

Chip followChip(const std::string& host, const std::optional<bool>& followMAC) {
    Chip c;
    if (addressIsIPv4(host)) {
        c.enabled = true;
        c.on = followMAC.value_or(true);
        c.label = c.on ? "On" : "Off";
        c.tooltip = "follow this device by MAC when DHCP moves it. Off pins it to the address as typed";
        return c;
    }
    // The switch and the enabled flag keep the defaults of Chip here; only the label and the tip
    // are set.
    c.label = "\u2014";
    c.tooltip = host.empty() ? "give this device an address first"
                             : "addressed by name, so there is no address for the ARP table to match \u2014 use an "
                               "IPv4 address to follow it by MAC";
    return c;
}

Chip suspendChip(const std::optional<bool>& suspended) {
    Chip c;
    c.enabled = true;
    c.on = suspended.value_or(false);
    c.label = c.on ? "Susp" : "\u2014";
    c.tooltip = c.on ? "stood down: no connection is made and nothing is red. Click to bring it back"
                     : "stand this device down for tonight \u2014 it keeps its address, nothing dials it, and a cue "
                       "that fires at it says so instead of faulting";
    return c;
}

std::optional<std::string> follow(Settings& settings, std::string_view identifier, int row, bool on) {
    const auto kind = followKind(identifier);
    if (!kind) return std::nullopt;
    return withDeviceList(settings, *kind, [&](auto& list) -> std::optional<std::string> {
        auto* device = deviceSwitchesAt(list, row);
        // The lambda is compiled for each kind's list type, and some definitions may have no
        // followMAC. For those this block drops out and the answer is none.
        if constexpr (requires { device->followMAC; }) {
            if (!device) return std::nullopt;
            device->followMAC = followStored(on);
            return followRow(*kind, device->name, on, device->host, device->mac);
        }
        return std::nullopt;
    });
}

std::optional<std::string> suspend(Settings& settings, std::string_view identifier, int row) {
    const auto kind = suspendKind(identifier);
    if (!kind) return std::nullopt;
    return withDeviceList(settings, *kind, [&](auto& list) -> std::optional<std::string> {
        auto* device = deviceSwitchesAt(list, row);
        if (!device) return std::nullopt;
        // Flips what is stored and not what the chip shows, unlike follow, which is told the
        // wanted state. The sentence below reads the value after the flip.
        device->suspended = suspendStored(device->suspended.value_or(false));
        return suspendRow(*kind, device->name, device->suspended.value_or(false));
    });
}

}  // namespace DeviceSwitchesUI
