// Members whose subsystems are not built yet. Each keeps the name the rest of
// the program calls, with the least behaviour that is true today.
#include "shell/AppDelegate.h"

void AppDelegate::reloadLinkSheet() {
    // No camera-link sheet is made yet: there is none to show again.
}
