// The master gate: ENABLED or DISABLED. Listening and logging never stop;
// the gate decides whether triggers may send anything.
#include "shell/AppDelegate.h"

// Keeps the on/off state twice: `enabled`, and gateEnabled, which is read and written only under
// gateLock. switchGate sets both, then passes the state to dmxTx and the beacon, adds a row and
// refreshes the display. setEnabled does this only on a change, and after enabling applies the
// current DMX and GPIO state.
bool AppDelegate::gateOpen() {
    std::lock_guard l(gateLock);
    return gateEnabled;
}

void AppDelegate::setGate(bool on) {
    std::lock_guard l(gateLock);
    gateEnabled = on;
}

void AppDelegate::switchGate(bool on) {
    enabled = on;
    setGate(on);
    dmxTx.setGate(on);
    beacon.update(on, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
    addRow("\u2014", "system",
           on ? "ENABLED"
              : "DISABLED \u2014 listening and logging continue; no trigger will send anything (a Recall button "
                "or a test button still does)");
    refreshHeader();
    refreshRecall();
}

void AppDelegate::setEnabled(bool on) {
    if (enabled == on) return;
    switchGate(on);
    if (on) {
        // Emptied before the apply call, so it starts with no slots recorded from before the
        // switch.
        appliedStateSlots.clear();
        applyCurrentDMXState("enabled", std::nullopt);
        appliedStateBoxes.clear();
        applyCurrentGPIOState("enabled", std::nullopt);
    }
}

void AppDelegate::enableCmd() { setEnabled(true); }

void AppDelegate::disableCmd() {
    if (enabled) switchGate(false);
}

void AppDelegate::toggleEnable() { setEnabled(!enabled); }

std::optional<bool> AppDelegate::remoteHit(const RemoteEvent& event) const {
    const auto& s = doc.settings;
    // Enable is tested first, so an event that matches both triggers enables.
    if (s.remoteEnableMIDI && s.remoteEnableMIDI->matches(event)) return true;
    if (s.remoteDisableMIDI && s.remoteDisableMIDI->matches(event)) return false;
    return std::nullopt;
}
