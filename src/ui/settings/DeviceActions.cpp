// The add and remove buttons of the device tables. An add appends a
// definition with its default values, saves and applies, and puts the new
// row's name in edit; a removal asks first, naming the selected row's
// device, and at "Remove" removes it only if that row still holds that
// name, then saves, applies and says so in a row.
#include "ui/settings/DeviceTables.h"

#include "devices/show/HeloPasswords.h"
#include "orchestration/DeviceKindClients.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/DeviceTablesUI.h"
#include "ui/settings/SettingsTable.h"

void DeviceTables::addDevice(DeviceKind kind) {
    DeviceTablesUI::addDefinition(doc.settings, kind, knownAliasNames());
    persist();
    applySettings();
    SettingsTableView* table = deviceTable(kind);
    if (!table) return;
    table->reload();
    if (!deviceKindUI(kind).nameInEditAtAdd) return;
    // The operator names the new device at once.
    const int last = int(DeviceTablesUI::names(doc.settings, kind).size()) - 1;
    table->scrollTo(table->model()->index(last, 0));
    const std::string& nameColumn = DeviceTablesUI::words(kind).columns.front().id;
    if (auto* name = qobject_cast<PlateField*>(table->cellWidget(last, nameColumn))) {
        name->setFocus(Qt::OtherFocusReason);
        name->selectAll();
    }
}

void DeviceTables::removeDevice(DeviceKind kind) {
    const auto& words = DeviceTablesUI::words(kind);
    // A name being typed in is stored before the selection is read.
    if (words.endsEditingFirst) settingsEndEditing();
    SettingsTableView* table = deviceTable(kind);
    if (!table) return;
    const int row = table->selectedRow();
    const auto names = DeviceTablesUI::names(doc.settings, kind);
    if (row < 0 || std::size_t(row) >= names.size()) return;
    const std::string name = names[std::size_t(row)];
    const int links = kind == DeviceKind::camera ? DeviceTablesUI::linksNaming(doc.settings, name) : 0;
    std::optional<std::string> password;
    bool passwordLasts = true;
    if (kind == DeviceKind::helo) {
        const auto store = HeloPasswords::store();
        if (store->password(name)) password = store->keptWhere();
        passwordLasts = store->lasts();
    }
    houseSheet(DeviceTablesUI::removalCaption,
               DeviceTablesUI::removalMessage(kind, name, links, password, passwordLasts), DeviceTablesUI::removalNote,
               DeviceTablesUI::removalConfirm, [this, alive = lifetime(), kind, row, name] {
                   if (!alive.expired()) removeDeviceConfirmed(kind, row, name);
               });
}

void DeviceTables::removeDeviceConfirmed(DeviceKind kind, int row, const std::string& name) {
    // Only the device asked about: the rows may have moved while the
    // question waited.
    if (!DeviceTablesUI::stillHolds(doc.settings, kind, row, name)) return;
    const int links = DeviceTablesUI::removeDefinition(doc.settings, kind, std::size_t(row));
    // A kind whose client goes at removal loses it from the registry now,
    // not at the next reconcile, so that nothing reaches a device the show
    // no longer names. It is shut down, not only let go: a running cue may
    // still hold it.
    const auto shutDown = [&name](auto& clients) {
        if (auto it = clients.find(name); it != clients.end()) {
            if (it->second) it->second->shutdown();
            clients.erase(it);
        }
    };
    if (deviceKindUI(kind).clientGoesAtRemoval) withClientMap(*this, kind, shutDown);
    // A HELO's password goes with it.
    std::optional<std::string> forgetFailed;
    if (kind == DeviceKind::helo) forgetFailed = HeloPasswords::store()->set(std::nullopt, name);
    removedDevice(kind, name, links);
    if (forgetFailed) addRow("helo", "FAULT", DeviceTablesUI::heloForgetFailed(name, *forgetFailed));
    if (DeviceTablesUI::words(kind).reportsStillNamed) reportRemovedAliasStillNamed(name);
}

void DeviceTables::removedDevice(DeviceKind kind, const std::string& name, int links) {
    persist();
    applySettings();
    if (SettingsTableView* table = deviceTable(kind)) table->reload();
    if (kind == DeviceKind::camera) {
        reloadLinkSheet();
        reloadCues();
    }
    addRow("\u2014", "system", DeviceTablesUI::removedMessage(kind, name, links));
}
