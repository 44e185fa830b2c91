// The status pass's words, lines and summary, from copies of the clients'
// snapshots and the document: nothing here changes a client or the show.
#include "orchestration/DeviceStatus.h"

#include "dmx/DMXReceiver.h"
#include "model/DMXAlias.h"
#include "model/MachineConfig.h"
#include "model/OSCDestination.h"
#include "platform/Text.h"
#include "orchestration/DeviceKindClients.h"
#include "services/AppServices.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace DeviceStatus {

namespace {

// How long a DMX frame keeps its universe "receiving".
const auto deviceStatusFrameFresh = std::chrono::duration_cast<platform::MonoClock::duration>(std::chrono::seconds(3));

// No frame at all counts as not fresh. The comparison is strict: with now at 10.0 s, a frame from
// 7.1 s is fresh and one from 7.0 s is not.
bool deviceStatusFresh(const std::optional<DMXReceiver::Frame>& frame, platform::MonoTime now) {
    // Compared as a time, not a difference: a frame never heard holds the
    // distant past, which no subtraction from it survives.
    return frame && frame->lastFrame > now - deviceStatusFrameFresh;
}

}  // namespace

std::string oneLine(const std::string& text) { return platform::text::escapeControls(text); }

// Entries are grouped by wire name and universe and appended as they come, so each list keeps the
// receiver's order. That order decides which interface dmxLine names when several carry the
// universe.
DMXHeard::DMXHeard(const DMXReceiver& rx) {
    for (auto& seen : rx.observedUniverses()) ifaces_[{seen.net, seen.universe}].push_back(std::move(seen.iface));
}

// The answer is a reference, so a miss needs an empty list that outlives the call, hence the
// static one. A hit points into this object and must not be kept longer than it.
const std::vector<std::string>& DMXHeard::on(const std::string& net, int universe) const {
    static const std::vector<std::string> nowhere;
    const auto it = ifaces_.find({net, universe});
    return it == ifaces_.end() ? nowhere : it->second;
}

// Lists the heard universes for this one alias. A loop over many aliases should build one DMXHeard
// and call the other overload, as lines() does.
Line dmxLine(const DMXAlias& alias, const std::string& pin, const DMXReceiver& rx, platform::MonoTime now) {
    return dmxLine(alias, pin, rx, now, DMXHeard(rx));
}

Line dmxLine(const DMXAlias& alias, const std::string& pin, const DMXReceiver& rx, platform::MonoTime now,
             const DMXHeard& heard) {
    const std::string universeText = std::to_string(alias.universe);
    const std::string name = oneLine(alias.name);
    // A universe no receiver can hold is never heard.
    const bool fits =
        alias.universe >= std::numeric_limits<int>::min() && alias.universe <= std::numeric_limits<int>::max();
    // The 0 only fills the variable when the number does not fit an int: both lookups below test
    // fits first, so universe 0 is never asked in its place. The text still shows the number as
    // the alias has it.
    const int universe = fits ? static_cast<int>(alias.universe) : 0;
    const std::string net = alias.wire();
    // A pin settles the answer either way. A fresh frame of the same universe on another interface
    // does not make a pinned alias count as receiving.
    if (!pin.empty()) {
        if (fits && deviceStatusFresh(rx.frame(net, universe, pin), now))
            return {name + ": receiving u" + universeText + " on " + oneLine(pin), true};
        return {name + ": u" + universeText + " not arriving via " + oneLine(pin), false};
    }
    // The first interface with a fresh frame wins, not simply the first heard. If A last had a
    // frame 5 s ago and B 1 s ago, the line names B.
    if (fits)
        for (const auto& iface : heard.on(net, universe))
            if (deviceStatusFresh(rx.frame(net, universe, iface), now))
                return {name + ": receiving u" + universeText + " on " + oneLine(iface), true};
    return {name + ": u" + universeText + " not arriving", false};
}

Line midiLine(const std::string& alias, const MachineConfig& machine) {
    const auto binding = machine.midiBindings.find(alias);
    // A port that is present but empty counts as not given, so a binding whose ports are both
    // empty reads the same as no binding at all.
    const auto given = [](const std::optional<std::string>& port) { return port && !port->empty(); };
    if (binding != machine.midiBindings.end() && (given(binding->second.inPort) || given(binding->second.outPort)))
        return {oneLine(alias) + ": wired", true};
    return {oneLine(alias) + ": not wired on this machine", false};
}

Line oscLine(const OSCDestination& destination) {
    // Here ok means only that a host is filled in. Nothing is sent or asked, so the line says
    // nothing about whether the host answers.
    if (destination.host.empty()) return {oneLine(destination.name) + ": no host", false};
    return {oneLine(destination.name) + ": \u2192 " + oneLine(destination.host), true};
}

std::vector<Line> lines(const AppServices& app, const DMXReceiver& rx, platform::MonoTime now) {
    std::vector<Line> out;
    const Settings& s = app.doc.settings;

    const auto hubLine = [&](const std::string& name) {
        // Looked up with find because app is const. A name without a client, or with a null one,
        // adds no line, so the result can be shorter than the show's list.
        const auto it = app.videohubs.find(name);
        if (it == app.videohubs.end() || !it->second) return;
        const auto [words, ok] = hubText(it->second->snapshot());
        out.push_back({oneLine(name) + ": " + words, ok});
    };
    // listsVideohubs() has to be asked before s.videohubs is dereferenced, since that list can be
    // absent. Without a list, the single hub is looked up under its fixed legacy name.
    if (s.listsVideohubs())
        for (const auto& hub : *s.videohubs) hubLine(hub.name);
    else hubLine(std::string(Settings::legacyVideohubName));

    // Every other kind by name, in the apply order; the hubs came first
    // above, and a camera says its state in its own cells and rows.
    for (const DeviceKind kind : applyOrder) {
        const auto stateText = kindEntry(deviceKindClients, kind).stateText;
        // Hubs are skipped so they are not listed a second time, and a kind whose entry has no
        // stateText function must be skipped before the call below.
        if (kind == DeviceKind::videohub || !stateText) continue;
        forEachClient(app, kind, [&out, stateText](const std::string& name, const DeviceClient& client) {
            const auto [words, ok] = stateText(client);
            out.push_back({oneLine(name) + ": " + words, ok});
        });
    }

    const auto byName = [](const auto& a, const auto& b) { return a.name < b.name; };
    // Pointers are sorted so the show's own order stays untouched and no alias is copied. They
    // stay valid because the settings are not changed during the call. The stable sort keeps
    // aliases of equal name in the show's order.
    std::vector<const DMXAlias*> dmx;
    for (const auto& a : s.dmxAliases) dmx.push_back(&a);
    std::stable_sort(dmx.begin(), dmx.end(), [&](const DMXAlias* a, const DMXAlias* b) { return byName(*a, *b); });
    // Built once before the loop and shared by every alias, together with the single now passed
    // in.
    const DMXHeard heard(rx);
    for (const DMXAlias* a : dmx) {
        // The pin is found by the alias's name. An alias without an entry gets an empty pin, which
        // dmxLine takes as free to use whichever interface is fresh.
        const auto pin = app.machine.slotInterfaces.find(a->name);
        out.push_back(
            dmxLine(*a, pin == app.machine.slotInterfaces.end() ? std::string() : pin->second, rx, now, heard));
    }

    std::vector<const MIDIAlias*> midi;
    for (const auto& a : s.midiAliases) midi.push_back(&a);
    std::stable_sort(midi.begin(), midi.end(), [&](const MIDIAlias* a, const MIDIAlias* b) { return byName(*a, *b); });
    for (const MIDIAlias* a : midi) out.push_back(midiLine(a->name, app.machine));

    for (const auto& d : s.oscDestinations) out.push_back(oscLine(d));
    return out;
}

// The tooltip gets every line, the text only the count and the lines that are not ok. From "A:
// wired" (ok) and "B: no host" (not ok) the text becomes "· 2 device(s) declared · B: no host",
// and the tooltip holds both on separate rows.
Summary summary(const std::vector<Line>& lines) {
    if (lines.empty()) return {noDevicesText, {}};
    Summary out;
    out.text = "\u00b7 " + std::to_string(lines.size()) + " device(s) declared";
    std::string failing;
    for (const auto& line : lines) {
        if (!out.tooltip.empty()) out.tooltip += "\n";
        out.tooltip += line.text;
        if (line.ok) continue;
        // The first failing line goes in without a separator, because the final step puts one
        // before the whole group.
        failing += failing.empty() ? line.text : "  \u00b7 " + line.text;
    }
    out.text += failing.empty() ? " \u00b7 all reporting" : " \u00b7 " + failing;
    return out;
}

}  // namespace DeviceStatus
