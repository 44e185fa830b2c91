#include "model/LogThrottle.h"

#include <algorithm>

namespace {

constexpr char unitSeparator = '\x1F';

}  // namespace

bool LogThrottle::passed(platform::MonoTime since, platform::MonoTime now, double seconds) {
    return now >= since && std::chrono::duration<double>(now - since).count() >= seconds;
}

LogThrottle::Decision LogThrottle::decide(const std::string& key, platform::MonoTime now, bool fired,
                                          const std::string& row, double windowSeconds) {
    Entry* entry = nullptr;
    const Decision d = judge(key, now, fired, windowSeconds, entry);
    if (!d.show) entry->held = Held{row, {}};
    return d;
}

LogThrottle::Decision LogThrottle::judge(const std::string& key, platform::MonoTime now, bool fired,
                                         double windowSeconds, Entry*& entry) {
    prune(now);
    auto [it, added] = keys_.try_emplace(key);
    entry = &it->second;
    if (added) {
        entry->lastShown = now;
        return {true, 1};
    }
    // The window runs from the last row shown, not from the last row held.
    if (fired || now < entry->lastShown || passed(entry->lastShown, now, windowSeconds)) {
        const int n = entry->pending;
        entry->pending = 0;
        entry->held = {};
        entry->lastShown = now;
        return {true, n + 1};
    }
    if (entry->pending++ == 0) holding_.push_back(&*it);
    return {false, 0};
}

std::vector<LogThrottle::Folded> LogThrottle::due(platform::MonoTime now, double windowSeconds) {
    std::vector<Folded> out;
    std::size_t kept = 0;
    for (auto* item : holding_) {
        Entry& e = item->second;
        if (e.pending < 1) continue;  // shown since it began holding
        if (!passed(e.lastShown, now, windowSeconds)) {
            holding_[kept++] = item;
            continue;
        }
        out.push_back({item->first, e.held.text(), e.pending});
        e.pending = 0;
        e.held = {};
        e.lastShown = now;
    }
    holding_.resize(kept);
    std::sort(out.begin(), out.end(), [](const Folded& a, const Folded& b) { return a.key < b.key; });
    return out;
}

void LogThrottle::prune(platform::MonoTime now) {
    if (keys_.size() <= keepKeys) return;
    if (lastPrune_ != platform::distantPastMono() && !passed(lastPrune_, now, forgetAfter)) {
        return;
    }
    lastPrune_ = now;
    // A key with rows held is kept until they are shown: forgetting it would
    // lose the rows and leave them held for good. The keys that stopped
    // holding leave the holding list first, as they may go now.
    std::erase_if(holding_, [](const Keys::value_type* item) { return item->second.pending < 1; });
    std::erase_if(keys_, [now](const Keys::value_type& item) {
        const Entry& e = item.second;
        return e.pending < 1 && passed(e.lastShown, now, forgetAfter);
    });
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
