#pragma once
// What the Settings tab says when it does not take what the operator typed:
// the FAULT row's text for a port that cannot be used, and the alert that
// shows the same words over the window where the operator is looking. A
// refused entry changes nothing; its field shows the value in force again.
#include <string>
#include <string_view>
#include <vector>

namespace EntryRefusal {

// The headline of the alert; its body is the FAULT rows' texts.
inline const std::string alertTitle = "Not changed";

// “70000” is not a UDP port — use 1–65535. OSC-in stays on port 8000.
// `holder` is what keeps its port ("OSC-in", "The beacon", a destination's
// name), `port` the port in force.
std::string portFault(std::string_view typed, std::string_view holder, int port);

// The alert's body for the refusals of one edit, or of edits made while it
// showed: one a line, each text once, in the order given.
std::string alertText(const std::vector<std::string>& faults);

}  // namespace EntryRefusal
