// Following the show's devices by MAC address, at each supervision tick:
// the one reading of the ARP table, what its table teaches the definitions,
// and the found lists it fills. The decisions are MACFollow's; this part
// saves, reconciles and reloads the tables.
#include "devices/discovery/ARPTable.h"
#include "model/DeviceCatalog.h"
#include "orchestration/DeviceKindClients.h"
#include "orchestration/MACFollow.h"
#include "platform/Dispatch.h"
#include "ui/settings/DeviceTables.h"
#include "ui/settings/SettingsTable.h"

#include <QWidget>

bool DeviceTables::settingsTabOnScreen() const {
    if (!settingsTabShown() || !settingsView || settingsView->isHidden()) return false;
    const QWidget* window = settingsView->window();
    return window && window->isVisible();
}

void DeviceTables::followCameraMACs() {
    if (arpBusy) return;
    if (!MACFollow::passNeeded(doc.settings) && !settingsTabOnScreen()) return;
    arpBusy = true;
    auto done = [this, alive = lifetime()](MACFollow::Table table) {
        if (alive.expired()) return;
        // Cleared before anything else: whatever the table leads to, the
        // next tick may read again.
        arpBusy = false;
        applyARP(table, MACFollow::reached(*this));
    };
    if (readARPTable) {
        readARPTable(std::move(done));
        return;
    }
    ARPTable::read(ARPTable::systemPath, ARPTable::defaultTimeout, platform::DispatchQueue::main(),
                   std::move(done));
}

void DeviceTables::applyARP(const MACFollow::Table& table, const MACFollow::Reached& reached) {
    notePTZCamerasInARP(table);

    auto makers = DeviceCatalog::foundInARP(table);
    if (makers != arpFound) {
        arpFound = std::move(makers);
        refreshFoundPopups();
    }

    const std::vector<std::string> rows = MACFollow::followAll(doc.settings, table, reached);
    if (rows.empty()) return;

    const std::weak_ptr<void> alive = lifetime();
    for (const std::string& row : rows) addRow("device", "system", row);
    persist();
    if (alive.expired()) return;
    // A moved device gets a client at its new address; a learnt MAC alone
    // changes no connection. Cameras first, then the other followed kinds
    // in the order an apply takes them.
    std::vector<DeviceKind> followed{DeviceKind::camera};
    for (const DeviceKind kind : applyOrder)
        if (followsMAC(kind) && kind != DeviceKind::camera) followed.push_back(kind);
    for (const DeviceKind kind : followed) kindEntry(deviceKindClients, kind).reconcile(*this);
    if (alive.expired()) return;
    for (const DeviceKind kind : followed)
        if (SettingsTableView* view = deviceTable(kind)) view->reloadUnlessTyping();
}

void DeviceTables::notePTZCamerasInARP(const MACFollow::Table& table) {
    const MACFollow::PTZNotes notes = MACFollow::notePTZCameras(table, doc.settings.ptzCameras, discovered);
    for (const std::string& row : notes.rows) addRow("device", "system", row);
    if (notes.touched && discTable) discTable->reloadUnlessTyping();
}
