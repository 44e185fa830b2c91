#include "net/SettlingHold.h"

namespace {
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
} // namespace

std::vector<SettlingHold::Line> SettlingHold::pass(const std::string& kind, const std::string& message,
                                                    bool settling) {
    if (settling) {
        if (kind == "fault-timing") {
            held_ = message;
            return {};
        }
        if (kind == "fault") {
            held_.reset();
            faultShown_ = true;
            return {{kind, message}};
        }
        if (startsWith(message, "resolved:")) {
            // The late device answered within the settling time: neither a
            // held fault nor its recovery is worth a row. But a fault row
            // already written gets its recovery, whatever was held since.
            const bool say = faultShown_ || !held_;
            held_.reset();
            faultShown_ = false;
            if (!say) return {};
        }
        return {{kind, message}};
    }
    std::vector<Line> out;
    if (held_) {
        out.push_back({"fault-timing", *held_});
        held_.reset();
    }
    out.push_back({kind, message});
    return out;
}

std::optional<std::string> SettlingHold::close() {
    std::optional<std::string> out = std::move(held_);
    held_.reset();
    return out;
}
