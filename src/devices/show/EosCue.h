#pragma once
// What the program says to and hears from an Eos console: its ports and their
// framing, the only two requests it ever sends one, the cue events a console
// reports over OSC, and the rule by which an Eos cue trigger accepts one. The
// Eos client and the OSC input read events with it; the cue engine carries
// them to the router. Pure values and functions, usable from any thread.
#include "model/OSCArg.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace EosCue {

// What happened to the cue; raw values "fire", "stop", "resume".
enum class Action { fire, stop, resume };

std::string_view rawValue(Action action);

// Exactly one of the three raw values, case and all; nothing otherwise.
std::optional<Action> action(std::string_view raw);

// The console's OSC-over-TCP port with SLIP framing, used when a console's
// host names no port.
inline constexpr std::uint16_t defaultPort = 3037;
// The console's OSC-over-TCP port with a 4-byte big-endian length before
// each packet.
inline constexpr std::uint16_t lengthPrefixedPort = 3032;

// The request for the console's software version, and the keep-alive.
inline constexpr std::string_view getVersion = "/eos/get/version";
inline constexpr std::string_view ping = "/eos/ping";
// The only addresses the program may send to a console.
inline constexpr std::array<std::string_view, 2> allowedOutbound = {getVersion, ping};

// Whether a console on this port frames its packets with a length before
// each: only on the length-prefixed port; every other port, the default and
// any the operator writes, speaks SLIP.
inline constexpr bool isLengthPrefixed(std::uint16_t port) { return port == lengthPrefixedPort; }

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

// The same for a whole message: the label is the first string among the
// arguments, the others are ignored.
std::optional<Event> parse(std::string_view address, const std::vector<OSCArg>& args);

} // namespace EosCue
