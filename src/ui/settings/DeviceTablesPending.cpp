// Placeholders of the device tables' part while its pieces are being built;
// each piece removes its block.
#include "ui/settings/DeviceTables.h"

#include "ui/plate/Plate.h"
#include "ui/plate/PlateLabels.h"
#include "ui/settings/AliasPagesUI.h"
#include "ui/settings/SettingsLayout.h"
#include "ui/settings/SettingsTable.h"

#include <QLabel>

// ---- devcells
QWidget* DeviceTables::deviceCell(DeviceKind, SettingsTableView&, int, const std::string&, QWidget*) { return nullptr; }
QString DeviceTables::deviceCellText(DeviceKind, int, const std::string&) const { return {}; }
int DeviceTables::linkCount(const std::string&) const { return 0; }
void DeviceTables::openLinkSheet(PlateButton*) {}

// ---- helo
void DeviceTables::heloPasswordTapped() {}
void DeviceTables::setHELOPassword(const std::string&, const std::optional<std::string>&) {}
QWidget* DeviceTables::gpioKindCell(SettingsTableView&, const GPIOBoxDef&, int, QWidget*) { return nullptr; }
void DeviceTables::toggleGPIOKind(GPIOKindCellView*) {}
