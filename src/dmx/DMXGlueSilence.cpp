// Silence of the DMX the show depends on: which aliases it depends on, the
// frame that stands for each, and the rows when one falls silent or comes
// back.
#include "dmx/DMXGlue.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

// A stored timeout the settings would keep; anything else counts as unset.
double sanitized(const std::optional<double>& stored, double least, double fallback) {
    // The finite check is there for infinity, which would pass the lower bound and give a timeout
    // that never ends; a value equal to `least` is kept.
    return stored && std::isfinite(*stored) && *stored >= least ? *stored : fallback;
}

double secondsSince(platform::MonoTime then, platform::MonoTime now) {
    return std::chrono::duration<double>(now - then).count();
}

}  // namespace

double DMXGlue::dmxLossTimeout() const {
    return sanitized(doc.settings.dmxLossSeconds, minDmxLossSeconds, Settings::defaultDmxLossSeconds);
}

double DMXGlue::dmxSilentTimeout() const {
    return sanitized(doc.settings.dmxSilentSeconds, minDmxSilentSeconds, Settings::defaultDmxSilentSeconds);
}

// The first alias of the name decides net and universe. A pinned slot is judged on its own
// interface alone, so levels arriving elsewhere do not count; an unpinned one takes the most
// recent frame among the known interfaces and the one without a name. Without an alias or a frame
// the result is empty.
std::optional<DMXReceiver::Frame> DMXGlue::frameForSlot(const std::string& slot) const {
    const auto& aliases = doc.settings.dmxAliases;
    const auto alias = std::find_if(aliases.begin(), aliases.end(), [&](const DMXAlias& a) { return a.name == slot; });
    if (alias == aliases.end()) return std::nullopt;
    // Checked before the narrowing below: with a 32-bit int, 4294967297 would become 1 and another
    // universe's frame would answer for this slot.
    if (alias->universe < std::numeric_limits<int>::min() || alias->universe > std::numeric_limits<int>::max())
        return std::nullopt;
    const int universe = static_cast<int>(alias->universe);
    const std::string net = alias->wire();
    const auto pin = machine.slotInterfaces.find(slot);
    if (pin != machine.slotInterfaces.end() && !pin->second.empty()) {
        auto f = dmxRx.frame(net, universe, pin->second);
        // The receiver may make a frame just to note a source or missed sequence numbers, so one
        // without a counted packet does not stand for the slot.
        return f && f->frames >= 1 ? f : std::nullopt;
    }
    std::optional<DMXReceiver::Frame> newest;
    auto consider = [&](const std::string& iface) {
        auto f = dmxRx.frame(net, universe, iface);
        if (f && f->frames >= 1 && (!newest || f->lastFrame > newest->lastFrame)) newest = std::move(f);
    };
    for (const auto& i : knownIfaces) consider(i.name);
    consider("");
    return newest;
}

// Names without an alias are left out: no frame can be found for them, so they would count as
// silent for good. The set yields ascending order without duplicates, so checkDMXSilence can
// compare its lists directly and see a difference only when membership changes.
std::vector<std::string> DMXGlue::dependedOnSlots() const {
    std::set<std::string> slots;
    for (const auto& e : doc.entries)
        if (const auto* t = std::get_if<trigger::DmxLevel>(&e.trigger); t && e.enabled) slots.insert(t->slot);
    for (const auto& l : doc.settings.cameraLinks.value_or(std::vector<CameraLink>{}))
        if (l.effEnabled() && l.valid()) slots.insert(l.slot);
    std::vector<std::string> known;
    for (const auto& s : slots) {
        const auto& aliases = doc.settings.dmxAliases;
        if (std::any_of(aliases.begin(), aliases.end(), [&](const DMXAlias& a) { return a.name == s; }))
            known.push_back(s);
    }
    return known;
}

bool DMXGlue::dmxSlotLive(const std::string& slot, platform::MonoTime now) const {
    const auto f = frameForSlot(slot);
    // No frame at all counts as silent; an age equal to the timeout is still live.
    return f && secondsSince(f->lastFrame, now) <= dmxSilentTimeout();
}

void DMXGlue::checkDMXSilence() {
    const auto now = platform::monoNow();
    std::vector<std::string> silent;
    for (const auto& slot : dependedOnSlots())
        if (!dmxSlotLive(slot, now)) silent.push_back(slot);
    const auto rows = faultRows(std::set<std::string>(silent.begin(), silent.end()), dmxSilenceLogged, settling());
    for (const auto& slot : rows.log) addRow("\u2014", "FAULT", "nothing arriving on " + slot);
    for (const auto& slot : rows.resolved) addRow("\u2014", "system", "resolved: " + slot + " is arriving");
    dmxSilenceLogged = rows.remember;
    // The banner shows silence at once; only the rows wait for the
    // settling time.
    if (silent != dmxSilentSlots) {
        dmxSilentSlots = std::move(silent);
        refreshBanner();
    }
}
