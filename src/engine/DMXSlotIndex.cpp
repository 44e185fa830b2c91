/*
 * Groups the aliases by network word and universe, then answers which alias a received level
 * belongs to. The constructor lays each group out as one contiguous run in filed_ and enters its
 * start and length in slots_, a hash table with linear probing. A lookup probes for the same pair
 * and scans that run alone.
 */
#include "engine/DMXSlotIndex.h"

#include "model/DMXNet.h"

#include <functional>
#include <unordered_map>

namespace {

struct ShowUniverse {
    bool sacn = false;
    std::int64_t universe = 0;
    bool operator==(const ShowUniverse&) const = default;
};
struct ShowUniverseHash {
    std::size_t operator()(const ShowUniverse& k) const { return std::hash<std::int64_t>{}(k.universe) * 2 + k.sacn; }
};

}  // namespace

DMXSlotIndex::DMXSlotIndex(const std::vector<DMXAlias>& aliases, const std::map<std::string, std::string>& pins) {
    // Gathered by universe first, in show order, then laid out flat.
    std::unordered_map<ShowUniverse, std::vector<Filed>, ShowUniverseHash> byUniverse;
    std::vector<ShowUniverse> order;
    for (const auto& alias : aliases) {
        Filed filed{&alias, nullptr};
        // An empty pin is filed as null, like a missing one. The pointer aims into the caller's
        // map.
        if (auto pin = pins.find(alias.name); pin != pins.end() && !pin->second.empty()) filed.pin = &pin->second;
        const ShowUniverse key{DMXNet::isSACN(alias.net), alias.universe};
        auto& list = byUniverse[key];
        if (list.empty()) order.push_back(key);
        list.push_back(filed);
    }
    // At least twice as many slots as universes, so a probe always meets a free slot and ends: 4
    // universes keep 8 slots, 5 need 10 and get 16. A power of two lets size - 1 serve as the
    // mask.
    std::size_t size = 8;
    while (size < order.size() * 2) size *= 2;
    slots_.resize(size);
    filed_.reserve(aliases.size());
    for (const auto& key : order) {
        const auto& list = byUniverse[key];
        // A zero count marks a free slot; this works because every list filed here holds at least
        // one alias.
        std::size_t at = hashOf(key.sacn, key.universe) & (size - 1);
        while (slots_[at].count) at = (at + 1) & (size - 1);
        slots_[at] = Slot{key.universe, static_cast<std::uint32_t>(filed_.size()), static_cast<std::uint32_t>(list.size()),
                          key.sacn};
        filed_.insert(filed_.end(), list.begin(), list.end());
    }
}

const DMXAlias* DMXSlotIndex::find(const std::string& net, std::int64_t universe, const std::string& iface) const {
    // The show's text may be "SACN" or "ArtNet"; the receiver says "sacn" or
    // "artnet". Both sides are compared as their canonical word, which is
    // sACN's or else Art-Net's.
    const bool sacn = DMXNet::isSACN(net);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hashOf(sacn, universe) & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (!slot.count) return nullptr;
        if (slot.universe != universe || slot.sacn != sacn) continue;
        // The scan goes on past an unpinned alias, since a later pinned one wins: with A unpinned
        // and B pinned to "eth1", "eth1" gets B and "eth2" gets A.
        const DMXAlias* unpinned = nullptr;
        for (std::uint32_t i = slot.first; i < slot.first + slot.count; ++i) {
            const Filed& f = filed_[i];
            if (f.pin) {
                if (*f.pin == iface) return f.alias;
            } else if (!unpinned) {
                unpinned = f.alias;
            }
        }
        return unpinned;
    }
}
