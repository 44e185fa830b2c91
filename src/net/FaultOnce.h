#pragma once
// Says a fault once, and its recovery once: a client that keeps failing the
// same way on every retry writes one monitor row, not one per retry. A plain
// value with no lock; each client keeps its own and touches it on its queue.
#include <optional>
#include <string>

struct FaultOnce {
    std::optional<std::string> said;  // the fault text last said, while it lasts

    // The text to say now: the fault, unless it is the one already said.
    std::optional<std::string> failure(const std::string& text);
    // The recovery text to say now: only when a fault was said.
    std::optional<std::string> cleared(const std::string& recovery);
    bool outstanding() const { return said.has_value(); }
    // The event kind a connection fault is said with: its own kind when it
    // begins an outage, else "fault-log", which the session log takes and
    // the Monitor does not, so an outage reads as one row when it begins
    // and one when it ends, however its failures change on the way.
    std::string kindFor(const std::string& kind) const { return outstanding() ? "fault-log" : kind; }
};
