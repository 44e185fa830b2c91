#pragma once
// The refusals of OSC-over-TCP streams, folded per listener and reason: a
// folded row's count is true of the reason it stands beside, and the row
// names the hosts whose refusals it stands for, the first few by name and
// the others counted, each host once however often it was refused. Main
// queue.
#include "model/HostTally.h"
#include "model/LogThrottle.h"
#include "platform/Clock.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class OSCTCPRefusals {
public:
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
    // The row's message, the hosts refused since the last row of its key
    // then forgotten.
    static std::string take(HostTally& hosts, const std::string& label, const std::string& reason);
    // The hosts refused since the last row of a key was made, by fold key:
    // a few reasons per listener.
    std::map<std::string, std::shared_ptr<HostTally>> held_;
};
