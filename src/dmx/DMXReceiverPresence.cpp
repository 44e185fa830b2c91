#include "dmx/DMXReceiver.h"

namespace {

constexpr std::size_t maxUniversesHeard = 64;
constexpr std::size_t maxSourcesHeard = 16;

// Keeps the first `cap` members of a set in its own order. Called after each
// insertion, so at most one member is ever over.
template <typename Set>
void keepFirst(Set& set, std::size_t cap) {
    while (set.size() > cap) set.erase(std::prev(set.end()));
}

// Whether inserting a universe would change a set kept to its `cap` first
// members: every datagram notes its universe, and past the cap most of
// them are already there or would be dropped again at once.
bool addsUniverse(const std::set<int>& set, int universe, std::size_t cap) {
    if (set.size() >= cap && universe > *set.rbegin()) return false;
    return !set.contains(universe);
}

} // namespace

void DMXReceiver::notePresence(const std::string& iface, int artUniverse, std::optional<std::string_view> from,
                               platform::MonoTime now) {
    std::lock_guard l(presenceLock_);
    auto it = presenceMap_.find(iface);
    if (it == presenceMap_.end()) it = presenceMap_.emplace(iface, Presence{}).first;
    Presence& p = it->second;
    p.lastArtNet = now;
    if (addsUniverse(p.artUniverses, artUniverse, maxUniversesHeard)) {
        p.artUniverses.insert(artUniverse);
        keepFirst(p.artUniverses, maxUniversesHeard);
    }
    if (from) {
        // An address text fits a string's own buffer: no allocation when it
        // is already known.
        std::string address(*from);
        if (!p.artSources.contains(address)) {
            p.artSources.insert(std::move(address));
            keepFirst(p.artSources, maxSourcesHeard);
        }
    }
}

void DMXReceiver::noteSACNPresence(const std::string& iface, int universe, bool announced, platform::MonoTime now) {
    std::lock_guard l(presenceLock_);
    auto it = presenceMap_.find(iface);
    if (it == presenceMap_.end()) it = presenceMap_.emplace(iface, Presence{}).first;
    Presence& p = it->second;
    (announced ? p.lastSACNAnnounce : p.lastSACN) = now;
    if (addsUniverse(p.sacnUniverses, universe, maxUniversesHeard)) {
        p.sacnUniverses.insert(universe);
        keepFirst(p.sacnUniverses, maxUniversesHeard);
    }
}

std::map<std::string, DMXReceiver::Presence> DMXReceiver::presence() const {
    std::lock_guard l(presenceLock_);
    return {presenceMap_.begin(), presenceMap_.end()};
}
