// Device browsing follows the window: Bonjour runs while the Settings tab is
// on screen in a visible window, so nothing is asked of the network while
// nobody looks at what it finds.
#include "shell/AppDelegate.h"

#include "shell/Supervision.h"

#include <QMainWindow>

bool AppDelegate::shouldBrowseForCameras() const {
    const bool settingsShown = settingsView && !settingsView->isHidden();
    return Supervision::shouldBrowse(selectedTab, settingsShown, window && window->isVisible());
}

void AppDelegate::updateCameraDiscovery() {
    const bool want = shouldBrowseForCameras();
    if (want == discoveryBrowsing) return;
    discoveryBrowsing = want;
    if (want) {
        discovery->startBrowsing();
    } else {
        discovery->stopBrowsing();
    }
}

void AppDelegate::restartDeviceBrowsing() {
    if (discoveryBrowsing) {
        discovery->stopBrowsing();
        discoveryBrowsing = false;
    }
    updateCameraDiscovery();
}
