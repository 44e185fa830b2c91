// The apply cycle: the settings into the running parts, and the model back
// into the controls; and the remote OSC status line.
#include "ui/settings/SettingsPage.h"

#include "net/VirtualGate.h"

#include <QLabel>
#include <QString>

void SettingsPage::applySettings() {
    // Of the parts the settings drive, the send gate, OSC input and DMX are
    // running; the beacon, discovery and device clients follow. DMX is
    // configured here so that it listens and sends from start-up on, not
    // from the first supervision tick.
    VirtualGate::apply(machine);
    warmHostNames();
    configureOSCIn();
    applyDMXConfig();
}

void SettingsPage::refreshSettingsUI() {
    // No Settings controls yet.
}

void SettingsPage::showRemoteOSCStatus() {
    if (!remoteOSCStatusLabel) return;
    const QString text = QString::fromStdString(remoteOSCStatus());
    remoteOSCStatusLabel->setTextFormat(Qt::PlainText);
    remoteOSCStatusLabel->setText(text);
    remoteOSCStatusLabel->setToolTip(text);
}
