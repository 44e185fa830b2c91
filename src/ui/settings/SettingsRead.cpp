// The apply cycle's two ends at the controls: an operator's edit reads every
// control into the show and this machine's record, then saves, applies and
// sums up; a refresh writes the model back into every control.
#include "ui/settings/SettingsPage.h"

#include "ui/settings/ListenSectionView.h"
#include "ui/settings/MachineSectionView.h"
#include "ui/settings/MscOutView.h"
#include "ui/settings/RemotePageView.h"
#include "ui/settings/ShowSectionView.h"

void SettingsPage::settingsChanged() {
    if (!settingsUIReady) {
        log("settingsChanged ignored: the settings controls have not been filled from the model yet");
        return;
    }
    auto& s = doc.settings;
    // Input first: MIDI, OSC, its port, TCP and framing; then this machine's
    // launch choice, saved and synced at once when it changed, before the
    // show is saved.
    if (listenSection) listenSection->read(s);
    if (machineSection) {
        const auto launch = machineSection->read();
        takeLaunchSettings(launch.login, launch.menuBar);
    }
    if (remotePage) {
        for (const auto& fault : remotePage->read(s)) addRow("—", "FAULT", fault);
        refreshRemoteApplyState();
        showRemoteOSCStatus();
    }
    if (showSection) {
        // The start state and the apply-state chip come before MSC out, the
        // beacon, backups and timings after it; reading has no other order.
        showSection->read(s);
    }
    if (mscOutSection)
        if (const auto fault = mscOutSection->read(s)) addRow("—", "FAULT", *fault);
    // The network page's interface rules and sACN settings stay as stored
    // until their controls are on the tab; the record is saved every time.
    saveMachineRecord();
    persist();
    applySettings();
    addRow("—", "system", settingsSummary(s));
}

void SettingsPage::refreshSettingsUI() {
    settingsUIReady = false;
    if (!settingsView) return;  // no tab built: nothing to fill
    const auto& s = doc.settings;
    if (listenSection) listenSection->fill(s);
    if (machineSection) machineSection->fill(machine, loginItemStatusText());
    if (remotePage) remotePage->fill(s);
    showRemoteOSCStatus();
    refreshRemoteApplyState();
    if (mscOutSection) mscOutSection->fill(s);
    if (showSection) showSection->fill(s);
    settingsUIReady = true;
}
