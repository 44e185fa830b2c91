// Placeholders of the device tables' part while its pieces are being built;
// each piece removes its block.
#include "ui/settings/DeviceTables.h"

#include "ui/plate/Plate.h"
#include "ui/plate/PlateLabels.h"
#include "ui/settings/AliasPagesUI.h"
#include "ui/settings/SettingsLayout.h"
#include "ui/settings/SettingsTable.h"

#include <QLabel>

// ---- devtables
SettingsTableView* DeviceTables::deviceTable(DeviceKind) const { return nullptr; }
QWidget* DeviceTables::buildDeviceSection(AliasPagesUI::Section section) {
    auto* caption = PlateLabels::body(QString::fromStdString(AliasPagesUI::deviceCaption(section)), 10.5, Plate::ink());
    caption->setWordWrap(true);
    return SettingsLayout::settingsSubBox({caption});
}
void DeviceTables::addVideohub() {}
void DeviceTables::addHyperDeck() {}
void DeviceTables::addPTZCamera() {}
void DeviceTables::addHELO() {}
void DeviceTables::addGPIOBox() {}
void DeviceTables::addEosConsole() {}
void DeviceTables::addCamera() {}
void DeviceTables::addGalaxy() {}
void DeviceTables::removeVideohub() {}
void DeviceTables::removeHyperDeck() {}
void DeviceTables::removePTZCamera() {}
void DeviceTables::removeHELO() {}
void DeviceTables::removeGPIOBox() {}
void DeviceTables::removeEosConsole() {}
void DeviceTables::removeCamera() {}
void DeviceTables::removeGalaxy() {}
void DeviceTables::removeGalaxyConfirmed(std::size_t) {}

// ---- devedit
void DeviceTables::commitDeviceCell(PlateField*, const std::string&, const std::string&, int) {}
void DeviceTables::refreshDeviceRow(SettingsTableView*, int) {}
std::optional<std::size_t> DeviceTables::sheetLink(int) const { return std::nullopt; }

// ---- helo
void DeviceTables::heloPasswordTapped() {}
void DeviceTables::setHELOPassword(const std::string&, const std::optional<std::string>&) {}
QWidget* DeviceTables::gpioKindCell(SettingsTableView&, const GPIOBoxDef&, int, QWidget*) { return nullptr; }
void DeviceTables::toggleGPIOKind(GPIOKindCellView*) {}
