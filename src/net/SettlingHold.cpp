#include "net/SettlingHold.h"

namespace {
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
} // namespace

std::vector<SettlingHold::Line> SettlingHold::pass(const std::string& kind, const std::string& message,
                                                    bool settling) {
    const bool recovery = startsWith(message, "resolved:");
    if (settling) {
        if (kind == "fault-timing") {
            held_ = message;
            return {};
        }
        if (kind == "fault") {
            held_.reset();
            shown_ = true;
            return {{kind, message}};
        }
        if (held_ && recovery && !shown_) {
            // The late device answered within the settling time: neither the
            // fault nor its recovery is worth a row.
            held_.reset();
            return {};
        }
        if (recovery) {
            // A fault on screen gets its end, whatever was held after it.
            held_.reset();
            shown_ = false;
        }
        return {{kind, message}};
    }
    std::vector<Line> out;
    if (held_) {
        out.push_back({"fault-timing", *held_});
        held_.reset();
        shown_ = true;
    }
    if (startsWith(kind, "fault")) shown_ = true;
    if (recovery) shown_ = false;
    out.push_back({kind, message});
    return out;
}

std::optional<std::string> SettlingHold::close() {
    std::optional<std::string> out = std::move(held_);
    held_.reset();
    if (out) shown_ = true;  // the caller writes it
    return out;
}
