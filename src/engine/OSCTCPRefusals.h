#pragma once
// The refusals of OSC-over-TCP streams, folded per listener and reason: a
// folded row's count is true of the reason it stands beside, and the row
// names every host whose refusal it stands for. Main queue.
#include "model/LogThrottle.h"
#include "platform/Clock.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class OSCTCPRefusals {
public:
    // Hosts named in one row at most; the rest are counted.
    static constexpr std::size_t hostsNamed = 8;

    struct Refusal {
        std::string host;
        std::string reason;
        bool operator==(const Refusal&) const = default;
    };
    // The host and reason of a listener's refusal note ("OSC-in TCP
    // <label>: <host> refused — <reason>"); none for any other text.
    static std::optional<Refusal> read(const std::string& label, const std::string& note);
    // Folds one refusal in the throttle: the message of the row to show
    // now, with its count, or none while it is held.
    std::optional<std::string> fold(LogThrottle& throttle, const std::string& label, const Refusal& refusal,
                                    platform::MonoTime now);

private:
    // The hosts refused since the last row of a key was made.
    struct Hosts {
        std::vector<std::string> named;
        std::size_t more = 0;
        void add(const std::string& host);
        // The row's message, the hosts then forgotten.
        std::string take(const std::string& label, const std::string& reason);
    };
    // By fold key: a few reasons per listener.
    std::map<std::string, std::shared_ptr<Hosts>> held_;
};
