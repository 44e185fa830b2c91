// The aliases sub-tab's pieces still to come, each with the least it must
// do today: the page shows the show's MSC out, the sections are empty and a
// field commits nothing.
#include "ui/settings/SettingsPage.h"

#include "ui/plate/PlateField.h"
#include "ui/settings/MscOutUI.h"
#include "ui/settings/MscOutView.h"

#include <QWidget>

QWidget* SettingsPage::buildAliasesSection() {
    QWidget* mscOut = settingsSection(MscOutUI::title, {mscOutSection.data()});
    return settingsSection("aliases — what the cues target", {mscOut});
}

QWidget* SettingsPage::buildMIDIAliasSection() { return new QWidget; }

void SettingsPage::wireAliasField(PlateField*) {}

void SettingsPage::controlTextDidBeginEditing(PlateField*) {}

void SettingsPage::controlTextDidEndEditing(PlateField*) {}
