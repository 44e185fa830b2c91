// Members whose subsystems are not built yet. Each keeps the name the rest of
// the program calls, with the least behaviour that is true today.
#include "shell/AppDelegate.h"

#include "shell/Supervision.h"

#include <QMainWindow>

std::optional<std::string> AppDelegate::writeLink(const CameraLink&, int) {
    // No camera is written to yet: the camera clients arrive with the device
    // orchestration.
    return std::nullopt;
}

void AppDelegate::refreshGPIOViews() {
    // No GPIO window yet: the Monitor's strip alone.
    refreshGPIOStrip();
}

void AppDelegate::followCameraMACs() {
    // No device follows a MAC address yet.
}

void AppDelegate::refreshScanInterfaces() {
    // No scan-interface pop-up yet.
}

void AppDelegate::updateCameraDiscovery() {
    // The rule is kept; there is no discovery to start or stop yet.
    bool settingsShown = settingsView && !settingsView->isHidden();
    discoveryBrowsing = Supervision::shouldBrowse(selectedTab, settingsShown, window && window->isVisible());
}

void AppDelegate::restartDeviceBrowsing() {
    discoveryBrowsing = false;
    updateCameraDiscovery();
}
