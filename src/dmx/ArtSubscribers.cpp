#include "dmx/ArtSubscribers.h"

bool ArtSubscribers::note(const DMXTarget& target, const std::string& ip, Time now) {
    auto& nodes = byTarget_[target];
    const bool isNew = !nodes.contains(ip);
    nodes[ip] = now;
    return isNew;
}

void ArtSubscribers::expire(Time now, Time::duration keep) {
    for (auto t = byTarget_.begin(); t != byTarget_.end();) {
        auto& nodes = t->second;
        std::erase_if(nodes, [&](const auto& node) { return !(node.second > now - keep); });
        t = nodes.empty() ? byTarget_.erase(t) : std::next(t);
    }
}

std::vector<std::string> ArtSubscribers::nodes(const DMXTarget& target) const {
    std::vector<std::string> out;
    if (auto it = byTarget_.find(target); it != byTarget_.end())
        for (const auto& [ip, _] : it->second) out.push_back(ip);
    return out;
}
