#include "model/LogThrottle.h"

namespace {

constexpr char unitSeparator = '\x1F';

bool atLeast(platform::MonoClock::duration d, double seconds) {
    return std::chrono::duration<double>(d).count() >= seconds;
}

} // namespace

LogThrottle::Decision LogThrottle::decide(const std::string& key, platform::MonoTime now, bool fired,
                                          const std::string& row, double windowSeconds) {
    const Decision d = judge(key, now, fired, windowSeconds);
    if (!d.show) held_[key] = Held{row, {}};
    return d;
}

LogThrottle::Decision LogThrottle::judge(const std::string& key, platform::MonoTime now, bool fired,
                                         double windowSeconds) {
    prune(now);
    auto last = lastShown_.find(key);
    if (last == lastShown_.end()) {
        lastShown_[key] = now;
        return {true, 1};
    }
    // The window runs from the last row shown, not from the last row held.
    if (fired || now < last->second || atLeast(now - last->second, windowSeconds)) {
        int n = 0;
        if (auto p = pending_.find(key); p != pending_.end()) {
            n = p->second;
            pending_.erase(p);
        }
        held_.erase(key);
        last->second = now;
        return {true, n + 1};
    }
    ++pending_[key];
    return {false, 0};
}

std::vector<LogThrottle::Folded> LogThrottle::due(platform::MonoTime now, double windowSeconds) {
    std::vector<Folded> out;
    for (auto& [key, last] : lastShown_) {
        if (now < last || !atLeast(now - last, windowSeconds)) continue;
        auto p = pending_.find(key);
        if (p == pending_.end() || p->second < 1) continue;
        auto h = held_.find(key);
        out.push_back({key, h == held_.end() ? std::string() : h->second.text(), p->second});
        pending_.erase(p);
        if (h != held_.end()) held_.erase(h);
        last = now;
    }
    return out;  // the map keeps the keys in ascending order
}

void LogThrottle::prune(platform::MonoTime now) {
    if (lastShown_.size() <= keepKeys) return;
    if (lastPrune_ != platform::distantPastMono() && (now < lastPrune_ || !atLeast(now - lastPrune_, forgetAfter))) {
        return;
    }
    lastPrune_ = now;
    for (auto it = lastShown_.begin(); it != lastShown_.end();) {
        const std::string& key = it->first;
        // A key with rows held is kept until they are shown: forgetting it
        // would lose the rows and leave them held for good.
        const bool holding = pending_.count(key) > 0;
        if (!holding && now >= it->second && atLeast(now - it->second, forgetAfter)) {
            held_.erase(key);
            it = lastShown_.erase(it);
        } else {
            ++it;
        }
    }
}

std::string LogThrottle::note(int count) {
    if (count < 2) return {};
    return "  (\xC3\x97" + std::to_string(count) + ")";
}

std::string LogThrottle::row(const std::string& source, const std::string& protocol, const std::string& message) {
    return source + unitSeparator + protocol + unitSeparator + message;
}

LogThrottle::Row LogThrottle::splitRow(const std::string& row) {
    const auto first = row.find(unitSeparator);
    if (first == std::string::npos) return {"", "", row};
    const auto second = row.find(unitSeparator, first + 1);
    if (second == std::string::npos) return {row.substr(0, first), "", row.substr(first + 1)};
    return {row.substr(0, first), row.substr(first + 1, second - first - 1), row.substr(second + 1)};
}
