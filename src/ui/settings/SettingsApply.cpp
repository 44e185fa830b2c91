// The apply cycle's summary row, the remote OSC fields' Apply state and the
// remote OSC status line. (The controls are read and filled in
// SettingsRead.cpp; the settings reach the running parts in
// SettingsApplySteps.cpp.)
#include "ui/settings/SettingsPage.h"

#include "ui/settings/RemotePageView.h"

#include <QLabel>
#include <QString>

void SettingsPage::refreshRemoteApplyState() {
    if (remotePage) remotePage->refreshApplyState(doc.settings);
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
