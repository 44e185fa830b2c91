#pragma once
// What a client's line about its device's state (a fault, its end, what the
// device says it is) is the state of: the key its rows fold under, in the
// client's feed and in the row throttle. A device can put anything in the
// words it says of itself (a model name, an error line, a value read back),
// and a line carrying them would make a key of its own each time they
// change: a deck's changing error lines or a hub repeating its device block
// with a new model name would each be a row. So a line that carries the
// device's own words is keyed by the kind of state it tells (the deck's
// error reply, the hub's identity, one read-back of a GALAXY), and its
// rows show the latest words with the count of the lines they stand for.
// A line made of the program's own words alone (a route never confirmed, a
// host that does not answer) keeps its text as its key, so two such lines
// never fold into one. Pure.
#include <optional>
#include <string>

namespace DeviceStateKey {

std::string of(const std::string& kind, const std::string& text);
// The state a client's session-log line tells (a hub's protocol version),
// nothing for any other line.
std::optional<std::string> ofLogLine(const std::string& text);

}  // namespace DeviceStateKey
