/*
 * Copies the settings a running action list needs into one value and answers name lookups from
 * that copy. of() fills it from the show and the machine, and the lookups then read nothing else,
 * so later edits cannot reach them. A name that cannot be resolved comes back as a fault text, an
 * empty optional, null or false, which the caller has to check before sending.
 */
#include "engine/RunSnapshot.h"

#include "model/DeviceKinds.h"
#include "model/MSCAddress.h"
#include "model/MachineConfig.h"
#include "model/Settings.h"

#include <algorithm>

namespace {

// A device ID outside 0–127 is held to 127 when read, and 127 is All-Call:
// sending with it would reach every device on the line. Such a step is
// refused instead; the file keeps what it holds.
std::optional<std::string> mscDeviceIDFault(const std::optional<std::int64_t>& stored) {
    // No stored ID is no fault. A stored 200 is one, even though the effective ID read from it
    // looks usable.
    if (!stored || (*stored >= 0 && *stored <= MSCAddress::maxID)) return std::nullopt;
    return "not sent — MSC device ID " + std::to_string(*stored) + " is outside 0–127";
}

} // namespace

RunSnapshot RunSnapshot::of(const Settings& settings, const MachineConfig& machine, bool setsDMX) {
    RunSnapshot s;
    s.oscDestinations = settings.oscDestinations;
    s.pins = machine.slotInterfaces;
    s.rules = machine.effectiveRules();
    s.mscDeviceID = settings.effMSCOutDeviceID();
    s.mscDeviceIDAsStored = settings.mscOutDeviceID;
    s.mscFormat = settings.effMSCOutFormat();
    s.midiAliases = settings.midiAliases;
    s.midiBindings = machine.midiBindings;
    // Without this flag dmxAliases stays empty, and dmxAlias() then answers null for each name.
    if (setsDMX) s.dmxAliases = settings.dmxAliases;
    for (const DeviceKind kind : allDeviceKinds)
        forEachDeviceDef(settings, kind, [&s](const auto& def) {
            if (isSuspended(def)) s.suspended.insert(def.name);
        });
    return s;
}

MIDIResolution RunSnapshot::midiResolve(const std::optional<std::string>& alias) const {
    MIDIResolution r;
    r.mscDev = mscDeviceID;
    r.mscFmt = mscFormat;
    r.mscFault = mscDeviceIDFault(mscDeviceIDAsStored);
    // No alias means the show's own MSC address and an absent out, with no fault.
    if (!alias || alias->empty()) return r;

    const auto found = std::find_if(midiAliases.begin(), midiAliases.end(),
                                    [&](const MIDIAlias& a) { return a.name == *alias; });
    if (found == midiAliases.end()) {
        r.fault = "no MIDI alias named '" + *alias + "' in this show";
        return r;
    }
    const auto wired = midiBindings.find(*alias);
    // An alias missing from the bindings gets a default binding, so it fails the port check below
    // like one wired to an empty port.
    const MIDIBinding binding = wired != midiBindings.end() ? wired->second : MIDIBinding{};
    if (!binding.outPort || binding.outPort->empty()) {
        r.fault = "alias '" + *alias + "' is not wired to a MIDI output on this machine (Settings → aliases)";
        return r;
    }
    if (!binding.tx) {
        r.fault = "alias '" + *alias + "' has TX off (Settings → aliases)";
        return r;
    }
    r.out = binding.outPort;
    r.pcOff = found->effProgramOffset();
    r.mscDev = found->effMSCTxDeviceID(mscDeviceID);
    // An ID of the alias's own replaces the show's verdict in both directions: with 200 stored for
    // the show and 5 for the alias, the fault set above is cleared. An alias without one keeps the
    // show's fault.
    if (found->mscTxDeviceID) r.mscFault = mscDeviceIDFault(found->mscTxDeviceID);
    r.mscFmt = found->effMSCTxFormat(mscFormat);
    return r;
}

bool RunSnapshot::txPermitted(const std::string& iface, bool (IfaceRule::*test)() const) const {
    const IfaceRule* rule = IfaceRule::find(rules, iface);
    // An interface without a rule is refused.
    return rule && rule->effEnabled() && (rule->*test)();
}

std::optional<std::string> RunSnapshot::pin(const std::string& name) const {
    auto it = pins.find(name);
    if (it == pins.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

const OSCDestination* RunSnapshot::destination(const std::string& name) const {
    // The first of several equal names wins, and the pointer lives only as long as this snapshot's
    // vector.
    for (const auto& d : oscDestinations)
        if (d.name == name) return &d;
    return nullptr;
}

const DMXAlias* RunSnapshot::dmxAlias(const std::string& name) const {
    for (const auto& a : dmxAliases)
        if (a.name == name) return &a;
    return nullptr;
}
