// The settings into the running parts, after every change of them and at
// start-up, opening and a new show: the health beacon, the send gate, OSC
// input, DMX and every kind of device client, then the device status.
#include "ui/settings/SettingsPage.h"

#include "net/VirtualGate.h"

#include <set>

void SettingsPage::applySettings() {
    const Settings& s = doc.settings;
    const bool virtualNetworks = machine.virtualNetworksOn();

    // The beacon tells us, on the main queue, whenever its messages start
    // leaving by other interfaces. The line is worded with the switch as it
    // stands when that happens.
    beacon.onWires = [this, alive = lifetime()](const std::set<std::string>& wires) {
        if (alive.expired()) return;
        addRow("beacon", "system", HealthBeacon::wireWords(doc.settings.effBeaconEnabled(), wires));
        refreshBeaconWireLabel();
    };
    beacon.configure(s.effBeaconEnabled(), s.effBeaconPort(), s.beaconInterfaces, virtualNetworks);
    // Discovery browses and sweeps virtual interfaces only while they are on.
    discovery->allowVirtual = virtualNetworks;

    // The gate before anything that connects or sends: the clients made
    // below ask it on their own queues, from a copy of this machine's rules
    // it keeps under its lock.
    VirtualGate::apply(machine);
    // The names the destinations and devices use are looked up from now on,
    // so the first cue or connection to one does not wait for them.
    warmHostNames();

    const auto file = showFile();
    beacon.update(enabled, std::nullopt, std::nullopt, file ? file->filename().string() : std::string("unsaved"));

    configureOSCIn();
    // DMX listens and sends from here on, not from the first supervision tick.
    applyDMXConfig();

    reconcileEveryKind();
    refreshDeviceStatus();
}
