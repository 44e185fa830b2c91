// The follow and suspend chips of the device tables and their clicks. A
// chip's object name says which kind's list it acts on and its tag which
// definition; the click stores the switch, writes one row, saves, applies
// (the reconciles make or drop the device's client) and reloads the tables
// nobody is typing in.
#include "ui/settings/DeviceTables.h"

#include "ui/plate/FollowCellView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateCheck.h"
#include "ui/settings/DeviceSwitchesUI.h"
#include "ui/settings/SettingsLayout.h"
#include "ui/settings/SettingsTable.h"

#include <QFontMetricsF>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

namespace {

using DeviceSwitchAction = void (DeviceTables::*)(PlateCheck*);

void deviceSwitchesShow(PlateCheck& chip, const DeviceSwitchesUI::Chip& face, int row) {
    chip.setState(face.on ? Qt::Checked : Qt::Unchecked);
    chip.setLabel(QString::fromStdString(face.label));
    chip.setToolTip(SettingsLayout::plainTip(face.tooltip));
    chip.setProperty("tag", row);
    chip.setEnabled(face.enabled);
}

// The cell of a chip identifier, reused when it is one; a new one reports
// its clicks to the part while the part lives.
FollowCellView* deviceSwitchesCell(DeviceTables& app, const std::string& identifier, QWidget* reusable,
                                   DeviceSwitchAction action) {
    const QString key = QString::fromStdString(identifier);
    auto* cell = qobject_cast<FollowCellView*>(reusable);
    if (cell && cell->objectName() == key + "cell" && cell->chip()->objectName() == key) return cell;
    cell = new FollowCellView(key);
    cell->setObjectName(key + "cell");
    PlateCheck* chip = cell->chip();
    // The chip takes no focus of its own: a press hands it to the table,
    // which ends an edit, but the Space key does not, so each switch has
    // the window end any edit first.
    chip->setFocusPolicy(Qt::NoFocus);
    // As wide as the widest word a switch shows ("SUSP"), which the kit's
    // 40 points cut once the text is large; never narrower than those.
    const QFontMetricsF metrics(PlateButton::titleFont(chip->look()));
    double widest = 0;
    for (const std::string_view label : DeviceSwitchesUI::chipLabels)
        widest = std::max(
            widest, metrics.horizontalAdvance(QString::fromUtf8(label.data(), qsizetype(label.size())).toUpper()));
    chip->setFixedWidth(
        int(std::max(std::lround(Plate::colW(40)), std::lround(std::ceil(widest + chip->look().kern + 8)))));
    QObject::connect(chip, &QAbstractButton::clicked, chip, [&app, alive = app.lifetime(), chip, action] {
        if (!alive.expired()) (app.*action)(chip);
    });
    return cell;
}

// What the chip claimed by flipping itself, taken back: the click changed
// nothing.
void deviceSwitchesUndo(PlateCheck* chip, bool clickedOn) {
    if (chip && chip->toggledOn() == clickedOn) chip->setState(clickedOn ? Qt::Unchecked : Qt::Checked);
}

// The clicked chip shows what is stored at once, its label included, even
// when its table waits for an edit of its window to end.
void deviceSwitchesShowStored(PlateCheck* chip, const Settings& settings, DeviceKind kind, int row, bool follow) {
    const auto device = DeviceCellsUI::deviceRow(settings, kind, row);
    if (!chip || !device) return;
    deviceSwitchesShow(*chip,
                       follow ? DeviceSwitchesUI::followChip(device->host, device->followMAC)
                              : DeviceSwitchesUI::suspendChip(device->suspended),
                       row);
}

}  // namespace

FollowCellView* DeviceTables::followCell(SettingsTableView&, const DeviceCellsUI::DeviceRow& device, int row,
                                         const std::string& identifier, QWidget* reusable) {
    FollowCellView* cell = deviceSwitchesCell(*this, identifier, reusable, &DeviceTables::toggleCameraFollow);
    deviceSwitchesShow(*cell->chip(), DeviceSwitchesUI::followChip(device.host, device.followMAC), row);
    return cell;
}

FollowCellView* DeviceTables::suspendCell(SettingsTableView&, const DeviceCellsUI::DeviceRow& device, int row,
                                          const std::string& identifier, QWidget* reusable) {
    FollowCellView* cell = deviceSwitchesCell(*this, identifier, reusable, &DeviceTables::toggleSuspend);
    deviceSwitchesShow(*cell->chip(), DeviceSwitchesUI::suspendChip(device.suspended), row);
    return cell;
}

void DeviceTables::toggleCameraFollow(PlateCheck* sender) {
    if (!sender) return;
    // What was clicked, read before the host being typed is stored: that
    // store may fill the chip's row again.
    const std::string identifier = sender->objectName().toStdString();
    bool tagged = false;
    const int row = sender->property("tag").toInt(&tagged);
    const bool on = sender->toggledOn();
    const QPointer<PlateCheck> chip(sender);
    const std::weak_ptr<void> alive = lifetime();
    // The row names the host as stored: one still being typed goes in first.
    settingsEndEditing();
    if (alive.expired()) return;
    const auto said = tagged ? DeviceSwitchesUI::follow(doc.settings, identifier, row, on) : std::nullopt;
    if (!said) {
        deviceSwitchesUndo(chip, on);
        return;
    }
    addRow("device", "system", *said);
    deviceSwitchesShowStored(chip, doc.settings, *DeviceSwitchesUI::followKind(identifier), row, true);
    persist();
    applySettings();
    if (alive.expired()) return;
    for (const DeviceKind kind : DeviceSwitchesUI::followReloads)
        if (SettingsTableView* table = deviceTable(kind)) table->reloadUnlessTyping();
}

void DeviceTables::toggleSuspend(PlateCheck* sender) {
    if (!sender) return;
    const std::string identifier = sender->objectName().toStdString();
    bool tagged = false;
    const int row = sender->property("tag").toInt(&tagged);
    const bool clickedOn = sender->toggledOn();
    const QPointer<PlateCheck> chip(sender);
    const std::weak_ptr<void> alive = lifetime();
    // Any edit of the window ends first, through its usual commit, so that
    // what was typed is stored before the device is stood down or back.
    settingsEndEditing();
    if (alive.expired()) return;
    const auto said = tagged ? DeviceSwitchesUI::suspend(doc.settings, identifier, row) : std::nullopt;
    if (!said) {
        deviceSwitchesUndo(chip, clickedOn);
        return;
    }
    addRow("device", "system", *said);
    deviceSwitchesShowStored(chip, doc.settings, *DeviceSwitchesUI::suspendKind(identifier), row, false);
    persist();
    applySettings();
    if (alive.expired()) return;
    // (The GPIO views were refreshed by the GPIO reconcile.)
    for (const DeviceKind kind : DeviceSwitchesUI::suspendReloads)
        if (SettingsTableView* table = deviceTable(kind)) table->reloadUnlessTyping();
}
