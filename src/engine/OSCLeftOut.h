#pragma once
// The messages that crowded packets left out, folded per interface: a row
// that stands for several packets says how many messages they left out in
// all and names the hosts that sent them, the first few by name and the
// others counted once each. Main queue.
#include "model/HostTally.h"
#include "model/LogThrottle.h"
#include "platform/Clock.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>

class OSCLeftOut {
public:
    // `handedOn`: the messages a packet hands on at most.
    explicit OSCLeftOut(int handedOn) : handedOn_(handedOn) {}
    // Folds one packet that left `leftOut` messages out, a row that tells a
    // state: the message of the row to show now, with its count, or none
    // while it is held.
    std::optional<std::string> fold(LogThrottle& throttle, const std::string& iface, const std::string& host,
                                    std::size_t leftOut, platform::MonoTime now);

private:
    // What the packets since the last row of an interface left out.
    struct Tally {
        HostTally hosts;
        unsigned long long messages = 0;
        long long packets = 0;
    };
    // The row's message; the tally is then empty for the next row.
    static std::string take(Tally& tally, const std::string& iface, int handedOn);

    int handedOn_;
    // By interface: one per interface that hears OSC.
    std::map<std::string, std::shared_ptr<Tally>> tallies_;
};
