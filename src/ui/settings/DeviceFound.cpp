// The found-on-the-network list under the cameras: its cells, the
// discovery's callbacks that fill it, the interface pop-up and the subnet
// sweep, and the adds of "+ Add selected" and of the found menus. The
// decisions are FoundDevices'; this binds them to the views.
#include "ui/settings/DeviceTables.h"

#include "orchestration/FoundDevices.h"
#include "platform/Dispatch.h"
#include "ui/plate/ElidingLabel.h"
#include "ui/plate/MonoCellView.h"
#include "ui/plate/Plate.h"
#include "ui/settings/SettingsLayout.h"
#include "ui/settings/SettingsTable.h"

#include <QComboBox>

namespace {

QString foundText(const std::string& s) { return QString::fromStdString(s); }

QColor foundInk(FoundDevices::Ink ink) {
    switch (ink) {
        case FoundDevices::Ink::faint:
            return Plate::inkFaint();
        case FoundDevices::Ink::ok:
            return Plate::ok();
        case FoundDevices::Ink::context:
            return Plate::inkContext();
        case FoundDevices::Ink::ink:
            break;
    }
    return Plate::ink();
}

}  // namespace

QWidget* DeviceTables::discCell(int row, const std::string& column, QWidget* reusable) {
    if (row < 0 || row >= int(discovered.size())) return nullptr;
    const auto c = FoundDevices::discCell(discovered[std::size_t(row)], column);
    auto* cell = qobject_cast<MonoCellView*>(reusable);
    if (!cell) {
        cell = new MonoCellView;
        cell->setObjectName("cell");
    }
    cell->setText(foundText(c.text));
    cell->setColor(foundInk(c.ink));
    // A tip that looked like markup would be drawn as markup: names come
    // from the network, so the tip says them as written.
    cell->setToolTip(SettingsLayout::plainTip(c.text));
    return cell;
}

QString DeviceTables::discCellText(int row, const std::string& column) const {
    if (row < 0 || row >= int(discovered.size())) return {};
    return foundText(FoundDevices::discCell(discovered[std::size_t(row)], column).text);
}

void DeviceTables::startCameraDiscovery() {
    // Each callback does nothing once the application object is gone.
    discovery->onFound = [this, alive = lifetime()](const CameraDiscovery::Found& raw) {
        if (alive.expired()) return;
        const auto found = FoundDevices::cleaned(raw);
        const bool appended = FoundDevices::record(discovered, found);
        if (discTable) discTable->reload();
        refreshFoundPopups();
        if (appended) addRow("device", "system", FoundDevices::foundRow(found));
    };
    discovery->onService = [this, alive = lifetime()](const FoundDevice& raw) {
        if (alive.expired()) return;
        const auto device = FoundDevices::cleaned(raw);
        // A device found again is only brought up to date: the menus stay.
        if (!FoundDevices::record(bonjourFound, device)) return;
        refreshFoundPopups();
        addRow("device", "system", FoundDevices::serviceRow(device));
    };
    // The sweep may say how it goes from any thread: the label is set on
    // the main queue.
    discovery->onStatus = [this, alive = lifetime()](const std::string& raw) {
        platform::DispatchQueue::main()->async([this, alive, text = FoundDevices::clean(raw)] {
            if (alive.expired() || !discStatus) return;
            discStatus->setText(foundText(text));
            discStatus->setToolTip(SettingsLayout::plainTip(text));
        });
    };
}

void DeviceTables::refreshScanInterfaces() {
    if (!scanIfacePopup) return;
    QComboBox& popup = *scanIfacePopup;
    const QVariant chosen = popup.currentData();
    const auto items = FoundDevices::scanItems(
        knownIfaces, [this](std::string_view name) { return machine.permits(name); },
        [](const NetInterface& iface) { return ifaceMenuTitle(iface); });
    const QSignalBlocker quiet(&popup);
    popup.clear();
    for (const auto& item : items) popup.addItem(foundText(item.title), foundText(item.name));
    if (chosen.typeId() == QMetaType::QString) {
        const int at = popup.findData(chosen);
        if (at >= 0) popup.setCurrentIndex(at);
    }
}

void DeviceTables::scanForCameras() {
    std::optional<std::string> chosen;
    if (scanIfacePopup && scanIfacePopup->currentIndex() >= 0) {
        const QVariant data = scanIfacePopup->currentData();
        if (data.typeId() == QMetaType::QString) chosen = data.toString().toStdString();
    }
    const auto start = FoundDevices::scanStart(discovery->isSweeping(), chosen, knownIfaces);
    addRow("camera", start.proto, start.row);
    if (!start.hosts.empty()) discovery->sweep(start.hosts);
}

void DeviceTables::addDiscoveredCamera() {
    const int row = discTable ? discTable->selectedRow() : -1;
    if (row < 0 || row >= int(discovered.size())) {
        addRow("device", "system", std::string(FoundDevices::selectFirstRow));
        return;
    }
    const CameraDiscovery::Found found = discovered[std::size_t(row)];
    const auto kind = FoundDevices::aliasKind(found.kind());
    if (!kind) {
        addRow("device", "FAULT", FoundDevices::notDrivenRow(found));
        return;
    }
    addFound(*kind, found.host, found.bestName(), found.mac, std::nullopt);
}

bool DeviceTables::addFound(DeviceCatalog::AliasKind kind, const std::string& rawHost, const std::string& name,
                            const std::optional<std::string>& rawMAC, std::optional<int> port) {
    // What the network gave goes into the show only without control
    // characters.
    const std::string host = FoundDevices::clean(rawHost);
    const auto mac = rawMAC ? std::optional<std::string>(FoundDevices::clean(*rawMAC)) : std::nullopt;
    if (const auto use = FoundDevices::aliasAt(doc.settings, host)) {
        addRow("device", "system", FoundDevices::alreadyRow(host, *use));
        return false;
    }
    const std::string unique =
        FoundDevices::uniqueName(FoundDevices::baseName(kind, name), [this] { return knownAliasNames(); });
    FoundDevices::append(doc.settings, kind, unique, host, mac, port);
    persist();
    applySettings();
    if (destTable) destTable->reloadUnlessTyping();
    for (const DeviceKind table : allDeviceKinds)
        if (SettingsTableView* view = deviceTable(table)) view->reloadUnlessTyping();
    addRow("device", "system", FoundDevices::addedRow(kind, unique, host, port));
    refreshFoundPopups();
    return true;
}
