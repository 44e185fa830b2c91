// The aliases sub-tab's pieces still to come, each with the least it must
// do today: the sections are empty and a field commits nothing.
#include "ui/settings/SettingsPage.h"

#include "ui/plate/PlateField.h"

#include <QWidget>

QWidget* SettingsPage::buildDMXAliasSection() { return new QWidget; }

QWidget* SettingsPage::buildOSCDestinationSection() { return new QWidget; }

void SettingsPage::reloadDestTable() {}
