// The inbound handlers of DMX levels, Videohub route changes, Eos cue events
// and GPIO inputs: each builds the event, matches it, writes one monitor row
// with what the operator could make a cue from, tells the health beacon and
// runs the matches. Main thread; the sources hop here first.
#include "engine/InboundHandlers.h"
#include "devices/show/EosCue.h"
#include "model/DMXLevel.h"
#include "model/DMXNet.h"
#include "model/GPIOBoxDef.h"
#include "net/DeviceText.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

// A level change's place and level, and its row's message: the alias's name
// first when the universe has one.
std::string dmxHandlerWhere(std::int64_t universe, std::int64_t channel, std::int64_t value) {
    return "u" + std::to_string(universe) + " ch" + std::to_string(channel) + " = " + DMXLevel::text(value);
}

std::string dmxHandlerMessage(const std::string& slot, std::int64_t universe, std::int64_t channel,
                              std::int64_t value) {
    return (slot.empty() ? std::string() : slot + " \u00B7 ") + dmxHandlerWhere(universe, channel, value);
}

// A channel's key in the row throttle, the sieve's, made in one buffer kept
// from change to change. Main thread only; valid until the next call.
const std::string& dmxRowKey(const std::string& net, std::int64_t universe, std::int64_t channel,
                             const std::string& iface) {
    static std::string key;
    DMXChangeSieve::rowKey(key, net, universe, channel, iface);
    return key;
}

}  // namespace

std::optional<DMXAlias> InboundHandlers::dmxSlot(const std::string& net, std::int64_t universe,
                                                 const std::string& iface) const {
    const DMXSlotIndex slots(doc.settings.dmxAliases, machine.slotInterfaces);
    if (const DMXAlias* alias = slots.find(net, universe, iface)) return *alias;
    return std::nullopt;
}

std::string InboundHandlers::cameraTrack(const std::optional<std::string>& slot, std::int64_t channel,
                                         std::int64_t value) {
    if (!enabled || !slot || !doc.settings.cameraLinks) return {};
    const int level = static_cast<int>(std::clamp<std::int64_t>(value, 0, 255));
    std::string written;
    // One pass in show order, cheapest tests first: this runs for every
    // level change of a fade. Several links may share a channel.
    for (const auto& link : *doc.settings.cameraLinks) {
        if (link.channel != channel || link.slot != *slot || !link.effEnabled()) continue;
        // Taken by hand: the desk's level is ignored.
        if (manualOverrides.contains(link.id)) continue;
        if (auto text = writeLink(link, level)) {
            if (!written.empty()) written += "   ";
            written += *text;
        }
    }
    return written;
}

void InboundHandlers::handleDMXBaseline(const std::string& net, std::int64_t universe, std::int64_t channel,
                                        std::int64_t value, const std::string& iface,
                                        const DMXReceiver::Levels* firstFrame) {
    std::vector<DMXFirstFrame> due;
    handleDMXBaselineGate(net, universe, channel, value);
    if (const DMXAlias* alias = DMXSlotIndex(doc.settings.dmxAliases, machine.slotInterfaces).find(net, universe, iface))
        primeFirstFrame(*alias, channel, value, firstFrame, due);
    if (!due.empty()) applyFirstFramesState(due);
}

void InboundHandlers::handleDMXBaselineGate(const std::string& net, std::int64_t universe, std::int64_t channel,
                                            std::int64_t value) {
    const auto& gate = doc.settings.remoteDMX;
    if (gate && gate->wire() == DMXNet::word(net) && gate->universe == universe && gate->channel == channel &&
        !remoteDMXLast) {
        // The first level seen only tells which side the desk is on; the gate
        // itself moves on a change of side.
        remoteDMXLast = value > 127;
        addRow("\u2014", "system",
               "remote DMX gate seen at " + std::to_string(value) + " (" + (value > 127 ? "enable" : "disable") +
                   " side) \u2014 acting on CHANGES only");
    }
}

void InboundHandlers::handleDMXBaseline(const std::string& net, std::int64_t universe, std::int64_t channel,
                                        std::int64_t value, const std::string& iface, const DMXSlotIndex& slots,
                                        const DMXReceiver::Levels* firstFrame, std::vector<DMXFirstFrame>& due) {
    handleDMXBaselineGate(net, universe, channel, value);
    if (const DMXAlias* alias = slots.find(net, universe, iface)) primeFirstFrame(*alias, channel, value, firstFrame, due);
}

void InboundHandlers::primeFirstFrame(const DMXAlias& alias, std::int64_t channel, std::int64_t value,
                                      const DMXReceiver::Levels* firstFrame, std::vector<DMXFirstFrame>& due) {
    router.prime(inevent::Dmx{alias.name, channel, value});
    if (appliedStateSlots.count(alias.name)) return;
    const auto noted = [&](const DMXFirstFrame& f) { return f.slot == alias.name; };
    if (std::none_of(due.begin(), due.end(), noted)) due.push_back({alias.name, firstFrame});
}

void InboundHandlers::applyFirstFrameState(const std::string& slot, const DMXReceiver::Levels*) {
    applyCurrentDMXState("first frame of " + slot, slot);
}

void InboundHandlers::applyFirstFramesState(const std::vector<DMXFirstFrame>& frames) {
    for (const auto& f : frames)
        if (!appliedStateSlots.count(f.slot)) applyFirstFrameState(f.slot, f.levels);
}

void InboundHandlers::handleDMXReceiverEvent(const std::string& kind, const std::string& text,
                                             const std::string& fold) {
    const char* const proto = kind == "fault" ? "FAULT" : "system";
    if (fold.empty()) {
        addRow("dmx", proto, text);
        return;
    }
    const std::string row = LogThrottle::row("dmx", proto, text);
    const auto decision = fold.starts_with(DMXReceiver::stateFold)
                              ? logThrottle.decideState(fold, platform::monoNow(), false, row)
                              : logThrottle.decide(fold, platform::monoNow(), false, row);
    if (decision.show) addRow("dmx", proto, text + LogThrottle::note(decision.stands));
}

void InboundHandlers::handleDMX(const std::string& net, std::int64_t universe, std::int64_t channel, std::int64_t value,
                                const std::string& iface) {
    handleDMX(net, universe, channel, value, iface, DMXSlotIndex(doc.settings.dmxAliases, machine.slotInterfaces),
              platform::monoNow(), std::nullopt);
}

std::string InboundHandlers::dmxRowText(const std::string& net, std::int64_t universe, std::int64_t channel,
                                        std::int64_t value, const std::string& slot) {
    return LogThrottle::row(std::string(DMXNet::protocolName(net)), DMXNet::isSACN(net) ? "SACN" : "ART",
                            dmxHandlerMessage(slot, universe, channel, value));
}

void InboundHandlers::handleDMX(const std::string& net, std::int64_t universe, std::int64_t channel, std::int64_t value,
                                const std::string& iface, const DMXSlotIndex& slots, platform::MonoTime at,
                                std::optional<LogThrottle::Decision> row, std::optional<DMXLastShown>* lastShown) {
    const bool sacn = DMXNet::isSACN(net);
    const char* const proto = sacn ? "SACN" : "ART";
    // The row's texts are made once it is known that a row is written or
    // held: most changes of a long fade are neither.
    const auto source = [&] { return std::string(DMXNet::protocolName(net)); };
    const auto where = [&] { return dmxHandlerWhere(universe, channel, value); };

    // The gate channel belongs to the gate alone and fires no cue.
    const std::string& key = dmxRowKey(net, universe, channel, iface);
    const auto& gate = doc.settings.remoteDMX;
    if (gate && gate->wire() == DMXNet::word(net) && gate->universe == universe && gate->channel == channel) {
        if (!row) dmxSieve.release(key);
        const bool side = value > 127;
        if (remoteDMXLast && *remoteDMXLast == side) return;
        remoteDMXLast = side;
        addRow(source(), proto, where(), remoteSwitchText(side));
        setEnabled(side);
        return;
    }

    const DMXAlias* const slot = slots.find(net, universe, iface);
    std::vector<FireResult> results;
    std::string triggered;
    if (slot) std::tie(results, triggered) = matchesFor(inevent::Dmx{slot->name, channel, value});
    const std::string camera =
        cameraTrack(slot ? std::optional<std::string>(slot->name) : std::nullopt, channel, value);
    const auto message = [&] { return dmxHandlerMessage(slot ? slot->name : std::string(), universe, channel, value); };

    // The sieve took the row's decision on the receive queue when it could;
    // else it is taken here, now that it is known whether the change fired.
    // A held row is made only if it is the one shown folded: the maker owns
    // copies of what it reads.
    const auto decision =
        row ? *row
            : dmxSieve.judge(key, at, !triggered.empty(),
                             [net, universe, channel, value, name = slot ? slot->name : std::string()] {
                                 return dmxRowText(net, universe, channel, value, name);
                             });
    if (!decision.show) {
        // The row may come later, folded; the cues fire now.
        runMatches(results);
        return;
    }
    const std::string shown = message();
    const std::string from = source();
    std::string column = triggered;
    if (!camera.empty()) column += (column.empty() ? "" : "   ") + camera;
    std::optional<Trigger> suggested;
    if (slot) suggested = Trigger(trigger::DmxLevel{slot->name, channel, value, std::nullopt});
    addRow(from, proto, shown + LogThrottle::note(decision.stands), column, suggested);
    DMXLastShown pane{from + " " + shown, from + " \u00B7 " + shown + (column.empty() ? "" : "   " + column)};
    // A change that fires is shown before its sends, so the beacon never
    // hears of a send before the message that caused it.
    if (lastShown && results.empty()) {
        *lastShown = std::move(pane);
    } else {
        if (lastShown) lastShown->reset();
        showLastMessage("DMX", pane.beacon, pane.label);
    }
    runMatches(results);
}

std::string InboundHandlers::deviceRowFamily(const std::string& kindWord, const std::string& name) {
    std::string family = kindWord + " ";
    for (const char c : name) {
        if (c == '/') family += "%2F";
        else if (c == '%') family += "%25";
        else family += c;
    }
    return family;
}

void InboundHandlers::addDeviceRow(const std::string& family, const std::string& kindOfRow, const std::string& source,
                                   const std::string& proto, const std::string& message, bool state, int lines) {
    const std::string key = family + "/" + kindOfRow;
    const std::string row = LogThrottle::row(source, proto, message);
    const auto now = platform::monoNow();
    const auto decision = state ? logThrottle.decideState(key, now, false, row, LogThrottle::window, lines)
                                : logThrottle.decide(key, now, false, row);
    if (decision.show) addRow(source, proto, message + LogThrottle::note(decision.stands));
}

void InboundHandlers::handleVideohubRoute(const std::string& device, std::int64_t output, std::int64_t input,
                                          bool external, std::optional<double> late) {
    // A late route of this program's own is no other client's change.
    if (late) external = false;
    const HubRouteRows::Change change{output, input, external, late};
    auto [results, triggered] = matchesFor(inevent::VhRoute{output, input, external, device});
    // A hub's routing is a table, and each output's route a state: a hub's
    // rows are bounded however fast it changes however many outputs, and
    // the routes not shown at once are written together by the collector,
    // each output's latest with the count of the changes it stands for.
    const auto decision = hubRouteRows.decide(device, change, platform::monoNow(), !results.empty());
    if (decision.show) {
        const std::string shown = HubRouteRows::lead(change) +
                                  HubRouteRows::words(change, vhOutText(device, output), vhInText(device, input));
        addRow(device, "VH", shown + LogThrottle::note(decision.stands), triggered,
               Trigger(trigger::VideohubRoute{output, input, external, device}));
        showLastMessage("VH", "VH " + shown,
                        "videohub \u00B7 " + shown + (triggered.empty() ? "" : "   " + triggered));
    }
    runMatches(results);
}

void InboundHandlers::handleEosCue(const EosCue::Event& event, const std::string& device,
                                   const std::vector<FireResult>& alsoFired) {
    std::string message = device.empty() ? std::string() : device + ": ";
    message += "cue " + std::to_string(event.list) + "/" + event.cue;
    if (event.part) message += " part " + std::to_string(*event.part);
    message += " " + std::string(EosCue::rawValue(event.action));
    // The label is the console's own text, as long as a peer makes it: the
    // row quotes its first characters, so no peer sets the log's bytes.
    if (event.label) message += " \u201C" + DeviceText::shown(*event.label) + "\u201D";

    auto results = matchesFor(inevent::Eos{event, device}).first;
    results.insert(results.end(), alsoFired.begin(), alsoFired.end());
    const std::string triggered = triggeredText(results);
    std::optional<Trigger> suggested;
    if (event.action == EosCue::Action::fire)
        suggested = Trigger(trigger::EosCue{event.list, EosCue::cueValue(event.cue), std::nullopt,
                                            device.empty() ? std::nullopt : std::optional<std::string>(device)});
    // The console's events come from the network: a repeat that fires
    // nothing is folded, so a flood of them costs a few rows a second.
    const std::string source = device.empty() ? "eos" : device;
    // A console's rows fold and are paced as its own; those of OSC peers
    // with the other OSC rows.
    std::string key = (device.empty() ? std::string("eos") : deviceRowFamily("eos", device)) + "/" +
                      std::to_string(event.list) + "/" + event.cue + "/" +
                      (event.part ? std::to_string(*event.part) : std::string()) + "/" +
                      std::string(EosCue::rawValue(event.action));
    const auto decision = logThrottle.decide(key, platform::monoNow(), !results.empty(),
                                             LogThrottle::row(source, "EOS", message));
    if (decision.show) {
        addRow(source, "EOS", message + LogThrottle::note(decision.stands), triggered, suggested);
        showLastMessage("", "EOS " + message, "");
    }
    runMatches(results);
}

void InboundHandlers::handleGPIOInput(const std::string& box, std::int64_t input, bool closed) {
    std::optional<std::string> inputName;
    if (doc.settings.gpioBoxes) {
        for (const auto& def : *doc.settings.gpioBoxes) {
            if (def.name != box) continue;
            inputName = def.inputName(input);
            break;
        }
    }
    const std::string message = "in " + GPIOBoxDef::label(input, inputName) + " " + (closed ? "closed" : "open");
    auto [results, triggered] = matchesFor(inevent::Gpio{input, closed, box});
    // Folded per input: the latest state of each is shown, with its count.
    const auto decision = logThrottle.decide(deviceRowFamily("gpio", box) + "/input/" + std::to_string(input),
                                             platform::monoNow(), !results.empty(),
                                             LogThrottle::row(box, "GPIO", message));
    if (decision.show) {
        addRow(box, "GPIO", message + LogThrottle::note(decision.stands), triggered,
               Trigger(trigger::GpioInput{input, closed ? std::nullopt : std::optional<bool>(false), box}));
        showLastMessage("", "GPIO " + box + " " + message, "");
    }
    runMatches(results);
}
