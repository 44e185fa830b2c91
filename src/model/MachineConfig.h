#pragma once
// Everything that belongs to this computer rather than to the show: which
// network interfaces may be heard and sent on, the sACN source name, whether
// virtual networks may be used, the interface each DMX alias or OSC
// destination is pinned to (by name), how each MIDI alias is wired, and two
// launch options. Kept in the user defaults under "Parlane.machineConfig",
// never in the show file.
//
// The application loads it once at launch, settles the virtual-network
// choice (decideVirtualNetworks, then save() when that says so) and saves
// after every edit. Listeners and senders ask effectiveRules() and
// permits(); the send gate asks the stored rules (interfaceIsOn).
//
// A stored record that cannot be read (not JSON, a required key missing, a
// wrong type anywhere) loads as the default record with loadFailed set: no
// interface and no MIDI port is enabled until the operator switches them on
// again. Its bytes are not lost: the first save keeps them aside under
// "Parlane.machineConfig.bad" before replacing them, so the old wiring can
// still be recovered by hand.
//
// JSON (strict): ifaceRules, slotInterfaces and midiBindings required, the
// other four optional; written compact.
#include "model/IfaceRule.h"
#include "model/JsonFields.h"
#include "model/MIDIBinding.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class UserDefaults;
}

struct MachineConfig {
    std::vector<IfaceRule> ifaceRules;
    std::optional<std::string> sacnSourceName;  // absent: the product name
    std::optional<bool> virtualNetworks;        // absent: derived from the rules
    std::map<std::string, std::string> slotInterfaces;  // alias or destination name → interface name
    std::map<std::string, MIDIBinding> midiBindings;    // MIDI alias name → wiring
    std::optional<bool> launchAtLogin;
    std::optional<bool> startInMenuBar;

    static constexpr std::string_view defaultsKey = "Parlane.machineConfig";
    static constexpr std::string_view badCopyKey = "Parlane.machineConfig.bad";

    // Set by a load that found a stored record it could not read; cleared by
    // the next save that reaches the store. Main thread only.
    static inline bool loadFailed = false;

    // The store the record lives in: the user's standard defaults unless
    // another was set (nullptr sets the standard one back).
    static platform::UserDefaults& store();
    static void setStore(platform::UserDefaults* s);

    // The stored record; the default record when there is none, or when it
    // cannot be read (then loadFailed is set).
    static MachineConfig load();
    // Hands the record, compact, to the store, which writes it off the
    // calling thread. After a failed load the unreadable bytes are kept
    // aside under badCopyKey in the same write: when that copy cannot be
    // written nothing is replaced. written, if given, hears on the main
    // thread whether the record reached the file; loadFailed is cleared
    // only then. False when the record could not be encoded (nothing is
    // handed, and written is not called).
    bool saveInBackground(std::function<void(bool written)> written = {}) const;
    // The same, waiting for the write: whether the record reached the file.
    // Main thread only.
    bool save() const;

    // Whether virtual networks may be used: the explicit choice, else true
    // when some rule that is not switched off allows anything on a virtual
    // interface.
    bool virtualNetworksOn() const;
    // Pins the virtual-network choice when it is not set yet. Returns
    // whether the caller should save now: never after a failed load, so an
    // unreadable record is not saved over at launch.
    bool decideVirtualNetworks(bool failedLoad);
    // The rules as every listener and sender applies them: with virtual
    // networks off, every rule of a virtual interface is switched off (the
    // stored rules keep their own switches).
    std::vector<IfaceRule> effectiveRules() const;
    // Whether an interface may be offered or used at all under the
    // virtual-network choice.
    bool permits(std::string_view interfaceName) const;
    // The send gate's test for traffic the system routes: false only when
    // the interface's first stored rule switches it off.
    bool interfaceIsOn(std::string_view interfaceName) const;

    static constexpr jsonio::Reading jsonReading = jsonio::Reading::strict;
    static constexpr auto jsonFields() {
        using jsonio::field;
        return std::make_tuple(field("ifaceRules", &MachineConfig::ifaceRules),
                               field("sacnSourceName", &MachineConfig::sacnSourceName),
                               field("virtualNetworks", &MachineConfig::virtualNetworks),
                               field("slotInterfaces", &MachineConfig::slotInterfaces),
                               field("midiBindings", &MachineConfig::midiBindings),
                               field("launchAtLogin", &MachineConfig::launchAtLogin),
                               field("startInMenuBar", &MachineConfig::startInMenuBar));
    }
    bool operator==(const MachineConfig&) const = default;
};
