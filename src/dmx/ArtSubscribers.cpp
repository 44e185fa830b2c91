/*
 * Keeps a map from target to node address to last-heard time; note inserts or refreshes entries,
 * expire removes stale ones, and count_ tracks the total across targets.
 */
#include "dmx/ArtSubscribers.h"

ArtSubscribers::Noted ArtSubscribers::note(const DMXTarget& target, const std::string& ip, Time now) {
    if (auto t = byTarget_.find(target); t != byTarget_.end()) {
        if (auto n = t->second.find(ip); n != t->second.end()) {
            n->second = now;
            return Noted::again;
        }
        if (t->second.size() >= maxPerTarget) return Noted::refused;
    }
    // Tested before operator[] creates anything, so a refusal leaves no empty target behind for
    // has() to report.
    if (count_ >= maxNodes) return Noted::refused;
    byTarget_[target][ip] = now;
    ++count_;
    return Noted::added;
}

void ArtSubscribers::expire(Time now, Time::duration keep) {
    for (auto t = byTarget_.begin(); t != byTarget_.end();) {
        auto& nodes = t->second;
        // A node heard exactly keep ago is dropped too: with now 100 and keep 10, time 90 goes and
        // 91 stays.
        count_ -= static_cast<std::size_t>(
            std::erase_if(nodes, [&](const auto& node) { return !(node.second > now - keep); }));
        t = nodes.empty() ? byTarget_.erase(t) : std::next(t);
    }
}

std::vector<std::string> ArtSubscribers::nodes(const DMXTarget& target) const {
    std::vector<std::string> out;
    if (auto it = byTarget_.find(target); it != byTarget_.end())
        for (const auto& [ip, _] : it->second) out.push_back(ip);
    return out;
}
