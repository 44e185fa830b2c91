// The apply cycle: an operator's edit read into the show, and the model back
// into the controls; and the remote OSC status line. (The settings into the
// running parts: SettingsApplySteps.cpp.)
#include "ui/settings/SettingsPage.h"

#include "ui/settings/RemotePageView.h"

#include <QLabel>
#include <QString>

void SettingsPage::refreshSettingsUI() {
    settingsUIReady = false;
    if (!settingsView) return;  // no tab built: nothing to fill
    if (remotePage) remotePage->fill(doc.settings);
    showRemoteOSCStatus();
    refreshRemoteApplyState();
    settingsUIReady = true;
}

void SettingsPage::refreshRemoteApplyState() {
    if (remotePage) remotePage->refreshApplyState(doc.settings);
}

void SettingsPage::settingsChanged() {
    if (!settingsUIReady) {
        log("settingsChanged ignored: the settings controls have not been filled from the model yet");
        return;
    }
    auto& s = doc.settings;
    if (remotePage) {
        for (const auto& fault : remotePage->read(s)) addRow("—", "FAULT", fault);
        refreshRemoteApplyState();
        showRemoteOSCStatus();
    }
    persist();
    applySettings();
    addRow("—", "system", settingsSummary(s));
}

std::string SettingsPage::settingsSummary(const Settings& s) {
    std::string text = "settings applied: OSC-in ";
    text += s.oscInEnabled ? "on :" + std::to_string(s.oscInPort) : std::string("off");
    text += " · " + std::to_string(s.oscDestinations.size()) + " OSC dest(s) · videohub ";
    text += s.videohubEnabled ? s.videohubHost : std::string("off");
    text += " · remote enable " + (s.remoteEnableMIDI ? s.remoteEnableMIDI->display() : std::string("off"));
    text += " / disable " + (s.remoteDisableMIDI ? s.remoteDisableMIDI->display() : std::string("off"));
    return text;
}

void SettingsPage::showRemoteOSCStatus() {
    if (remotePage) {
        remotePage->showOSCStatus(remoteOSCStatus());
        return;
    }
    if (!remoteOSCStatusLabel) return;
    const QString text = QString::fromStdString(remoteOSCStatus());
    remoteOSCStatusLabel->setTextFormat(Qt::PlainText);
    remoteOSCStatusLabel->setText(text);
    remoteOSCStatusLabel->setToolTip(text);
}
