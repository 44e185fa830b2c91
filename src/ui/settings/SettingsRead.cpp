// The apply cycle's two ends at the controls: an operator's edit reads every
// control into the show and this machine's record, then saves, applies and
// sums up; a refresh writes the model back into every control.
#include "ui/settings/SettingsPage.h"

#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/ListenSectionView.h"
#include "ui/settings/MachineSectionView.h"
#include "ui/settings/MscOutView.h"
#include "ui/settings/RemotePageView.h"
#include "ui/settings/SettingsLayout.h"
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
    // A refused entry's field shows the value in force again, and the
    // refusal says why where the operator is looking.
    if (listenSection)
        if (const auto fault = listenSection->read(s)) refuseEntry(listenSection->oscInPortField(), "—", *fault);
    if (machineSection) {
        const auto launch = machineSection->read();
        takeLaunchSettings(launch.login, launch.menuBar);
    }
    if (remotePage) {
        for (const auto& fault : remotePage->read(s)) refuseEntry(remotePage, "—", fault);
        refreshRemoteApplyState();
        showRemoteOSCStatus();
    }
    if (showSection) {
        // The start state and the apply-state chip come before MSC out, the
        // beacon, backups and timings after it; reading has no other order.
        if (const auto fault = showSection->read(s)) refuseEntry(showSection->beaconPortField(), "—", *fault);
    }
    if (mscOutSection)
        if (const auto fault = mscOutSection->read(s)) refuseEntry(mscOutSection->mscDevField(), "—", *fault);
    // This machine's interface rules: those of interfaces without a row
    // stay as they were, in front; then one per row, every field set.
    if (!ifaceChecks.empty()) {
        std::vector<std::pair<std::string, NetworkPageUI::Chips>> rowChips;
        for (const auto& row : ifaceChecks) rowChips.emplace_back(row.name, row.chips());
        machine.ifaceRules = NetworkPageUI::rulesFrom(machine.ifaceRules, rowChips);
        for (const auto& row : ifaceChecks) syncIfaceRowDim(row);
    }
    takeNetworkControls();
    if (sacnNameField) networkControls.readMachine(machine);
    // The record is saved at every edit.
    saveMachineRecord();
    if (sacnPrioField) {
        networkControls.readShow(s);
        SettingsLayout::showField(sacnPrioField, networkControls.priority);
    }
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
    // The tables: a destination or device made while the tab stood (from
    // the cue editor) is in its table at once.
    reloadDestTable();
    reloadDeviceSections();
    if (remotePage) remotePage->fill(s);
    showRemoteOSCStatus();
    refreshRemoteApplyState();
    if (mscOutSection) mscOutSection->fill(s);
    if (showSection) showSection->fill(s);
    refreshBeaconInterfacePopup();
    // The interface rows from this machine's rules: a row without a rule is
    // ON with nothing heard or sent.
    for (const auto& row : ifaceChecks) {
        const auto chips = NetworkPageUI::chipsOf(IfaceRule::find(machine.ifaceRules, row.name));
        if (row.on) row.on->setState(chips.on ? Qt::Checked : Qt::Unchecked);
        for (std::size_t i = 0; i < 3; ++i) {
            if (row.rx[i]) row.rx[i]->setState(chips.rx[i] ? Qt::Checked : Qt::Unchecked);
            if (row.tx[i]) row.tx[i]->setState(chips.tx[i] ? Qt::Checked : Qt::Unchecked);
        }
        syncIfaceRowDim(row);
    }
    networkControls.fill(s, machine);
    SettingsLayout::showField(sacnNameField, networkControls.sourceName);
    SettingsLayout::showField(sacnPrioField, networkControls.priority);
    SettingsLayout::showChip(artnetLegacyCheck, networkControls.legacy);
    SettingsLayout::showChip(sacnV4Check, networkControls.v4);
    SettingsLayout::showChip(sacnV6Check, networkControls.v6);
    settingsUIReady = true;
}
