// Members whose subsystems are not built yet. Each keeps the name the rest of
// the program calls, with the least behaviour that is true today.
#include "shell/AppDelegate.h"

std::optional<std::string> AppDelegate::writeLink(const CameraLink&, int) {
    // No camera is written to yet: the camera clients arrive with the device
    // orchestration.
    return std::nullopt;
}

void AppDelegate::reloadLinkSheet() {
    // No camera-link sheet is made yet: there is none to show again.
}
