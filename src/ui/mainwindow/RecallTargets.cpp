// What a cue's devices are doing now, as lamp targets: one per route, deck,
// relay and HELO step, and one for a GPIO input trigger. Read afresh from
// the clients' snapshots every time; nothing is remembered.
#include "ui/mainwindow/RecallPage.h"

#include "devices/show/HeloClient.h"
#include "devices/video/HyperDeckClient.h"
#include "devices/video/VideohubClient.h"
#include "model/GPIOCircuit.h"
#include "model/Overload.h"
#include "model/Suspendable.h"

#include <algorithm>
#include <cctype>
#include <type_traits>

namespace {

// Compares what a cue asks of its devices with what those devices report, and answers one lamp
// target for each step that can be read back. recallTargets visits the steps by type, finds the
// client, takes a snapshot and sets the asked state against it. Relay steps and the GPIO input
// trigger share gpioTarget, and hand it a reading that picks their channel. A target is filled by
// position, with three flags between device and word, so their order must be kept: device found,
// state readable, state as asked.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// The flag of a 1-based channel, none when unread or out of range.
std::optional<bool> channel(const std::optional<std::vector<bool>>& flags, std::int64_t number) {
    // The range is tested on the signed number before the cast, since 0 minus 1 would turn into a
    // huge index. With eight flags, channel 8 reads index 7, and channels 0 and 9 give none.
    if (!flags || number < 1 || number > static_cast<std::int64_t>(flags->size())) return std::nullopt;
    return (*flags)[static_cast<std::size_t>(number - 1)];
}

// The first flag is false only in targets made here, which sets a device that is not there apart
// from one that is there but not answering. The word then names what is missing.
RecallLamp::Target missing(const std::string& device, const std::string& word) {
    return {device, false, false, false, word, false};
}

// The steps whose effect no device reads back: they give no lamp target. A
// step of a new kind is refused here until it is listed, or read back
// above.
template <class Step>
constexpr bool readsNothingBack =
    std::is_same_v<Step, action::OscSend> || std::is_same_v<Step, action::MscGo> ||
    std::is_same_v<Step, action::MscGoList> || std::is_same_v<Step, action::MscCommand> ||
    std::is_same_v<Step, action::MscFire> || std::is_same_v<Step, action::MidiNoteOut> ||
    std::is_same_v<Step, action::MidiNoteOn> || std::is_same_v<Step, action::MidiNoteOff> ||
    std::is_same_v<Step, action::MidiCCOut> || std::is_same_v<Step, action::MidiPCOut> ||
    std::is_same_v<Step, action::MidiATOut> || std::is_same_v<Step, action::DmxSet> ||
    std::is_same_v<Step, action::Ptz> || std::is_same_v<Step, action::Wait> ||
    std::is_same_v<Step, action::LogMessage> || std::is_same_v<Step, action::GalaxyControl> ||
    std::is_same_v<Step, action::GalaxyRecall>;

}  // namespace

// Ends in one of four ways: no box of that name gives a missing target, a suspended box gives none
// at all, a box without a client gives a target that is found but not readable, and otherwise the
// snapshot decides.
std::optional<RecallLamp::Target> RecallPage::gpioTarget(const std::string& device, const GPIOReading& reading) const {
    const GPIOBoxDef* def = nullptr;
    if (doc.settings.gpioBoxes)
        for (const auto& box : *doc.settings.gpioBoxes)
            if (box.name == device) {
                // The first box with the name wins. The pointer leads into doc.settings, so it
                // must not be kept beyond this call.
                def = &box;
                break;
            }
    if (!def) return missing(device, "NO BOX");
    if (isSuspended(*def)) return std::nullopt;
    auto it = gpioBoxes.find(device);
    // The word stays empty because it comes from the reading, which needs a snapshot.
    if (it == gpioBoxes.end() || !it->second) return RecallLamp::Target{device, true, false, false, "", false};
    const auto snap = it->second->snapshot();
    const auto [asked, word] = reading(snap, *def);
    const bool connected = snap.state == ModbusClient::Snapshot::State::connected;
    // A value alone is not enough: a snapshot that still holds a relay state while the box is not
    // connected counts as not readable. An unread channel is neither readable nor as asked.
    return RecallLamp::Target{device, true, asked.has_value() && connected, asked.value_or(false), word, false};
}

// Targets follow the order of the steps, with the trigger's last, and repeats stay: two routes on
// one router give two targets. A cue of nothing but waits and OSC sends, without a GPIO input
// trigger, gives an empty list.
std::vector<RecallLamp::Target> RecallPage::recallTargets(const CueEntry& cue) const {
    std::vector<RecallLamp::Target> targets;
    for (const auto& action : cue.actions) {
        std::visit(
            Overload{
                [&](const action::VideohubRoute& a) {
                    const auto hubs = doc.settings.effVideohubs();
                    // This name only labels the target. A step that names no router takes the
                    // first one in the settings, or a plain "videohub" when there are none; the
                    // client itself comes from primaryHub below.
                    const std::string name =
                        a.device ? *a.device : (hubs.empty() ? std::string("videohub") : hubs.front().name);
                    // A step that names a router reads that router only:
                    // another hub's routes say nothing of a route sent
                    // to this one.
                    std::shared_ptr<VideohubClient> hub;
                    if (a.device) {
                        auto it = videohubs.find(*a.device);
                        if (it != videohubs.end()) hub = it->second;
                    } else {
                        hub = primaryHub();
                    }
                    if (!hub) {
                        targets.push_back(missing(name, "NO HUB"));
                        // Leaves this step's handler only; the loop goes on with the next step.
                        return;
                    }
                    const auto snap = hub->snapshot();
                    // Steps count from 1 and the routing table from 0: input 5 to output 3 is as
                    // asked when routing[2] is 4. An output missing from the table counts as not
                    // as asked.
                    auto route = snap.routing.find(a.output - 1);
                    const bool asAsked = route != snap.routing.end() && route->second == a.input - 1;
                    targets.push_back(
                        {name, true, snap.state == VideohubClient::State::connected, asAsked, "LIVE", false});
                },
                [&](const action::HyperDeck& a) {
                    const std::string c = lower(a.cmd);
                    auto it = hyperdecks.find(a.device);
                    if (it == hyperdecks.end() || !it->second) {
                        targets.push_back(missing(a.device, "NO DECK"));
                        return;
                    }
                    const auto snap = it->second->snapshot();
                    const std::string t = lower(snap.transport);
                    // Looks for the word anywhere in the transport text, so a longer state that
                    // contains it matches too.
                    const auto has = [&t](const char* w) { return t.find(w) != std::string::npos; };
                    // Stays false for a command other than the three below. Such a step still
                    // gives a target, with the command in capitals as its word. For stop, a deck
                    // in preview counts as stopped.
                    bool asAsked = false;
                    if (c == "record") asAsked = has("record");
                    else if (c == "play") asAsked = has("play");
                    else if (c == "stop") asAsked = has("stop") || has("preview");
                    targets.push_back({a.device, true, snap.state == HyperDeckClient::Snapshot::State::connected,
                                       asAsked, c == "record" ? "REC" : upper(c), c == "record"});
                },
                [&](const action::GpioRelay& a) {
                    // An off step is as asked while the relay rests; an on
                    // step, a pulse and a toggle light the lamp while the
                    // relay is energised (a pulse's lamp is lit for its
                    // length, a toggle's while it left the relay on).
                    if (a.cmd != "on" && a.cmd != "off" && a.cmd != "pulse" && a.cmd != "toggle") return;
                    const bool on = a.cmd != "off";
                    const auto relay = a.relay;
                    auto t =
                        gpioTarget(a.device, [on, relay](const ModbusClient::Snapshot& snap, const GPIOBoxDef& box) {
                            const auto state = channel(snap.relays, relay);
                            // Compares with the asked state rather than passing on the relay's
                            // own: an off step on a resting relay gives false == false, so it is
                            // as asked. An unread relay stays none, which gpioTarget keeps apart
                            // from a plain no.
                            return std::pair{state ? std::optional<bool>(*state == on) : std::nullopt,
                                             std::string(GPIOCircuit::word(on, box.relayIsNC(relay)))};
                        });
                    if (t) targets.push_back(*t);
                },
                [&](const action::Helo& a) {
                    const HeloDef* def = nullptr;
                    if (doc.settings.helos)
                        for (const auto& h : *doc.settings.helos)
                            if (h.name == a.device) {
                                def = &h;
                                break;
                            }
                    if (!def) {
                        targets.push_back(missing(a.device, "NO HELO"));
                        return;
                    }
                    const auto command = HELO::command(a.cmd);
                    // A suspended unit and a command that cannot be parsed both give no target,
                    // unlike an unknown unit, which shows as missing.
                    if (isSuspended(*def) || !command) return;
                    std::optional<HeloClient::Snapshot> snap;
                    if (auto it = helos.find(a.device); it != helos.end() && it->second) snap = it->second->snapshot();
                    // Without a client there is no snapshot, so this is false and a target that is
                    // not readable is still added below. Only a unit that answers but has not yet
                    // reported the engine is left out.
                    const bool answering = snap && snap->state == HeloClient::Snapshot::State::connected;
                    std::optional<HELO::EngineState> es;
                    if (snap) es = HELO::engine(*command) == HELO::Engine::record ? snap->record : snap->stream;
                    if (answering && !es) return;  // not read yet
                    // A start command is as asked while its engine runs, a stop command while it
                    // rests: with a stopped recorder, stop gives false == false and lights, record
                    // gives false == true and does not.
                    const bool asAsked = es && es->isRunning() == HELO::starts(*command);
                    const char* word = *command == HELO::Command::record   ? "REC"
                                       : *command == HELO::Command::stream ? "STREAM"
                                                                           : "STOP";
                    targets.push_back({a.device, true, answering, asAsked, word, *command == HELO::Command::record});
                },
                []<class Step>(const Step&) {
                    // Overload resolution prefers the handlers above for their own types, so only
                    // steps without one get here. The check runs while compiling: a kind that is
                    // not listed stops the build instead of quietly giving no target.
                    static_assert(readsNothingBack<Step>, "say whether the recall lamp reads this step back");
                },
            },
            static_cast<const Action::JsonCases&>(action));
    }
    if (const auto* in = std::get_if<trigger::GpioInput>(&cue.trigger)) {
        std::optional<std::string> device = in->device;
        // A trigger that names no box can mean only one when the settings hold exactly one. With
        // none, or with two and more, no box is assumed and the trigger adds no target.
        if (!device && doc.settings.gpioBoxes && doc.settings.gpioBoxes->size() == 1)
            device = doc.settings.gpioBoxes->front().name;
        if (device) {
            // A trigger that does not say which state it waits for is read as waiting for a closed
            // input.
            const bool closed = in->closed.value_or(true);
            const auto input = in->input;
            auto t = gpioTarget(*device, [closed, input](const ModbusClient::Snapshot& snap, const GPIOBoxDef&) {
                const auto state = channel(snap.inputs, input);
                // As with the relays, the input is compared with the state asked for: a trigger on
                // open is as asked while the flag is false, and its word is "OPEN".
                return std::pair{state ? std::optional<bool>(*state == closed) : std::nullopt,
                                 std::string(closed ? "CLOSED" : "OPEN")};
            });
            if (t) targets.push_back(*t);
        }
    }
    return targets;
}
