#pragma once
// The follow and suspend switches of the device tables as plain decisions:
// which kind's list a chip acts on (its identifier), what a click stores,
// the monitor row it writes, and what a chip shows (label, tool tip, on,
// enabled). The widgets only bind these.
//
// Both switches keep the show file free of the default: following is on
// unless `followMAC` is false, so switching it on removes the value and
// switching it off writes false; a device is in use unless `suspended` is
// true, so suspending writes true and bringing it back removes the value.
// Neither ever writes the other value.
#include "model/Settings.h"
#include "ui/settings/DeviceKinds.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace DeviceSwitchesUI {

// The kind whose list a follow chip acts on: "camfollow", "vhfollow",
// "hdkfollow", "galfollow", "ptzfollow", "helofollow", "eosfollow". None for
// any other identifier: a GPIO box is not followed by MAC.
std::optional<DeviceKind> followKind(std::string_view identifier);
// The kind whose list a suspend chip acts on: "vhsusp", "hdksusp", "galsusp",
// "ptzsusp", "helosusp", "eossusp", "camsusp", "gpiosusp".
std::optional<DeviceKind> suspendKind(std::string_view identifier);
// The kind's word in a switch's monitor row: "videohub", "hyperdeck",
// "galaxy", "ptz camera", "helo", "eos console", "camera", "GPIO box".
std::string_view rowWord(DeviceKind kind);

// What the follow switch stores for the chip's new state: absent when on,
// false when off.
std::optional<bool> followStored(bool on);
// What the suspend switch stores after a click: true for a device that was
// in use, absent for one that was suspended.
std::optional<bool> suspendStored(bool wasSuspended);

// The follow click's row, from the definition as now stored: "videohub 'Hub'
// follows its MAC (e8:…)", "… follows its MAC once it has been reached" while
// no MAC is known, or "videohub 'Hub' is pinned to 127.0.0.5:9990" with the
// host exactly as stored, port included.
std::string followRow(DeviceKind kind, const std::string& name, bool on, const std::string& host,
                      const std::optional<std::string>& mac);
// The suspend click's row: "ptz camera 'P1' is suspended — nothing will be
// sent to it and it will not be dialled", or "… 'P1' is back in use".
std::string suspendRow(DeviceKind kind, const std::string& name, bool nowSuspended);

// What a chip shows.
struct Chip {
    std::string label;  // the kit upper-cases it
    std::string tooltip;
    bool on = false;
    bool enabled = false;
};
// Every label a switch's chip shows, for a chip as wide as the widest.
inline constexpr std::array<std::string_view, 4> chipLabels = {"On", "Off", "Susp", "\u2014"};
// A follow chip: enabled only for an IPv4 address, "On" or "Off" by the
// stored switch; otherwise off, "—" and a tip that says what is missing.
Chip followChip(const std::string& host, const std::optional<bool>& followMAC);
// A suspend chip: always enabled, "Susp" when suspended, else "—".
Chip suspendChip(const std::optional<bool>& suspended);

// A follow click on the show: stores the chip's new state in the definition
// at the row and gives the row to write. None, with nothing stored, for an
// identifier no kind has, an absent list or a row outside it.
std::optional<std::string> follow(Settings& settings, std::string_view identifier, int row, bool on);
// A suspend click on the show: flips the definition at the row and gives
// the row to write; none, with nothing stored, as above.
std::optional<std::string> suspend(Settings& settings, std::string_view identifier, int row);

// The tables a click reloads, in this order. A suspension changes the GPIO
// table too (a box can be stood down); the follow switch has no GPIO box.
// The follow switch's are the followed kinds in the order MAC following
// takes them.
inline constexpr auto followReloads = macFollowOrder;
// The suspend switch's are every kind's in the order their files place
// them.
inline constexpr std::array<DeviceKind, deviceKindCount> suspendReloads =
    deviceKindsByPlace([](const DeviceKindUI& ui) { return ui.suspendReloadPlace; });
static_assert(isKindOrder(suspendReloads));

}  // namespace DeviceSwitchesUI
