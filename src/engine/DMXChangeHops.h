#pragma once
// Gathers what the DMX receive queue reports for the main queue (level
// changes of watched channels, first frames' levels, the receiver's notes
// and faults) in one line, oldest first, so that one hop carries many of
// them, not one hop per channel or universe: a desk powering up starts
// hundreds of universes at once, each with its notes and its first frame.
// A hop takes a bounded share of the line and leaves the rest to the next
// hop, queued behind whatever else reached the main queue meanwhile: one
// hop that took everything gathered while the last one ran held the main
// thread longer the longer the last one had held it (a start of 512
// universes held it 120 ms in one go). Only one hop is queued for the line
// at a time, so the changes are handled in the order they came; an Art-Net
// node's subscription waits in the same line.
#include "model/LogThrottle.h"
#include "platform/Clock.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class DMXChangeHops {
public:
    struct Change {
        std::string net;
        int universe = 0;
        int channel = 0;
        int value = 0;
        std::string iface;
        platform::MonoTime at{};  // when the receive queue took it
        // The row's decision when the sieve took it; none: judged on the
        // main thread.
        std::optional<LogThrottle::Decision> row;
        enum class Kind : std::uint8_t {
            change,
            // A first frame's level, with the levels of the whole first
            // frame when the receiver still had them.
            firstFrame,
            // A note or fault of the receiver: its kind in `net`, its text
            // in `text`, the key it is folded under in `fold`.
            event,
            // An Art-Net node asked for universe `universe`: its address in
            // `text`. It ends the hop that takes it.
            subscriber,
        };
        Kind kind = Kind::change;
        std::shared_ptr<const std::array<std::uint8_t, 512>> firstLevels;
        std::string text;
        std::string fold;
        bool operator==(const Change&) const = default;
    };
    // How much one hop does before it leaves the rest to the next hop.
    struct Timing {
        std::size_t mostPerHop = 512;  // changes, first frames and notes
        std::chrono::microseconds longestHop{5000};
        std::size_t perTake = 32;  // changes taken between two looks at the clock
    };

    // Whether a hop that has handled `done` changes in `elapsed` leaves the
    // rest to the next hop.
    static bool spent(const Timing& timing, std::size_t done, platform::MonoTime::duration elapsed) {
        return done >= timing.mostPerHop || elapsed >= timing.longestHop;
    }

    // Receive queue: adds a change. True when no hop is queued for the line:
    // the caller queues one. Otherwise the change rides on the hop queued.
    bool add(Change change);
    // Main queue, in the hop: the oldest changes waiting, at most `most`,
    // and none past a node's subscription.
    std::vector<Change> take(std::size_t most);
    // Main queue, at the end of the hop: true when changes are still
    // waiting, and the caller queues the next hop; false, and the next
    // change added queues it.
    bool more();

private:
    std::mutex lock_;
    std::deque<Change> waiting_;
    bool queued_ = false;
};

