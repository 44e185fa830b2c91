// What an edit of a device cell stores when its editing ends: a name, host or
// MAC address of any kind, a GALAXY's port, a GPIO box's unit, and a camera
// link's channel and values. The column alone says what the cell edits. A
// refused text stores nothing and saves nothing: the cell shows the stored
// value again, and a FAULT row and an alert over the cell's window say what
// is accepted (refuseEntry). A reload that follows never refills a row being
// typed in.
#include "ui/settings/DeviceTables.h"

#include "devices/discovery/MACEdit.h"
#include "devices/show/HeloPasswords.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/DeviceEditUI.h"
#include "ui/settings/SettingsTable.h"

namespace {

using DeviceEditField = DeviceEditUI::DeviceColumn::Field;

void deviceEditReloadTable(DeviceTables& app, DeviceKind kind) {
    if (auto* table = app.deviceTable(kind)) table->reload();
}

template <class List>
void deviceEditName(DeviceTables& app, PlateField* field, DeviceKind kind, List& list, std::size_t index) {
    const std::string old = (*list)[index].name;
    // commitName runs the rename of what names the device; a refusal or an
    // empty name has put the stored name back in the cell.
    const auto name = app.commitName(field, old, deviceKindWords(kind).nameKind);
    if (!name) return;
    // The HELO's password follows it before its client, under the new name,
    // is started by the apply below.
    if (kind == DeviceKind::helo)
        if (const auto error = HeloPasswords::move(old, *name))
            app.addRow("helo", "FAULT", DeviceEditUI::heloPasswordMoveFault(old, *name, *error));
    (*list)[index].name = *name;
    // Before the apply, which would find the old name gone.
    if (kind == DeviceKind::gpio) app.gpioBoxRenamed(old, *name);
    app.persist();
    app.applySettings();
    if (kind == DeviceKind::galaxy) deviceEditReloadTable(app, kind);
    // The link sheet and the cue table's camera rows show the camera's name.
    if (kind == DeviceKind::camera) {
        app.reloadLinkSheet();
        app.reloadCues();
    }
}

template <class List>
void deviceEditHost(DeviceTables& app, PlateField* field, DeviceKind kind, List& list, std::size_t index, int row) {
    const std::string host = DeviceEditUI::deviceHost(field->text().toStdString());
    (*list)[index].host = host;
    field->setText(QString::fromStdString(host));
    app.persist();
    app.applySettings();
    if (kind == DeviceKind::galaxy) deviceEditReloadTable(app, kind);
    else app.refreshDeviceRow(app.deviceTable(kind), row);
}

template <class List>
void deviceEditMAC(DeviceTables& app, PlateField* field, DeviceKind kind, List& list, std::size_t index) {
    if constexpr (requires { (*list)[index].mac; }) {
        auto& device = (*list)[index];
        const MACEdit edit = macTyped(field->text().toStdString(), device.mac, deviceKindWords(kind).macWord);
        if (edit.refused) {
            field->setText(QString::fromStdString(edit.shown));
            app.refuseEntry(field, edit.source, edit.fault);
            return;
        }
        device.mac = edit.mac;
        field->setText(QString::fromStdString(edit.mac.value_or(std::string())));
        app.persist();
        app.applySettings();
        deviceEditReloadTable(app, kind);
    }
}

// A camera-link sheet's cell: the row stands for the link sheetLink gives;
// a row that shows no link changes nothing.
void deviceEditLinkCell(DeviceTables& app, PlateField* field, DeviceEditField column, int row) {
    const auto index = app.sheetLink(row);
    if (!index) return;
    CameraLink& link = (*app.doc.settings.cameraLinks)[*index];
    const std::string typed = field->text().toStdString();
    if (column == DeviceEditField::linkChannel) {
        const auto channel = DeviceEditUI::linkChannel(typed, link.channel);
        if (channel.refused()) {
            // The row names the channel the cell shows again.
            field->setText(QString::fromStdString(channel.shown.value_or(std::string())));
            app.refuseEntry(field, channel.source, channel.fault);
            return;
        }
        link.channel = *channel.value;
    } else {
        const auto value =
            column == DeviceEditField::linkLost ? DeviceEditUI::linkLost(typed) : DeviceEditUI::linkEnd(typed);
        if (value.refused()) {
            // Said over the sheet, which the reload keeps; the reload shows
            // the stored value again.
            app.refuseEntry(field, value.source, value.fault);
            app.reloadLinkSheet();
            return;
        }
        if (column == DeviceEditField::linkLo) link.lo = value.value;
        else if (column == DeviceEditField::linkHi) link.hi = value.value;
        else link.onLost = value.value;
    }
    app.persist();
    app.applySettings();
    app.reloadLinkSheet();
    app.reloadCues();
}

}  // namespace

void DeviceTables::commitDeviceCell(PlateField* field, const std::string& identifier, const std::string& column,
                                    int tag) {
    if (!field || tag < 0) return;
    const auto edits = DeviceEditUI::deviceColumn(column, identifier == deviceKindUI(DeviceKind::galaxy).cellID);
    if (!edits) return;
    const auto index = static_cast<std::size_t>(tag);
    auto& s = doc.settings;
    switch (edits->field) {
        case DeviceEditField::linkChannel:
        case DeviceEditField::linkLo:
        case DeviceEditField::linkHi:
        case DeviceEditField::linkLost:
            deviceEditLinkCell(*this, field, edits->field, tag);
            return;
        case DeviceEditField::port: {
            if (!s.galaxies || index >= s.galaxies->size()) return;
            auto& galaxy = (*s.galaxies)[index];
            const auto port = DeviceEditUI::galaxyPort(field->text().toStdString(), galaxy.name, galaxy.port);
            if (port.refused()) {
                field->setText(QString::fromStdString(port.shown.value_or(std::string())));
                refuseEntry(field, port.source, port.fault);
                return;
            }
            if (port.outcome == DeviceEditUI::CellEdit<std::uint16_t>::Outcome::store) galaxy.port = *port.value;
            // Also when nothing changed, so that the cell shows the stored
            // port again.
            field->setText(QString::number((*s.galaxies)[index].port));
            persist();
            applySettings();
            deviceEditReloadTable(*this, DeviceKind::galaxy);
            return;
        }
        case DeviceEditField::unit: {
            if (!s.gpioBoxes || index >= s.gpioBoxes->size()) return;
            auto& box = (*s.gpioBoxes)[index];
            const auto unit = DeviceEditUI::gpioUnit(field->text().toStdString(), box.unit);
            if (unit.refused()) {
                field->setText(QString::fromStdString(unit.shown.value_or(std::string())));
                refuseEntry(field, unit.source, unit.fault);
                return;
            }
            box.unit = unit.value;
            field->setText(QString::fromStdString(DeviceEditUI::wholeText(box.unit)));
            persist();
            applySettings();
            refreshDeviceRow(deviceTable(DeviceKind::gpio), tag);
            return;
        }
        case DeviceEditField::name:
        case DeviceEditField::host:
        case DeviceEditField::mac:
            break;
    }
    withDeviceList(s, edits->kind, [&](auto& list) {
        if (!list || index >= list->size()) return;
        if (edits->field == DeviceEditField::name) deviceEditName(*this, field, edits->kind, list, index);
        else if (edits->field == DeviceEditField::host) deviceEditHost(*this, field, edits->kind, list, index, tag);
        else deviceEditMAC(*this, field, edits->kind, list, index);
    });
}

std::optional<std::size_t> DeviceTables::sheetLink(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= sheetLinkIndices.size()) return std::nullopt;
    const std::size_t index = sheetLinkIndices[static_cast<std::size_t>(row)];
    const auto& links = doc.settings.cameraLinks;
    if (!links || index >= links->size()) return std::nullopt;
    return index;
}
