#pragma once
// One step of a cue's action list. A plain value: copied, compared field by
// field. One struct per case in namespace action (the case name with its
// first letter in upper case); Action is the std::variant of them:
//
//   Action a = action::MidiCCOut{.cc = 7, .value = 127, .channel = 1, .device = "Desk"};
//
// An action names its target (OSC destination, MIDI alias, DMX alias,
// device) and never holds an address; the name is looked up when the step
// runs. The model checks no range: an action read from a file holds what the
// file holds.
//
// JSON: {"midiCCOut": {"cc": 7, "value": 127, "channel": 1, "device": "Desk"}};
// payloads are read strictly, with no defaults.
#include "model/JsonFields.h"
#include "model/OSCArg.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace action {

using jsonio::field;

// OSC message to a destination of the show
struct OscSend {
    static constexpr std::string_view jsonCase = "oscSend";
    std::string dest;
    std::string address;
    std::vector<OSCArg> args;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("dest", &OscSend::dest), field("address", &OscSend::address),
                               field("args", &OscSend::args));
    }
    bool operator==(const OscSend&) const = default;
};

// MSC GO with a cue number (digits and dots)
struct MscGo {
    static constexpr std::string_view jsonCase = "mscGo";
    std::string cue;
    std::optional<std::string> device;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("cue", &MscGo::cue), field("device", &MscGo::device));
    }
    bool operator==(const MscGo&) const = default;
};

// MSC GO with a cue number and a cue list
struct MscGoList {
    static constexpr std::string_view jsonCase = "mscGoList";
    std::string cue;
    std::string list;
    std::optional<std::string> device;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("cue", &MscGoList::cue), field("list", &MscGoList::list),
                               field("device", &MscGoList::device));
    }
    bool operator==(const MscGoList&) const = default;
};

// MSC "STOP", "RESUME", "ALL_OFF", "RESTORE", "RESET" or "GO_OFF"
struct MscCommand {
    static constexpr std::string_view jsonCase = "mscCommand";
    std::string cmd;
    std::optional<std::string> device;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("cmd", &MscCommand::cmd), field("device", &MscCommand::device));
    }
    bool operator==(const MscCommand&) const = default;
};

// MSC FIRE of a macro, 0–127
struct MscFire {
    static constexpr std::string_view jsonCase = "mscFire";
    std::int64_t macro = 0;
    std::optional<std::string> device;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("macro", &MscFire::macro), field("device", &MscFire::device));
    }
    bool operator==(const MscFire&) const = default;
};

// note-on and at once its note-off; channel 1–16
struct MidiNoteOut {
    static constexpr std::string_view jsonCase = "midiNoteOut";
    std::int64_t note = 0;
    std::int64_t velocity = 0;
    std::int64_t channel = 0;
    std::optional<std::string> device;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("note", &MidiNoteOut::note), field("velocity", &MidiNoteOut::velocity),
                               field("channel", &MidiNoteOut::channel), field("device", &MidiNoteOut::device));
    }
    bool operator==(const MidiNoteOut&) const = default;
};

// a note-on only
struct MidiNoteOn {
    static constexpr std::string_view jsonCase = "midiNoteOn";
    std::int64_t note = 0;
    std::int64_t velocity = 0;
    std::int64_t channel = 0;
    std::optional<std::string> device;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("note", &MidiNoteOn::note), field("velocity", &MidiNoteOn::velocity),
                               field("channel", &MidiNoteOn::channel), field("device", &MidiNoteOn::device));
    }
    bool operator==(const MidiNoteOn&) const = default;
};

// a note-off
struct MidiNoteOff {
    static constexpr std::string_view jsonCase = "midiNoteOff";
    std::int64_t note = 0;
    std::int64_t channel = 0;
    std::optional<std::string> device;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("note", &MidiNoteOff::note), field("channel", &MidiNoteOff::channel),
                               field("device", &MidiNoteOff::device));
    }
    bool operator==(const MidiNoteOff&) const = default;
};

// a controller change
struct MidiCCOut {
    static constexpr std::string_view jsonCase = "midiCCOut";
    std::int64_t cc = 0;
    std::int64_t value = 0;
    std::int64_t channel = 0;
    std::optional<std::string> device;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("cc", &MidiCCOut::cc), field("value", &MidiCCOut::value),
                               field("channel", &MidiCCOut::channel), field("device", &MidiCCOut::device));
    }
    bool operator==(const MidiCCOut&) const = default;
};

// a program change, numbered as the alias counts (from 1 or from 0)
struct MidiPCOut {
    static constexpr std::string_view jsonCase = "midiPCOut";
    std::int64_t program = 0;
    std::int64_t channel = 0;
    std::optional<std::string> device;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("program", &MidiPCOut::program), field("channel", &MidiPCOut::channel),
                               field("device", &MidiPCOut::device));
    }
    bool operator==(const MidiPCOut&) const = default;
};

// polyphonic aftertouch
struct MidiATOut {
    static constexpr std::string_view jsonCase = "midiATOut";
    std::int64_t note = 0;
    std::int64_t value = 0;
    std::int64_t channel = 0;
    std::optional<std::string> device;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("note", &MidiATOut::note), field("value", &MidiATOut::value),
                               field("channel", &MidiATOut::channel), field("device", &MidiATOut::device));
    }
    bool operator==(const MidiATOut&) const = default;
};

// one DMX channel (1–512) of a DMX alias to a level (0–255)
struct DmxSet {
    static constexpr std::string_view jsonCase = "dmxSet";
    std::string slot;
    std::int64_t channel = 0;
    std::int64_t value = 0;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("slot", &DmxSet::slot), field("channel", &DmxSet::channel),
                               field("value", &DmxSet::value));
    }
    bool operator==(const DmxSet&) const = default;
};

// route a router input to an output, both counted from 1
struct VideohubRoute {
    static constexpr std::string_view jsonCase = "videohubRoute";
    std::int64_t output = 0;
    std::int64_t input = 0;
    std::optional<std::string> device;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("output", &VideohubRoute::output), field("input", &VideohubRoute::input),
                               field("device", &VideohubRoute::device));
    }
    bool operator==(const VideohubRoute&) const = default;
};

// "record", "stop", "play", "next", "prev", "goto" (clip number) or "slot" (slot number)
struct HyperDeck {
    static constexpr std::string_view jsonCase = "hyperDeck";
    std::string device;
    std::string cmd;
    std::optional<std::int64_t> number;
    std::optional<bool> stampTimeOfDay;
    std::optional<bool> nameClip;
    std::optional<std::string> namePrefix;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("device", &HyperDeck::device), field("cmd", &HyperDeck::cmd),
                               field("number", &HyperDeck::number), field("stampTimeOfDay", &HyperDeck::stampTimeOfDay),
                               field("nameClip", &HyperDeck::nameClip), field("namePrefix", &HyperDeck::namePrefix));
    }
    bool operator==(const HyperDeck&) const = default;
};

// "recall", "store" (preset number) or "home"
struct Ptz {
    static constexpr std::string_view jsonCase = "ptz";
    std::string device;
    std::string cmd;
    std::optional<std::int64_t> number;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("device", &Ptz::device), field("cmd", &Ptz::cmd), field("number", &Ptz::number));
    }
    bool operator==(const Ptz&) const = default;
};

// pause before the next step
struct Wait {
    static constexpr std::string_view jsonCase = "wait";
    std::int64_t ms = 0;
    static constexpr auto jsonFields() { return std::make_tuple(field("ms", &Wait::ms)); }
    bool operator==(const Wait&) const = default;
};

// a note written to the monitor
struct LogMessage {
    static constexpr std::string_view jsonCase = "logMessage";
    std::string text;
    static constexpr auto jsonFields() { return std::make_tuple(field("text", &LogMessage::text)); }
    bool operator==(const LogMessage&) const = default;
};

// set a GALAXY control path to a value given as text
struct GalaxyControl {
    static constexpr std::string_view jsonCase = "galaxyControl";
    std::string device;
    std::string path;
    std::string value;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("device", &GalaxyControl::device), field("path", &GalaxyControl::path),
                               field("value", &GalaxyControl::value));
    }
    bool operator==(const GalaxyControl&) const = default;
};

// recall a GALAXY snapshot (0–255), optionally with an exclusion mask
struct GalaxyRecall {
    static constexpr std::string_view jsonCase = "galaxyRecall";
    std::string device;
    std::int64_t snapshot = 0;
    std::optional<std::int64_t> exclusion;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("device", &GalaxyRecall::device), field("snapshot", &GalaxyRecall::snapshot),
                               field("exclusion", &GalaxyRecall::exclusion));
    }
    bool operator==(const GalaxyRecall&) const = default;
};

// relay (from 1) "on", "off", "toggle" or "pulse" (ms; absent: GPIOPulse::defaultMs)
struct GpioRelay {
    static constexpr std::string_view jsonCase = "gpioRelay";
    std::string device;
    std::int64_t relay = 0;
    std::string cmd;
    std::optional<std::int64_t> ms;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("device", &GpioRelay::device), field("relay", &GpioRelay::relay),
                               field("cmd", &GpioRelay::cmd), field("ms", &GpioRelay::ms));
    }
    bool operator==(const GpioRelay&) const = default;
};

// "record", "stop recording", "stream" or "stop streaming"
struct Helo {
    static constexpr std::string_view jsonCase = "helo";
    std::string device;
    std::string cmd;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("device", &Helo::device), field("cmd", &Helo::cmd));
    }
    bool operator==(const Helo&) const = default;
};

} // namespace action

struct Action : std::variant<action::OscSend, action::MscGo, action::MscGoList, action::MscCommand, action::MscFire,
                             action::MidiNoteOut, action::MidiNoteOn, action::MidiNoteOff, action::MidiCCOut,
                             action::MidiPCOut, action::MidiATOut, action::DmxSet, action::VideohubRoute,
                             action::HyperDeck, action::Ptz, action::Wait, action::LogMessage, action::GalaxyControl,
                             action::GalaxyRecall, action::GpioRelay, action::Helo> {
    using JsonCases =
        std::variant<action::OscSend, action::MscGo, action::MscGoList, action::MscCommand, action::MscFire,
                     action::MidiNoteOut, action::MidiNoteOn, action::MidiNoteOff, action::MidiCCOut, action::MidiPCOut,
                     action::MidiATOut, action::DmxSet, action::VideohubRoute, action::HyperDeck, action::Ptz,
                     action::Wait, action::LogMessage, action::GalaxyControl, action::GalaxyRecall, action::GpioRelay,
                     action::Helo>;
    using JsonCases::JsonCases;

    // The one-line text of the step: "msc GO 12 → Desk", "wait 250 ms",
    // "DMX house ch12 = 50% (128)". Strings go in as they are.
    std::string summary() const;

    // True for mscGo, mscGoList, mscCommand and mscFire.
    bool isMSC() const;

    // The name the step targets: dest (oscSend), slot (dmxSet), device
    // (absent when that optional field is); none for wait and logMessage.
    std::optional<std::string> aliasName() const;

    // A copy whose aliasName field holds the name (set also where it was
    // absent); wait and logMessage come back unchanged.
    Action retargeted(const std::string& name) const;

    bool operator==(const Action& other) const {
        return static_cast<const JsonCases&>(*this) == static_cast<const JsonCases&>(other);
    }
};
