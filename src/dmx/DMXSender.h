#pragma once
// The program as an sACN and Art-Net source. Until its transmitter is built
// it keeps the gate the rest of the program already switches and the levels
// cues ask for, so its callers speak to it through its final interface.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

class DMXSender {
public:
    // Whether level changes that triggers asked for may go out.
    void setGate(bool open) { gate_.store(open); }
    bool gate() const { return gate_.load(); }

    // Queues one level of a universe on a net ("sacn", or "artnet"),
    // leaving by the interface when one is named. "ok" when queued; else
    // the range that was broken, and nothing is queued. Any thread.
    std::string set(const std::string& net, std::int64_t universe, std::int64_t channel, std::int64_t value,
                    const std::string& iface) {
        if (channel < 1 || channel > 512 || value < 0 || value > 255) return "channel 1–512, value 0–255";
        if (net == "artnet") {
            if (universe < 0 || universe > 32767) return "Art-Net universe 0–32767";
        } else if (universe < 1 || universe > 63999) {
            return "sACN universe 1–63999";
        }
        std::lock_guard l(levelsLock_);
        levels_[{net, universe, channel}] = {static_cast<int>(value), iface};
        return "ok";
    }

    // The level last queued for a channel, nothing when none was.
    std::optional<int> level(const std::string& net, std::int64_t universe, std::int64_t channel) const {
        std::lock_guard l(levelsLock_);
        auto it = levels_.find({net, universe, channel});
        if (it == levels_.end()) return std::nullopt;
        return it->second.first;
    }

private:
    std::atomic<bool> gate_{false};
    mutable std::mutex levelsLock_;
    std::map<std::tuple<std::string, std::int64_t, std::int64_t>, std::pair<int, std::string>> levels_;
};
