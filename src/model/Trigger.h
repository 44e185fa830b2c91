#pragma once
// What fires one cue entry. A plain value: copied, compared field by field,
// never shared. One struct per case in namespace trigger (the case name with
// its first letter in upper case); Trigger is the std::variant of them:
//
//   Trigger t = trigger::MidiNote{.note = 60, .channel = 1};
//   if (auto* n = std::get_if<trigger::MidiNote>(&t)) ...;
//
// Optional fields are absent unless set; absence means "any" (or the default
// the field's comment names). The router owns the matching rules.
//
// JSON: {"midiNote": {"note": 60, "channel": 1}}, {"manual": {}}; payloads
// are read strictly (every plain field required, optional ones may be
// missing or null).
#include "model/JsonFields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace trigger {

using jsonio::field;

// An MSC GO with exactly this cue number (compared as text).
struct MscExact {
    static constexpr std::string_view jsonCase = "mscExact";
    std::string number;
    std::optional<std::string> device;  // MIDI alias; absent: any
    std::optional<std::string> list;    // MSC cue list; absent: any
    std::optional<std::int64_t> deviceID;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("number", &MscExact::number), field("device", &MscExact::device),
                               field("list", &MscExact::list), field("deviceID", &MscExact::deviceID));
    }
    bool operator==(const MscExact&) const = default;
};

// An MSC GO whose cue number lies in lo…hi (inclusive).
struct MscRange {
    static constexpr std::string_view jsonCase = "mscRange";
    double lo = 0;
    double hi = 0;
    std::optional<bool> every;  // true: every GO inside fires; absent: false
    std::optional<std::string> device;
    std::optional<std::string> list;
    std::optional<std::int64_t> deviceID;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("lo", &MscRange::lo), field("hi", &MscRange::hi),
                               field("every", &MscRange::every), field("device", &MscRange::device),
                               field("list", &MscRange::list), field("deviceID", &MscRange::deviceID));
    }
    bool operator==(const MscRange&) const = default;
};

struct MidiNote {
    static constexpr std::string_view jsonCase = "midiNote";
    std::int64_t note = 0;
    std::optional<std::int64_t> channel;  // 1–16; absent: any
    std::optional<std::string> device;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("note", &MidiNote::note), field("channel", &MidiNote::channel),
                               field("device", &MidiNote::device));
    }
    bool operator==(const MidiNote&) const = default;
};

struct MidiProgram {
    static constexpr std::string_view jsonCase = "midiProgram";
    std::int64_t program = 0;
    std::optional<std::int64_t> channel;
    std::optional<std::string> device;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("program", &MidiProgram::program), field("channel", &MidiProgram::channel),
                               field("device", &MidiProgram::device));
    }
    bool operator==(const MidiProgram&) const = default;
};

struct MidiCC {
    static constexpr std::string_view jsonCase = "midiCC";
    std::int64_t cc = 0;
    std::optional<std::int64_t> value;  // absent: any value
    std::optional<std::int64_t> channel;
    std::optional<std::string> device;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("cc", &MidiCC::cc), field("value", &MidiCC::value),
                               field("channel", &MidiCC::channel), field("device", &MidiCC::device));
    }
    bool operator==(const MidiCC&) const = default;
};

struct OscAddress {
    static constexpr std::string_view jsonCase = "oscAddress";
    std::string address;  // compared as exact text
    static constexpr auto jsonFields() { return std::make_tuple(field("address", &OscAddress::address)); }
    bool operator==(const OscAddress&) const = default;
};

struct VideohubRoute {
    static constexpr std::string_view jsonCase = "videohubRoute";
    std::int64_t output = 0;                 // counted from 1
    std::optional<std::int64_t> input;       // counted from 1; absent: any
    std::optional<bool> externalOnly;        // absent: true
    std::optional<std::string> device;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("output", &VideohubRoute::output), field("input", &VideohubRoute::input),
                               field("externalOnly", &VideohubRoute::externalOnly),
                               field("device", &VideohubRoute::device));
    }
    bool operator==(const VideohubRoute&) const = default;
};

struct DmxLevel {
    static constexpr std::string_view jsonCase = "dmxLevel";
    std::string slot;                  // DMX alias name
    std::int64_t channel = 0;          // 1–512
    std::int64_t lo = 0;               // 0–255
    std::optional<std::int64_t> hi;    // absent: equal to lo
    static constexpr auto jsonFields() {
        return std::make_tuple(field("slot", &DmxLevel::slot), field("channel", &DmxLevel::channel),
                               field("lo", &DmxLevel::lo), field("hi", &DmxLevel::hi));
    }
    bool operator==(const DmxLevel&) const = default;
};

struct EosCue {
    static constexpr std::string_view jsonCase = "eosCue";
    std::optional<std::int64_t> list;  // absent: any list
    std::optional<double> lo;          // absent: any cue
    std::optional<double> hi;          // absent: only lo
    std::optional<std::string> device;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("list", &EosCue::list), field("lo", &EosCue::lo), field("hi", &EosCue::hi),
                               field("device", &EosCue::device));
    }
    bool operator==(const EosCue&) const = default;
};

struct GpioInput {
    static constexpr std::string_view jsonCase = "gpioInput";
    std::int64_t input = 0;         // counted from 1
    std::optional<bool> closed;     // absent: true (fires on closing)
    std::optional<std::string> device;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("input", &GpioInput::input), field("closed", &GpioInput::closed),
                               field("device", &GpioInput::device));
    }
    bool operator==(const GpioInput&) const = default;
};

// Fired only by hand; never matches an inbound event.
struct Manual {
    static constexpr std::string_view jsonCase = "manual";
    static constexpr auto jsonFields() { return std::make_tuple(); }
    bool operator==(const Manual&) const = default;
};

} // namespace trigger

struct Trigger : std::variant<trigger::MscExact, trigger::MscRange, trigger::MidiNote, trigger::MidiProgram,
                              trigger::MidiCC, trigger::OscAddress, trigger::VideohubRoute, trigger::DmxLevel,
                              trigger::EosCue, trigger::GpioInput, trigger::Manual> {
    using JsonCases = std::variant<trigger::MscExact, trigger::MscRange, trigger::MidiNote, trigger::MidiProgram,
                                   trigger::MidiCC, trigger::OscAddress, trigger::VideohubRoute, trigger::DmxLevel,
                                   trigger::EosCue, trigger::GpioInput, trigger::Manual>;
    using JsonCases::JsonCases;
    // A trigger made without a case is manual, as on a new cue entry.
    Trigger() : JsonCases(trigger::Manual{}) {}

    // The one-line text of the trigger: "MSC GO 12 · list 3 · dev 1 from
    // Desk", "CC 7=127 ch 16", "DMX house ch12 ∈ 50–100% (128…255)".
    std::string summary() const;

    // The alias or device the trigger names: device, or slot for dmxLevel;
    // none for oscAddress and manual.
    std::optional<std::string> aliasName() const;

    // A copy naming another alias in that same field (set also where it was
    // absent); oscAddress and manual come back unchanged.
    Trigger retargeted(const std::string& name) const;

    // Pieces of the summary: " from Desk", " · list 3", " · dev 1", or empty.
    static std::string from(const std::optional<std::string>& name);
    static std::string list(const std::optional<std::string>& list);
    static std::string dev(const std::optional<std::int64_t>& deviceID);

    bool operator==(const Trigger& other) const {
        return static_cast<const JsonCases&>(*this) == static_cast<const JsonCases&>(other);
    }
};
