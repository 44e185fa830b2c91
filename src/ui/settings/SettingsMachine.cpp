// This machine's record as the Settings tab saves it: every save goes
// through one call, so a store that cannot be written is never silent. The
// store writes the record off the main thread; a write that fails is said
// once it has failed, on the main thread.
#include "ui/settings/SettingsPage.h"

void SettingsPage::saveMachineRecord() {
    auto notSaved = [this, alive = lifetime()] {
        if (alive.expired()) return;
        addRow("—", "FAULT",
               "this machine's settings could not be saved (interfaces, launch, MIDI wiring) — they hold until "
               "Parlane quits; check that the home folder's settings can be written");
    };
    const bool handed = machine.saveInBackground([notSaved](bool written) {
        if (!written) notSaved();
    });
    if (!handed) notSaved();
}

void SettingsPage::takeLaunchSettings(bool login, bool menuBar) {
    if (login == machine.launchAtLogin.value_or(false) && menuBar == machine.startInMenuBar.value_or(false)) return;
    machine.launchAtLogin = login;
    machine.startInMenuBar = menuBar;
    saveMachineRecord();
    syncLoginItem(!login);
}
