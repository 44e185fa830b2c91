#pragma once
// Gathers what the DMX receive queue reports for the main queue (level
// changes of watched channels, first frames' levels, the receiver's notes
// and faults), so that one hop carries every one reported since the last
// hop, in order, not one hop per channel or universe: a desk powering up
// starts hundreds of universes at once, each with its notes and its first
// frame, and one hop each held the main thread for as long as all of them
// took. Any other hop the receive queue makes closes the open batch first,
// so the main queue still meets the batches and those hops in the order
// they happened.
#include "model/LogThrottle.h"
#include "platform/Clock.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <mutex>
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
            // in `text`.
            event,
        };
        Kind kind = Kind::change;
        std::shared_ptr<const std::array<std::uint8_t, 512>> firstLevels;
        std::string text;
        bool operator==(const Change&) const = default;
    };
    struct Batch;

    // Receive queue: adds a change. Returns the batch when it is a new one,
    // whose hop the caller queues; otherwise the change rides on the hop
    // already queued and nothing is returned.
    std::shared_ptr<Batch> add(Change change);
    // Receive queue: the next change goes in a new batch (another hop is
    // about to be queued).
    void close();
    // Main queue, in the batch's hop: its changes, in the order they came.
    // Changes added after this go in a new batch.
    std::vector<Change> take(Batch& batch);

private:
    std::mutex lock_;
    std::shared_ptr<Batch> open_;
};

struct DMXChangeHops::Batch {
    std::vector<Change> changes;
    bool taken = false;
};
