// The master gate: ENABLED or DISABLED. Listening and logging never stop;
// the gate decides whether triggers may send anything.
#include "engine/CueEngine.h"

CueEngine::CueEngine() : actionQueue(platform::DispatchQueue::create("parlane.actions")) {}

CueEngine::~CueEngine() {
    // A step already running on the action queue is waited for, so nothing
    // it uses (senders, beacon, clients) is freed under it; queued work sees
    // the lifetime token gone and does nothing.
    endLifetime();
    if (actionQueue) actionQueue->sync([] {});
}

bool CueEngine::gateOpen() {
    std::lock_guard l(gateLock);
    return gateEnabled;
}

void CueEngine::stopForQuit() {
    {
        std::lock_guard l(gateLock);
        if (quitStarted) return;
        quitStarted = true;
    }
    // A step already sending finishes; every later one sees the quit.
    if (actionQueue) actionQueue->sync([] {});
}

bool CueEngine::quitBegun() {
    std::lock_guard l(gateLock);
    return quitStarted;
}

void CueEngine::setGate(bool on) {
    std::lock_guard l(gateLock);
    gateEnabled = on;
}

void CueEngine::switchGate(bool on) {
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

void CueEngine::setEnabled(bool on) {
    if (enabled == on) return;
    switchGate(on);
    if (on) {
        appliedStateSlots.clear();
        applyCurrentDMXState("enabled", std::nullopt);
        appliedStateBoxes.clear();
        applyCurrentGPIOState("enabled", std::nullopt);
    }
}

void CueEngine::enableCmd() { setEnabled(true); }

void CueEngine::disableCmd() {
    if (enabled) switchGate(false);
}

void CueEngine::toggleEnable() { setEnabled(!enabled); }

std::optional<bool> CueEngine::remoteHit(const RemoteEvent& event) const {
    const auto& s = doc.settings;
    if (s.remoteEnableMIDI && s.remoteEnableMIDI->matches(event)) return true;
    if (s.remoteDisableMIDI && s.remoteDisableMIDI->matches(event)) return false;
    return std::nullopt;
}

std::string CueEngine::remoteSwitchText(bool enable) {
    return std::string("\u25B6 remote ") + (enable ? "enable" : "disable");
}
