// Members whose subsystems are not built yet. Each keeps the name the rest of
// the program calls, with the least behaviour that is true today.
#include "shell/AppDelegate.h"

void AppDelegate::applyCurrentDMXState(const std::string&, const std::optional<std::string>&) {
    // No DMX is received yet, so no level condition can already hold.
}

void AppDelegate::applyCurrentGPIOState(const std::string&, const std::optional<std::string>&) {
    // No GPIO box is polled yet, so no input condition can already hold.
}

void AppDelegate::refreshHeader() {
    // The window header is drawn from `enabled` and the counters when the
    // main window exists; there is nothing to redraw before it.
}

void AppDelegate::refreshRecall() {}
