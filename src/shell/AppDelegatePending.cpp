// Members whose subsystems are not built yet. Each keeps the name the rest of
// the program calls, with the least behaviour that is true today.
#include "shell/AppDelegate.h"

#include "shell/Supervision.h"
#include "ui/mainwindow/RecallGridView.h"

#include <QMainWindow>

std::optional<std::string> AppDelegate::writeLink(const CameraLink&, int) {
    // No camera is written to yet: the camera clients arrive with the device
    // orchestration.
    return std::nullopt;
}

void AppDelegate::reloadLinkSheet() {
    // No camera-link sheet is made yet: there is none to show again.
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

// No device client is made yet: the maps stay empty, so there is nothing to
// bring in line with the show.
void AppDelegate::reconcileVideohubs() {}
void AppDelegate::reconcileHyperDecks() {}
void AppDelegate::reconcileGalaxies() {}
void AppDelegate::reconcilePTZ() {}
void AppDelegate::reconcileHELO() {}
void AppDelegate::reconcileEos() {}
void AppDelegate::reconcileGPIO() {}
void AppDelegate::reconcileCameras() {}

void AppDelegate::refreshDeviceStatus() {
    // No device rows yet; the recall faces and the alias category tints
    // read the clients afresh.
    if (recallGridView) recallGridView->refreshFaces();
    refreshAliasCategoryMarks();
}

// No device client is made yet: none is reached through a virtual network.
void AppDelegate::dropVirtuallyRoutedClients() {}

void AppDelegate::restartDeviceBrowsing() {
    discoveryBrowsing = false;
    updateCameraDiscovery();
}
