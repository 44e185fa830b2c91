#pragma once
// The commands written to a PTZ camera whose answer is still awaited, oldest
// first, and which reply answers which. VISCA answers every command with an
// acknowledgement (x0 4s FF: taken into socket s, which counts as confirmed)
// and later a completion (x0 5s FF), or with an error (x0 6s …) in place of
// either; inquiry answers answer no command. Pure: no clock, no I/O.
#include "devices/video/VISCA.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

class PTZAwaited {
public:
    struct Command {
        std::uint64_t id = 0;
        std::string what;           // "recall preset 3", "home"
        std::optional<int> socket;  // set by the acknowledgement
    };

    // A camera that answers nothing cannot make the list grow past this.
    static constexpr std::size_t cap = 16;

    // Adds a command just written. When the list was full the oldest command
    // is pushed out, and returned when it had no answer yet.
    struct Added {
        std::uint64_t id = 0;
        std::optional<Command> pushedOut;
    };
    Added add(std::string what);

    // Settles the command this reply answers, if any.
    void reply(const VISCA::Reply& r);

    // Takes the command out when it has had no answer at all.
    std::optional<Command> takeUnanswered(std::uint64_t id);

    // Empties the list; the commands that had no answer, oldest first.
    std::vector<Command> takeAllUnanswered();

    std::size_t size() const { return commands_.size(); }

private:
    std::deque<Command> commands_;
    std::uint64_t nextId_ = 0;
};
