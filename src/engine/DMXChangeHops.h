#pragma once
// Gathers the level changes of watched DMX channels that the receive queue
// reports, so that one hop to the main queue carries every change reported
// since the last hop, not one hop per channel. Any other hop the receive
// queue makes (a first frame, a receiver event) closes the open batch
// first, so the main queue still meets changes and those hops in the order
// they happened.
#include "model/LogThrottle.h"
#include "platform/Clock.h"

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
