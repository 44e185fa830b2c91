// The action runner: the one way an action list is run, for a fired cue, a
// recall button or a test button. execute() takes, on the main thread, a
// copy of everything the steps resolve names against and hands the first
// step to the action queue (run at once when the queue is idle). Steps then run back to back up to the first
// wait, which schedules the rest by its deadline and frees the queue, so
// lists fired together interleave only at their waits. Before every step of
// a list that is neither by hand nor a test the master gate is read again,
// so disabling the show halts a running list. Every step hands one monitor
// row back to the main queue; the completion is called once, at the end.
#include "devices/show/GalaxyClient.h"
#include "devices/show/HeloClient.h"
#include "devices/show/ModbusClient.h"
#include "devices/video/DeckRecord.h"
#include "devices/video/HyperDeckClient.h"
#include "devices/video/PTZClient.h"
#include "devices/video/VideohubClient.h"
#include "engine/CueEngine.h"
#include "net/OSCEncode.h"
#include "engine/RunSnapshot.h"
#include "net/VirtualGate.h"
#include "model/DMXNet.h"
#include "model/DeviceKinds.h"
#include "model/GPIOPulse.h"
#include "model/HostText.h"
#include "model/Overload.h"
#include "net/HostResolver.h"
#include "net/NetIfaces.h"

#include <algorithm>
#include <chrono>
#include <variant>

namespace {

constexpr const char* kHalted = "halted \u2014 DISABLED mid-sequence";
constexpr const char* kArrow = " \u2192 ";
// The longest wait that is scheduled as written; a longer one (only a
// hand-edited file holds such) waits this long, so its deadline cannot
// overflow the clock.
constexpr std::int64_t kLongestWaitMs = 100LL * 365 * 24 * 3600 * 1000;

// What one step answered, and whether its row is a SEND or a FAULT.
struct StepResult {
    std::string text;
    bool accepted = false;
    // The step needs a host name whose first lookup is still running: it is
    // tried again shortly instead of being refused.
    bool awaitingName = false;
};

// The results that count as sent: "ok", "done", anything that begins with
// "sent", and a device that is suspended (the operator switched it off, so
// nothing going out is what was asked for).
bool countsAsSent(const std::string& r) {
    return r == "ok" || r == "done" || r.starts_with("sent") || r.ends_with("is suspended \u2014 nothing sent");
}

StepResult judged(std::string text) {
    const bool ok = countsAsSent(text);
    return {std::move(text), ok};
}

StepResult fault(std::string text) { return {std::move(text), false}; }

StepResult sentOr(const std::optional<std::string>& refusal) { return judged(refusal ? *refusal : "sent"); }

template <class Client>
std::shared_ptr<Client> clientNamed(const std::map<std::string, std::shared_ptr<Client>>& clients,
                                    const std::string& name) {
    auto it = clients.find(name);
    return it != clients.end() ? it->second : nullptr;
}

// A protocol line holds no line break or other control character: one in a
// command word of the show would end the line early and send the rest as a
// second command.
bool holdsControl(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

class ActionRun : public std::enable_shared_from_this<ActionRun> {
public:
    ActionRun(CueEngine& app, std::vector<Action> actions, std::string context, bool test, RunSnapshot snap,
              CueEngine::RunCompletion completion)
        : app_(app),
          alive_(app.lifetime()),
          queue_(app.actionQueue),
          resolver_(app.hostResolver),
          nameWait_(app.nameWait),
          actions_(std::move(actions)),
          context_(std::move(context)),
          test_(test),
          snap_(std::move(snap)),
          completion_(std::move(completion)) {}

    // Runs steps from index until the list ends, the gate halts it or a wait
    // schedules the rest. Action queue only.
    void step(std::size_t index);

private:
    void finish();
    void say(std::string line, bool sent, bool toBeacon);
    void waitThen(std::int64_t ms, std::size_t next);
    bool retryForName(std::size_t index);
    // The address to send to: a name's own, a literal as it is.
    std::variant<std::string, StepResult> resolve(const std::string& host);
    std::size_t routeBatch(std::size_t index);

    StepResult perform(const Action& action);
    StepResult sendOSC(const action::OscSend& a);
    StepResult setDMX(const action::DmxSet& a);
    StepResult route(const action::VideohubRoute& a);
    StepResult deck(const action::HyperDeck& a);
    template <class Send>
    StepResult sendMIDI(const std::optional<std::string>& device, bool msc, Send send);
    StepResult missing(const std::string& name, std::string unknownText) const;

    CueEngine& app_;
    std::weak_ptr<void> alive_;
    // Weak: a wait's scheduled step lives in the queue and holds this run.
    std::weak_ptr<platform::DispatchQueue> queue_;
    HostResolver* resolver_;
    const CueEngine::NameWait nameWait_;
    // When the step at awaitingIndex_ first found its host name still being
    // looked up.
    std::optional<std::size_t> awaitingIndex_;
    platform::MonoTime awaitingSince_{};
    const std::vector<Action> actions_;
    const std::string context_;
    const bool test_;
    const RunSnapshot snap_;
    CueEngine::RunCompletion completion_;
    std::vector<std::string> log_;
    bool finished_ = false;
};

void ActionRun::step(std::size_t index) {
    if (alive_.expired()) {
        finish();
        return;
    }
    while (index < actions_.size()) {
        const Action& action = actions_[index];
        // Quitting: nothing more leaves, and nothing is said of it.
        if (app_.quitBegun()) {
            finish();
            return;
        }
        if (!test_ && !app_.gateOpen()) {
            say(kHalted, false, false);
            finish();
            return;
        }
        if (const auto* w = std::get_if<action::Wait>(&action)) {
            say(action.summary() + " \u2192 waiting", true, false);
            waitThen(w->ms, index + 1);
            return;
        }
        if (std::holds_alternative<action::VideohubRoute>(action)) {
            const std::size_t after = routeBatch(index);
            if (after != index) {
                index = after;
                continue;
            }
        }
        const StepResult r = perform(action);
        if (r.awaitingName && retryForName(index)) return;
        say(action.summary() + kArrow + r.text, r.accepted, true);
        ++index;
    }
    finish();
}

void ActionRun::finish() {
    if (finished_) return;
    finished_ = true;
    if (!completion_) return;
    platform::DispatchQueue::main()->async([completion = std::move(completion_), log = log_] { completion(log); });
}

void ActionRun::say(std::string line, bool sent, bool toBeacon) {
    log_.push_back(line);
    if (toBeacon) app_.beacon.update(std::nullopt, std::nullopt, line);
    platform::DispatchQueue::main()->async(
        [app = &app_, alive = alive_, source = context_, proto = sent ? "SEND" : "FAULT", line = std::move(line)] {
            if (!alive.expired()) app->addRow(source, proto, line);
        });
}

void ActionRun::waitThen(std::int64_t ms, std::size_t next) {
    auto queue = queue_.lock();
    if (!queue) {
        finish();
        return;
    }
    const auto delay = std::chrono::milliseconds(std::clamp<std::int64_t>(ms, 0, kLongestWaitMs));
    queue->after(delay, [self = shared_from_this(), next] { self->step(next); });
}

// A step whose host name is still being looked up for the first time runs
// again shortly, on the action queue's own timeline: other lists go on
// meanwhile, and this one waits no longer than the connect deadline before
// the step is refused with the lookup's text. False: give up now.
bool ActionRun::retryForName(std::size_t index) {
    const auto now = platform::monoNow();
    if (awaitingIndex_ != index) {
        awaitingIndex_ = index;
        awaitingSince_ = now;
    }
    if (now - awaitingSince_ >= nameWait_.limit) return false;
    auto queue = queue_.lock();
    if (!queue) return false;
    queue->after(nameWait_.poll, [self = shared_from_this(), index] { self->step(index); });
    return true;
}

std::variant<std::string, StepResult> ActionRun::resolve(const std::string& host) {
    const auto found = resolver_->lookup(host);
    if (found.resolved()) return found.address;
    if (found.state == HostResolver::Answer::State::pending) return StepResult{found.reason, false, true};
    return fault(found.reason);
}

// Consecutive routes to one hub go out as one block: the hub takes them
// together, as one change.
std::size_t ActionRun::routeBatch(std::size_t index) {
    const std::string name = std::get<action::VideohubRoute>(actions_[index]).device.value_or("");
    std::vector<VideohubClient::Route> pairs;
    std::size_t end = index;
    for (; end < actions_.size(); ++end) {
        const auto* r = std::get_if<action::VideohubRoute>(&actions_[end]);
        if (!r || r->device.value_or("") != name) break;
        pairs.emplace_back(r->output, r->input);
    }
    if (pairs.size() < 2) return index;

    std::string result;
    if (auto hub = clientNamed(snap_.videohubs, name)) {
        const auto refusal = hub->route(pairs);
        result = refusal ? *refusal : "sent as one block (awaiting confirm)";
    } else {
        result = "unknown videohub '" + (name.empty() ? std::string("\u2014") : name) +
                 "' \u2014 check Settings \u2192 Aliases";
    }
    const bool sent = result.starts_with("sent");
    for (const auto& [output, input] : pairs)
        say("vh " + std::to_string(output) + " " + std::to_string(input) + kArrow + result, sent, true);
    return end;
}

StepResult ActionRun::missing(const std::string& name, std::string unknownText) const {
    if (snap_.suspended.count(name)) return judged("'" + name + "' is suspended \u2014 nothing sent");
    return fault(std::move(unknownText));
}

template <class Send>
StepResult ActionRun::sendMIDI(const std::optional<std::string>& device, bool msc, Send send) {
    const MIDIResolution r = snap_.midiResolve(device);
    if (r.fault) return fault(*r.fault);
    // Never all-call (127) by default: an MSC step needs a device ID set on
    // its alias or for the show.
    if (msc && !r.mscDev) return fault(CueEngine::noMSCDeviceID(device));
    if (msc && r.mscFault) return fault(*r.mscFault);
    const auto out = app_.midiOut;
    if (!out) return fault("not sent \u2014 the MIDI output is not set up");
    const MIDIOut::Result sent = send(*out, r);
    if (sent.ok()) return {"ok", true};
    if (sent.status == MIDIOut::Result::Status::noDestination)
        return fault(std::string(msc ? "MSC" : "MIDI") + " target for '" + device.value_or("?") + "' not found");
    return fault(sent.reason);
}

StepResult ActionRun::perform(const Action& action) {
    using R = const MIDIResolution&;
    return std::visit(
        Overload{
            [&](const action::OscSend& a) { return sendOSC(a); },
            [&](const action::MscGo& a) {
                return sendMIDI(a.device, true, [&](MIDIOut& m, R r) {
                    return m.sendMSCGo(a.cue, std::nullopt, *r.mscDev, r.mscFmt, r.out);
                });
            },
            [&](const action::MscGoList& a) {
                return sendMIDI(a.device, true, [&](MIDIOut& m, R r) {
                    return m.sendMSCGo(a.cue, a.list, *r.mscDev, r.mscFmt, r.out);
                });
            },
            [&](const action::MscCommand& a) {
                return sendMIDI(a.device, true,
                                [&](MIDIOut& m, R r) { return m.sendMSCCommand(a.cmd, *r.mscDev, r.mscFmt, r.out); });
            },
            [&](const action::MscFire& a) {
                return sendMIDI(a.device, true,
                                [&](MIDIOut& m, R r) { return m.sendMSCFire(a.macro, *r.mscDev, r.mscFmt, r.out); });
            },
            [&](const action::MidiNoteOut& a) {
                return sendMIDI(a.device, false,
                                [&](MIDIOut& m, R r) { return m.sendNote(a.note, a.velocity, a.channel, r.out); });
            },
            [&](const action::MidiNoteOn& a) {
                return sendMIDI(a.device, false,
                                [&](MIDIOut& m, R r) { return m.sendNoteOn(a.note, a.velocity, a.channel, r.out); });
            },
            [&](const action::MidiNoteOff& a) {
                return sendMIDI(a.device, false,
                                [&](MIDIOut& m, R r) { return m.sendNoteOff(a.note, a.channel, r.out); });
            },
            [&](const action::MidiCCOut& a) {
                return sendMIDI(a.device, false,
                                [&](MIDIOut& m, R r) { return m.sendCC(a.cc, a.value, a.channel, r.out); });
            },
            [&](const action::MidiPCOut& a) {
                return sendMIDI(a.device, false,
                                [&](MIDIOut& m, R r) { return m.sendPC(a.program - r.pcOff, a.channel, r.out); });
            },
            [&](const action::MidiATOut& a) {
                return sendMIDI(a.device, false,
                                [&](MIDIOut& m, R r) { return m.sendAT(a.note, a.value, a.channel, r.out); });
            },
            [&](const action::DmxSet& a) { return setDMX(a); },
            [&](const action::VideohubRoute& a) { return route(a); },
            [&](const action::HyperDeck& a) { return deck(a); },
            [&](const action::Ptz& a) {
                auto cam = clientNamed(snap_.ptzCameras, a.device);
                if (!cam) return missing(a.device, "unknown PTZ camera '" + a.device + "'");
                SendOutcome o =
                    SendOutcome::refused("a PTZ camera cannot \u201C" + a.cmd + "\u201D \u2014 nothing sent");
                if (a.cmd == "recall") o = cam->recallPreset(a.number.value_or(0));
                else if (a.cmd == "store") o = cam->storePreset(a.number.value_or(0));
                else if (a.cmd == "home") o = cam->goHome();
                return judged(o.resultText());
            },
            [&](const action::Wait&) {
                return StepResult{"waiting", true};
            },  // handled by step()
            [&](const action::LogMessage&) {
                return StepResult{"done", true};
            },
            [&](const action::GalaxyControl& a) {
                auto gal = clientNamed(snap_.galaxies, a.device);
                if (!gal) return missing(a.device, "unknown galaxy '" + a.device + "'");
                return sentOr(gal->setControl(a.path, a.value));
            },
            [&](const action::GalaxyRecall& a) {
                auto gal = clientNamed(snap_.galaxies, a.device);
                if (!gal) return missing(a.device, "unknown galaxy '" + a.device + "'");
                return sentOr(gal->recall(a.snapshot, a.exclusion));
            },
            [&](const action::GpioRelay& a) {
                auto box = clientNamed(snap_.gpioBoxes, a.device);
                if (!box) return missing(a.device, "unknown GPIO box '" + a.device + "'");
                SendOutcome o = SendOutcome::refused("a relay cannot \u201C" + a.cmd + "\u201D \u2014 nothing sent");
                if (a.cmd == "on") o = box->setRelay(a.relay, true);
                else if (a.cmd == "off") o = box->setRelay(a.relay, false);
                else if (a.cmd == "toggle") o = box->toggleRelay(a.relay);
                else if (a.cmd == "pulse") o = box->pulseRelay(a.relay, a.ms.value_or(GPIOPulse::defaultMs));
                return judged(o.resultText());
            },
            [&](const action::Helo& a) {
                auto helo = clientNamed(snap_.helos, a.device);
                if (!helo) return missing(a.device, "unknown HELO '" + a.device + "'");
                const auto command = HELO::command(a.cmd);
                const SendOutcome o =
                    command ? helo->command(*command)
                            : SendOutcome::refused("a HELO cannot \u201C" + a.cmd + "\u201D \u2014 nothing sent");
                return judged(o.resultText());
            },
        },
        static_cast<const Action::JsonCases&>(action));
}

StepResult ActionRun::sendOSC(const action::OscSend& a) {
    const OSCDestination* d = snap_.destination(a.dest);
    if (!d) return fault("unknown destination '" + a.dest + "'");
    // This machine's pin decides the interface, never the destination's own
    // interface field.
    const auto pin = snap_.pin(d->name);
    std::string host = d->host;
    if (pin) {
        if (!snap_.txPermitted(*pin, &IfaceRule::effTxOsc)) return fault("blocked: TX OSC is off on " + *pin);
        auto found = resolve(host);
        if (auto* r = std::get_if<StepResult>(&found)) return *r;
        host = std::get<std::string>(found);
    } else {
        // A host name is judged by the address it resolves to, and that same
        // address is sent to, so the interface rules hold for names too.
        auto found = resolve(host);
        if (auto* r = std::get_if<StepResult>(&found)) return *r;
        // The gate and the TX rule both ask the sender's kept answers: a
        // probe made for each question cost more than the rest of the step.
        const auto sender = app_.oscSender;
        const auto refusal =
            sender ? VirtualGate::refusalVia(
                         host, [&sender](const std::string& address) { return sender->egress(address); }, *resolver_)
                   : VirtualGate::refusal(host, std::nullopt, *resolver_);
        if (refusal) return fault(*refusal);
        host = std::get<std::string>(found);
        const auto via = sender ? sender->egress(host) : NetIfaces::egressInterface(host);
        if (via && !snap_.txPermitted(*via, &IfaceRule::effTxOsc))
            return fault("blocked: TX OSC is off on " + *via + ", which is where this would leave by");
    }
    const auto data = OSCEncode::message(a.address, a.args);
    if (!data) return fault("not sent \u2014 an OSC address or text argument cannot hold a zero byte");
    const auto sender = app_.oscSender;
    if (!sender) return fault("not sent \u2014 the OSC output is not set up");
    if (auto failure = sender->send(*data, host, d->port, pin)) return fault(*failure);
    return {"ok", true};
}

StepResult ActionRun::setDMX(const action::DmxSet& a) {
    const DMXAlias* alias = snap_.dmxAlias(a.slot);
    if (!alias) return fault("no DMX alias named '" + a.slot + "' in this show");
    const std::string pin = snap_.pin(a.slot).value_or("");
    // The sender speaks the canonical word, whatever case the show file uses.
    const std::string net = alias->wire();
    const bool sacn = net == DMXNet::sacn;
    const auto sends = sacn ? &IfaceRule::effTxSacn : &IfaceRule::effTxArtnet;
    const std::string tx = std::string("blocked: TX ") + (sacn ? "SACN" : "ART-NET") + " is off on ";
    if (!pin.empty() && !snap_.txPermitted(pin, sends)) return fault(tx + pin);
    // Pinned to an interface that is not here: the levels would leave by
    // the default route, which the operator may have fenced off.
    if (!pin.empty() && !snap_.present.contains(pin) && snap_.defaultRoute &&
        !snap_.txPermitted(*snap_.defaultRoute, sends))
        return fault(tx + *snap_.defaultRoute + ", which is where this would leave by (" + pin + " is not present)");
    // By hand and in tests too: no level is set while the show is DISABLED.
    if (!app_.gateOpen()) return fault("DMX output is released while the show is DISABLED \u2014 nothing sent");
    return judged(app_.dmxTx.set(net, alias->universe, a.channel, a.value, pin));
}

StepResult ActionRun::route(const action::VideohubRoute& a) {
    const std::string name = a.device.value_or("");
    auto hub = clientNamed(snap_.videohubs, name);
    if (!hub)
        return missing(name, "unknown videohub '" + (name.empty() ? std::string("\u2014") : name) +
                                 "' \u2014 check Settings \u2192 Aliases");
    const auto snap = hub->snapshot();
    auto label = [](const std::map<std::int64_t, std::string>& labels, std::int64_t port) {
        auto it = labels.find(port - 1);
        return it != labels.end() ? std::optional<std::string>(it->second) : std::nullopt;
    };
    const std::string routeText =
        "out " + CueEngine::vhPortText(a.output, label(snap.outputLabels, a.output), "Output") + " \u2190 in " +
        CueEngine::vhPortText(a.input, label(snap.inputLabels, a.input), "Input");
    if (auto refusal = hub->route(a.output, a.input)) return judged(*refusal);
    return {routeText + " \u2014 sent (awaiting confirm)", true};
}

StepResult ActionRun::deck(const action::HyperDeck& a) {
    auto client = clientNamed(snap_.hyperdecks, a.device);
    if (!client) return missing(a.device, "unknown HyperDeck '" + a.device + "'");
    if (a.cmd == "record") {
        const auto lines = DeckRecord::lines(a.stampTimeOfDay.value_or(false), a.nameClip.value_or(false),
                                             a.namePrefix.value_or(""), platform::wallNow());
        for (const auto& line : lines)
            if (auto refusal = client->command(line)) return judged(*refusal);
        return judged(DeckRecord::said(lines));
    }
    std::string line;
    if (a.cmd == "stop" || a.cmd == "play") line = a.cmd;
    else if (a.cmd == "next") line = "goto: clip id: +1";
    else if (a.cmd == "prev") line = "goto: clip id: -1";
    else if (a.cmd == "goto") line = "goto: clip id: " + std::to_string(a.number.value_or(1));
    else if (a.cmd == "slot") line = "slot select: slot id: " + std::to_string(a.number.value_or(1));
    else if (holdsControl(a.cmd))
        return fault("a HyperDeck command cannot hold a line break or control character \u2014 nothing sent");
    else line = a.cmd;
    return sentOr(client->command(line));
}

}  // namespace

void CueEngine::execute(std::vector<Action> actions, std::string context, bool byHand, RunCompletion completion,
                        bool test) {
    // Only a DMX step reads the DMX aliases and asks where levels would leave
    // by, and reading the routing table costs more than the rest of the
    // copy: a list without one goes without them.
    const bool setsDMX = std::any_of(actions.begin(), actions.end(),
                                     [](const Action& a) { return std::holds_alternative<action::DmxSet>(a); });
    RunSnapshot snap = RunSnapshot::of(doc.settings, machine, setsDMX);
    // Which interfaces are here matters only beside the default route, to a
    // DMX step pinned to one that is not.
    if (setsDMX) {
        for (const auto& i : knownIfaces) snap.present.insert(i.name);
        snap.defaultRoute = ifaceSource.defaultRoute();
    }
    snap.videohubs = videohubs;
    if (auto hub = primaryHub()) snap.videohubs[""] = hub;
    snap.hyperdecks = hyperdecks;
    snap.ptzCameras = ptzCameras;
    snap.helos = helos;
    snap.galaxies = galaxies;
    snap.gpioBoxes = gpioBoxes;
    auto run = std::make_shared<ActionRun>(*this, std::move(actions), std::move(context), byHand || test,
                                           std::move(snap), std::move(completion));
    // When the action queue is idle the first steps run here at once, in the
    // queue's stead: nothing of it runs meanwhile, so lists keep their order
    // and the senders their one user, and the cue leaves without waking the
    // queue's thread. A busy queue, or a wait already due on its timeline,
    // takes the list in turn.
    actionQueue->asyncOrHere([run] { run->step(0); });
}

std::string CueEngine::noMSCDeviceID(const std::optional<std::string>& alias) {
    std::string text = "not sent \u2014 no MSC device ID is set";
    if (alias && !alias->empty()) text += " for '" + *alias + "'";
    return text +
           ". Set one on the MIDI alias's MSC out, or in Settings \u2192 aliases \u2192 MIDI \u00B7 MSC \u2192 "
           "msc out. Parlane does not send to 127 (All-Call, every device) unless you set it.";
}

void CueEngine::warmHostNames() {
    const Settings& s = doc.settings;
    // A device's host may carry ":port"; only the name is looked up.
    auto warm = [this](const std::string& host) {
        const std::string name = ipOnly(host);
        if (!name.empty() && !HostResolver::isIPv4Literal(name)) hostResolver->warm(name);
    };
    for (const auto& dest : s.oscDestinations) warm(dest.host);
    // Every device the show runs, of every kind (for Videohubs, the older
    // shows' single hub too).
    for (const DeviceKind kind : allDeviceKinds)
        forEachDeviceDef(s, kind, [&warm](const auto& def) { warm(def.host); });
}
