// The status pass's words, lines and summary, from copies of the clients'
// snapshots and the document: nothing here changes a client or the show.
#include "orchestration/DeviceStatus.h"

#include "devices/show/HELOState.h"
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

// A deck's field trimmed of blanks and tabs, when it tells anything: the
// deck writes "-" for a field it has no value for.
std::optional<std::string> deviceStatusKnown(const std::string& field) {
    const auto first = field.find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    const auto last = field.find_last_not_of(" \t");
    std::string trimmed = field.substr(first, last - first + 1);
    if (trimmed == "-") return std::nullopt;
    return trimmed;
}

// How long a DMX frame keeps its universe "receiving".
const auto deviceStatusFrameFresh = std::chrono::duration_cast<platform::MonoClock::duration>(std::chrono::seconds(3));

bool deviceStatusFresh(const std::optional<DMXReceiver::Frame>& frame, platform::MonoTime now) {
    // Compared as a time, not a difference: a frame never heard holds the
    // distant past, which no subtraction from it survives.
    return frame && frame->lastFrame > now - deviceStatusFrameFresh;
}

}  // namespace

std::string oneLine(const std::string& text) { return platform::text::escapeControls(text); }

StateText hubText(const VideohubClient::Snapshot& s) {
    if (s.state == VideohubClient::State::connected)
        return {oneLine(s.deviceName) + " (" + std::to_string(s.inputs) + "\u00d7" + std::to_string(s.outputs) + ")",
                true};
    return {VideohubClient::rawValue(s.state), false};
}

std::optional<DeckMedia::State> deckMedia(const HyperDeckClient::Snapshot& s) {
    if (s.state != HyperDeckClient::State::connected) return std::nullopt;
    return DeckMedia::state(s.slot, s.slotStatus, s.recordingTime, s.fault);
}

StateText deckText(const HyperDeckClient::Snapshot& s) {
    switch (s.state) {
        case HyperDeckClient::State::connecting:
            return {"connecting", false};
        case HyperDeckClient::State::failed:
            return {"failed", false};
        case HyperDeckClient::State::connected:
            break;
    }
    std::string text;
    if (auto transport = deviceStatusKnown(s.transport)) text = *transport;
    else if (auto model = deviceStatusKnown(s.model)) text = *model;
    else text = "connected";
    if (auto timecode = deviceStatusKnown(s.timecode)) text += " \u00b7 " + *timecode;
    bool ok = true;
    if (const auto media = deckMedia(s)) {
        text += " \u00b7 " + media->text;
        ok = media->level != DeckMedia::Level::warning && media->level != DeckMedia::Level::fault;
    }
    return {oneLine(text), ok};
}

Colour deckColour(const HyperDeckClient::Snapshot& s) {
    if (s.state != HyperDeckClient::State::connected) return Colour::alarm;
    const auto media = deckMedia(s);
    if (!media) return Colour::ok;
    switch (media->level) {
        case DeckMedia::Level::plain:
            return Colour::ok;
        case DeckMedia::Level::info:
            return Colour::ink;
        case DeckMedia::Level::warning:
            return Colour::warn;
        case DeckMedia::Level::fault:
            return Colour::alarm;
    }
    return Colour::alarm;
}

StateText galaxyText(GalaxyClient::State state) {
    switch (state) {
        case GalaxyClient::State::connected:
            return {"connected", true};
        case GalaxyClient::State::failed:
            return {"failed", false};
        case GalaxyClient::State::connecting:
            break;
    }
    return {"connecting", false};
}

StateText ptzText(const PTZClient::Snapshot& s) {
    switch (s.state) {
        case PTZClient::State::standby:
            return {"standby \u2014 the camera is asleep", false};
        case PTZClient::State::connected:
            if (s.pan && s.tilt)
                return {"pan " + std::to_string(*s.pan) + " \u00b7 tilt " + std::to_string(*s.tilt), true};
            return {"connected", true};
        case PTZClient::State::connecting:
            return {s.lastRefusal ? oneLine(*s.lastRefusal) : "connecting", false};
        case PTZClient::State::failed:
            break;
    }
    return {s.lastRefusal ? oneLine(*s.lastRefusal) : "failed", false};
}

StateText heloText(const HeloClient::Snapshot& s) {
    using State = HeloClient::Snapshot::State;
    switch (s.state) {
        case State::connected: {
            const std::string engines = HELO::stateText(s.record, s.stream);
            return {engines.empty() ? "connected" : oneLine(engines), s.faults.empty()};
        }
        case State::connecting:
            return {s.detail ? oneLine(*s.detail) : "connecting", false};
        case State::failed:
            break;
    }
    return {s.detail ? oneLine(*s.detail) : "not connected", false};
}

Colour heloColour(const HeloClient::Snapshot& s) {
    if (s.state != HeloClient::Snapshot::State::connected || !s.faults.empty()) return Colour::alarm;
    const bool failing = (s.record && s.record->isFailing()) || (s.stream && s.stream->isFailing());
    return failing ? Colour::ink : Colour::ok;
}

StateText eosText(const EosClient::Snapshot& s) {
    switch (s.state) {
        case EosClient::State::connecting:
            return {"waiting for the console to answer", false};
        case EosClient::State::connected:
            if (s.activeCue && !s.activeCue->empty()) return {"active cue " + oneLine(*s.activeCue), true};
            if (s.version) return {"connected \u00b7 Eos " + oneLine(*s.version), true};
            return {"connected", true};
        case EosClient::State::failed:
            break;
    }
    return {"not connected", false};
}

StateText gpioText(const ModbusClient::Snapshot& s) {
    using State = ModbusClient::Snapshot::State;
    const auto count = [](const std::optional<std::vector<bool>>& bits) {
        return bits ? std::count(bits->begin(), bits->end(), true) : 0;
    };
    switch (s.state) {
        case State::connected:
            return {"connected \u00b7 " + std::to_string(count(s.inputs)) + " in closed \u00b7 " +
                        std::to_string(count(s.relays)) + " relay(s) on",
                    true};
        case State::connecting:
            return {s.lastRefusal ? oneLine(*s.lastRefusal) : "connecting", false};
        case State::failed:
            break;
    }
    return {s.lastRefusal ? oneLine(*s.lastRefusal) : "not connected", false};
}

DMXHeard::DMXHeard(const DMXReceiver& rx) {
    for (auto& seen : rx.observedUniverses()) ifaces_[{seen.net, seen.universe}].push_back(std::move(seen.iface));
}

const std::vector<std::string>& DMXHeard::on(const std::string& net, int universe) const {
    static const std::vector<std::string> nowhere;
    const auto it = ifaces_.find({net, universe});
    return it == ifaces_.end() ? nowhere : it->second;
}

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
    const int universe = fits ? static_cast<int>(alias.universe) : 0;
    const std::string net = alias.wire();
    if (!pin.empty()) {
        if (fits && deviceStatusFresh(rx.frame(net, universe, pin), now))
            return {name + ": receiving u" + universeText + " on " + oneLine(pin), true};
        return {name + ": u" + universeText + " not arriving via " + oneLine(pin), false};
    }
    if (fits)
        for (const auto& iface : heard.on(net, universe))
            if (deviceStatusFresh(rx.frame(net, universe, iface), now))
                return {name + ": receiving u" + universeText + " on " + oneLine(iface), true};
    return {name + ": u" + universeText + " not arriving", false};
}

Line midiLine(const std::string& alias, const MachineConfig& machine) {
    const auto binding = machine.midiBindings.find(alias);
    const auto given = [](const std::optional<std::string>& port) { return port && !port->empty(); };
    if (binding != machine.midiBindings.end() && (given(binding->second.inPort) || given(binding->second.outPort)))
        return {oneLine(alias) + ": wired", true};
    return {oneLine(alias) + ": not wired on this machine", false};
}

Line oscLine(const OSCDestination& destination) {
    if (destination.host.empty()) return {oneLine(destination.name) + ": no host", false};
    return {oneLine(destination.name) + ": \u2192 " + oneLine(destination.host), true};
}

std::vector<Line> lines(const AppServices& app, const DMXReceiver& rx, platform::MonoTime now) {
    std::vector<Line> out;
    const Settings& s = app.doc.settings;

    const auto hubLine = [&](const std::string& name) {
        const auto it = app.videohubs.find(name);
        if (it == app.videohubs.end() || !it->second) return;
        const auto [words, ok] = hubText(it->second->snapshot());
        out.push_back({oneLine(name) + ": " + words, ok});
    };
    if (s.listsVideohubs())
        for (const auto& hub : *s.videohubs) hubLine(hub.name);
    else hubLine(std::string(Settings::legacyVideohubName));

    // Every other kind by name, in the apply order; the hubs came first
    // above, and a camera says its state in its own cells and rows.
    for (const DeviceKind kind : applyOrder) {
        const auto stateText = kindEntry(deviceKindClients, kind).stateText;
        if (kind == DeviceKind::videohub || !stateText) continue;
        forEachClient(app, kind, [&out, stateText](const std::string& name, const DeviceClient& client) {
            const auto [words, ok] = stateText(client);
            out.push_back({oneLine(name) + ": " + words, ok});
        });
    }

    const auto byName = [](const auto& a, const auto& b) { return a.name < b.name; };
    std::vector<const DMXAlias*> dmx;
    for (const auto& a : s.dmxAliases) dmx.push_back(&a);
    std::stable_sort(dmx.begin(), dmx.end(), [&](const DMXAlias* a, const DMXAlias* b) { return byName(*a, *b); });
    const DMXHeard heard(rx);
    for (const DMXAlias* a : dmx) {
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

Summary summary(const std::vector<Line>& lines) {
    if (lines.empty()) return {noDevicesText, {}};
    Summary out;
    out.text = "\u00b7 " + std::to_string(lines.size()) + " device(s) declared";
    std::string failing;
    for (const auto& line : lines) {
        if (!out.tooltip.empty()) out.tooltip += "\n";
        out.tooltip += line.text;
        if (line.ok) continue;
        failing += failing.empty() ? line.text : "  \u00b7 " + line.text;
    }
    out.text += failing.empty() ? " \u00b7 all reporting" : " \u00b7 " + failing;
    return out;
}

}  // namespace DeviceStatus
