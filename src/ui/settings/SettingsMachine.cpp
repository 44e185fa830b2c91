// This machine's record as the Settings tab saves it: every save goes
// through one call, so a store that cannot be written is never silent.
#include "ui/settings/SettingsPage.h"

bool SettingsPage::saveMachineRecord() {
    if (machine.save()) return true;
    addRow("—", "FAULT",
           "this machine's settings could not be saved (interfaces, launch, MIDI wiring) — they hold until "
           "Parlane quits; check that the home folder's settings can be written");
    return false;
}

void SettingsPage::takeLaunchSettings(bool login, bool menuBar) {
    if (login == machine.launchAtLogin.value_or(false) && menuBar == machine.startInMenuBar.value_or(false)) return;
    machine.launchAtLogin = login;
    machine.startInMenuBar = menuBar;
    saveMachineRecord();
    syncLoginItem(!login);
}
