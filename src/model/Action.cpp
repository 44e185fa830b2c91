/*
 * Turns an action into a line of text, names the device or alias it is aimed at, and makes copies
 * aimed at another. Each of these visits the action's variant with one handler per kind, and a
 * generic handler covers the kinds that keep their target in a member called device. OSC sends and
 * DMX levels keep it elsewhere, and waits and log messages have none, so aliasName() and
 * retargeted() must treat the same kinds as exceptions.
 */
#include "model/Action.h"
#include "model/Overload.h"

#include "model/DMXLevel.h"
#include "model/DeckRecordText.h"
#include "model/GPIOPulse.h"
#include "model/NumberText.h"

namespace {

using NumberText::integer;

// " → Desk" whenever the device is present, also when it is "".
std::string to(const std::optional<std::string>& device) {
    return device ? " \u2192 " + *device : std::string();
}

// The shared ending of the MIDI texts: channel 3 to a device Desk gives " ch 3 → Desk", and with
// no device just " ch 3". The channel is printed as stored.
std::string midiTail(std::int64_t channel, const std::optional<std::string>& device) {
    return " ch " + integer(channel) + to(device);
}

} // namespace

std::string Action::summary() const {
    using namespace action;
    // There is no generic handler here, so a new kind of action does not compile until it is given
    // a text.
    return std::visit(
        Overload{
            [](const OscSend& a) {
                std::string s = "osc " + a.dest + " " + a.address;
                for (const auto& arg : a.args) s += " " + arg.display();
                return s;
            },
            [](const MscGo& a) { return "msc GO " + a.cue + to(a.device); },
            [](const MscGoList& a) { return "msc GO " + a.cue + " list " + a.list + to(a.device); },
            [](const MscCommand& a) { return "msc " + a.cmd + to(a.device); },
            [](const MscFire& a) { return "msc FIRE " + integer(a.macro) + to(a.device); },
            [](const MidiNoteOut& a) {
                return "note " + integer(a.note) + " vel " + integer(a.velocity) + midiTail(a.channel, a.device);
            },
            [](const MidiNoteOn& a) {
                return "note-on " + integer(a.note) + " vel " + integer(a.velocity) + midiTail(a.channel, a.device);
            },
            [](const MidiNoteOff& a) { return "note-off " + integer(a.note) + midiTail(a.channel, a.device); },
            [](const MidiCCOut& a) {
                return "cc " + integer(a.cc) + " = " + integer(a.value) + midiTail(a.channel, a.device);
            },
            [](const MidiPCOut& a) { return "pc " + integer(a.program) + midiTail(a.channel, a.device); },
            [](const MidiATOut& a) {
                return "at " + integer(a.note) + " = " + integer(a.value) + midiTail(a.channel, a.device);
            },
            [](const DmxSet& a) { return "DMX " + a.slot + " ch" + integer(a.channel) + " = " + DMXLevel::text(a.value); },
            [](const VideohubRoute& a) {
                // Written in the direction of the signal's target first: output 3 fed from input 7
                // reads "vh out 3 ← in 7".
                return "vh out " + integer(a.output) + " \u2190 in " + integer(a.input) + to(a.device);
            },
            [](const HyperDeck& a) {
                // An absent option is passed on as off, and an absent prefix as an empty text. The
                // arrow is written out here because this device is not optional, so to() is not
                // needed to leave it away.
                return "hyperdeck " + a.cmd + (a.number ? " " + integer(*a.number) : std::string()) +
                       DeckRecord::optionsText(a.stampTimeOfDay.value_or(false), a.nameClip.value_or(false),
                                               a.namePrefix.value_or(std::string())) +
                       " \u2192 " + a.device;
            },
            [](const Ptz& a) {
                return "ptz " + a.cmd + (a.number ? " " + integer(*a.number) : std::string()) + " \u2192 " + a.device;
            },
            [](const Wait& a) { return "wait " + integer(a.ms) + " ms"; },
            [](const LogMessage& a) { return "log \u201C" + a.text + "\u201D"; },
            [](const GalaxyControl& a) { return "gal " + a.device + " " + a.path + " = " + a.value; },
            [](const GalaxyRecall& a) {
                return "gal " + a.device + " recall " + integer(a.snapshot) +
                       (a.exclusion ? " excl " + integer(*a.exclusion) : std::string());
            },
            [](const GpioRelay& a) {
                std::string s = "gpio relay " + integer(a.relay) + " " + a.cmd;
                // Only a pulse has a length to show. One without its own length shows the default,
                // so the text still names a time.
                if (a.cmd == "pulse") s += " " + integer(a.ms.value_or(GPIOPulse::defaultMs)) + " ms";
                return s + " \u2192 " + a.device;
            },
            [](const Helo& a) { return "helo " + a.cmd + " \u2192 " + a.device; },
        },
        static_cast<const JsonCases&>(*this));
}

// The list is kept by hand: a new MSC kind that is not added here compiles and counts as not MSC.
bool Action::isMSC() const {
    return std::holds_alternative<action::MscGo>(*this) || std::holds_alternative<action::MscGoList>(*this) ||
           std::holds_alternative<action::MscCommand>(*this) || std::holds_alternative<action::MscFire>(*this);
}

// The result is absent for a wait or a log message, and also for an action whose optional device
// is not set. A device set to an empty text comes back as that empty text, so callers must tell
// the two apart.
std::optional<std::string> Action::aliasName() const {
    using R = std::optional<std::string>;
    return std::visit(
        Overload{
            [](const action::OscSend& a) -> R { return a.dest; },
            [](const action::DmxSet& a) -> R { return a.slot; },
            [](const action::Wait&) -> R { return std::nullopt; },
            [](const action::LogMessage&) -> R { return std::nullopt; },
            [](const auto& a) -> R { return a.device; },
        },
        static_cast<const JsonCases&>(*this));
}

// The handlers that change something take the action by value, so the new name goes into a copy
// and this action stays as it was.
Action Action::retargeted(const std::string& name) const {
    return std::visit(
        Overload{
            [&](action::OscSend a) -> Action {
                a.dest = name;
                return a;
            },
            [&](action::DmxSet a) -> Action {
                a.slot = name;
                return a;
            },
            [](const action::Wait& a) -> Action { return a; },
            [](const action::LogMessage& a) -> Action { return a; },
            [&](auto a) -> Action {
                // This sets a device even where the action had none, so the copy then names one
                // explicitly. A new kind whose target is not called device needs a handler of its
                // own, here and in aliasName().
                a.device = name;
                return a;
            },
        },
        static_cast<const JsonCases&>(*this));
}
