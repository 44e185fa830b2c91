#pragma once
// One inbound message of any listener, as the router sees it, and what the
// router answers for it. Every listener (MIDI and MSC, OSC, DMX level
// changes, Videohub routes, Eos cue events, GPIO inputs) turns what it heard
// into one InEvent; the router returns the entries it fires as FireResults.
// Plain values, used on the main thread.
//
//   InEvent e = inevent::MidiNote{.note = 60, .velocity = 100, .channel = 1, .device = "Desk"};
//   e.signature();   // "note|60|100|1"
#include "devices/show/EosCue.h"
#include "model/CueEntry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace inevent {

// An MSC GO: the cue number as received, the MIDI alias that heard it, the
// cue list when the message carried one, the message's device ID.
struct Msc {
    std::string number;
    std::string device;
    std::optional<std::string> list;
    std::optional<std::int64_t> deviceID;
    bool operator==(const Msc&) const = default;
};

// A note-on with a velocity of 1–127 (velocity 0 is a note-off and makes
// no event); channels count from 1.
struct MidiNote {
    std::int64_t note = 0;
    std::int64_t velocity = 0;
    std::int64_t channel = 1;
    std::string device;
    bool operator==(const MidiNote&) const = default;
};

// A program change, its number after the alias's program offset.
struct MidiProgram {
    std::int64_t program = 0;
    std::int64_t channel = 1;
    std::string device;
    bool operator==(const MidiProgram&) const = default;
};

struct MidiCC {
    std::int64_t cc = 0;
    std::int64_t value = 0;
    std::int64_t channel = 1;
    std::string device;
    bool operator==(const MidiCC&) const = default;
};

// The address pattern of one OSC message; its arguments play no part.
struct Osc {
    std::string address;
    bool operator==(const Osc&) const = default;
};

// A Videohub crosspoint change, ports counted from 1. external: the route
// was not commanded by this program.
struct VhRoute {
    std::int64_t output = 0;
    std::int64_t input = 0;
    bool external = true;
    std::string device;
    bool operator==(const VhRoute&) const = default;
};

// A DMX level change: the DMX alias, channel 1–512, level 0–255.
struct Dmx {
    std::string slot;
    std::int64_t channel = 0;
    std::int64_t value = 0;
    bool operator==(const Dmx&) const = default;
};

// An Eos console cue event and the console's configured name.
struct Eos {
    EosCue::Event event;
    std::string device;
    bool operator==(const Eos&) const = default;
};

// A GPIO box input, counted from 1; closed after the channel's
// normally-closed inversion.
struct Gpio {
    std::int64_t input = 0;
    bool closed = false;
    std::string device;
    bool operator==(const Gpio&) const = default;
};

} // namespace inevent

struct InEvent : std::variant<inevent::Msc, inevent::MidiNote, inevent::MidiProgram, inevent::MidiCC, inevent::Osc,
                              inevent::VhRoute, inevent::Dmx, inevent::Eos, inevent::Gpio> {
    using Variant = std::variant<inevent::Msc, inevent::MidiNote, inevent::MidiProgram, inevent::MidiCC,
                                 inevent::Osc, inevent::VhRoute, inevent::Dmx, inevent::Eos, inevent::Gpio>;
    using Variant::Variant;

    // The identity of a message that comes again, for repeat suppression:
    // the kind word and the fields joined by "|" ("msc|5|*|*",
    // "note|60|100|1", "gpio|Stage|3|1"). The receiving alias or device is
    // part of it only for GPIO, so the same GO heard through two aliases is
    // one message; a note's velocity and a controller's value are part of it.
    std::string signature() const;

    bool operator==(const InEvent& other) const {
        return static_cast<const Variant&>(*this) == static_cast<const Variant&>(other);
    }
};

// An entry the router fired, shared with the router's table as it was at
// match time instead of copied: a later change of the table makes a table of
// its own and leaves this one as it was. Read through -> or *; compares by
// value. Made from a plain CueEntry, it holds a copy of its own.
class FiredEntry {
public:
    FiredEntry();
    FiredEntry(const CueEntry& entry) : entry_(std::make_shared<const CueEntry>(entry)) {}
    explicit FiredEntry(std::shared_ptr<const CueEntry> shared) : entry_(std::move(shared)) {}

    const CueEntry& operator*() const { return *entry_; }
    const CueEntry* operator->() const { return entry_.get(); }

    bool operator==(const FiredEntry& other) const { return *entry_ == *other.entry_; }
    bool operator==(const CueEntry& other) const { return *entry_ == other; }

private:
    std::shared_ptr<const CueEntry> entry_;
};

// One entry the router fired for an event, and how it fired: a rangeExit
// runs the entry's exit actions, the others its actions.
struct FireResult {
    enum class Phase {
        fire,        // "fire": a plain trigger matched, or a range fired again while inside
        rangeEnter,  // "enter": a range, level or GPIO condition became true
        rangeExit,   // "exit": it became false and the entry has exit actions
    };
    static std::string_view rawValue(Phase phase);
    // Exactly "fire", "enter" or "exit"; nothing for any other text.
    static std::optional<Phase> phaseFromRaw(std::string_view raw);

    FiredEntry entry;
    Phase phase = Phase::fire;

    bool operator==(const FireResult&) const = default;
};
