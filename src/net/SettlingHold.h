#pragma once
// Holds back a device client's timing faults ("fault-timing": a device
// answering late or not at all) while the devices of a show are still coming
// up after launch, and drops them when the fault clears within that time.
// One hold per client, used on the main thread; the application keeps every
// hold weakly so that the settling closer can release what is still held.
#include "platform/Clock.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class SettlingHold {
public:
    struct Line {
        std::string kind;
        std::string message;
        bool operator==(const Line&) const = default;
    };
    using Say = std::function<void(const std::string& kind, const std::string& message)>;

    // How long after launch the devices count as still coming up.
    static constexpr std::chrono::seconds settlingTime{30};
    static bool settling(platform::MonoTime launchedAt, platform::MonoTime now) {
        return now - launchedAt < settlingTime;
    }

    // The lines to write now for one client line.
    std::vector<Line> pass(const std::string& kind, const std::string& message, bool settling);
    // The line still held, given up once.
    std::optional<std::string> close();
    const std::optional<std::string>& held() const { return held_; }

    // Where a line released when the settling time ends goes.
    Say say;

private:
    std::optional<std::string> held_;
    bool shown_ = false;  // a fault row was written and its recovery not yet
};
