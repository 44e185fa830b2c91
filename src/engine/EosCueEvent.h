#pragma once
// A cue event as an Eos console reports it, and the rule by which an Eos cue
// trigger accepts one. The cue engine carries these events from the console
// clients and the OSC input to the router; the Eos client and its address
// parser build them. Pure values and functions, usable from any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace EosCue {

// What happened to the cue; raw values "fire", "stop", "resume".
enum class Action { fire, stop, resume };

std::string_view rawValue(Action action);

// The address prefix of every cue event a console sends.
inline constexpr std::string_view eventPrefix = "/eos/out/event/cue/";

struct Event {
    std::int64_t list = 1;             // the cue list, at least 1
    std::string cue;                   // the cue number as the console wrote it (12, 12.5, 012)
    std::optional<std::int64_t> part;  // the cue part, when the address carried one
    Action action = Action::fire;
    std::optional<std::string> label;  // the cue's label, when the message carried one

    bool operator==(const Event&) const = default;
};

// The value of a cue number: at most 16 characters, ASCII digits and at
// most one full stop, at least one digit ("5.", ".5" and "007" read as 5,
// 0.5 and 7); nothing for any other text.
std::optional<double> cueValue(std::string_view text);

// Whether an Eos cue trigger with these fields accepts the event: only a
// fire, of the given list when one is given; any cue when lo is absent, else
// the cue's value equal to lo, or with hi inside the closed range between
// the smaller and the larger of the two. Part and label play no part; the
// console name is compared by the caller.
bool matches(std::optional<std::int64_t> list, std::optional<double> lo, std::optional<double> hi,
             const Event& event);

// The cue event an address describes: the prefix, then list/cue/action or
// list/cue/part/action, list and part decimal integers of at least 1 (a
// leading sign allowed), the cue a cue number (kept as written), the action
// one of the raw values exactly. Nothing for any other address.
std::optional<Event> parse(std::string_view address, std::optional<std::string> label);

} // namespace EosCue
