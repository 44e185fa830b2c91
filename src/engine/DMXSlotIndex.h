#pragma once
// The show's DMX aliases filed by network word and universe, for the level
// changes of one burst: each change finds its alias among the few filed
// under its universe instead of reading every alias of the show, and the
// canonical word of each alias's network is made once, not once per change.
// Built from the aliases and pins as they stand; it holds pointers into
// them, so it lives no longer than a pass over changes that edits neither.
#include "model/DMXAlias.h"

#include <cstdint>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class DMXSlotIndex {
public:
    DMXSlotIndex(const std::vector<DMXAlias>& aliases, const std::map<std::string, std::string>& pins);

    // The alias a universe of a network ("sacn", "artnet" in any case)
    // received on an interface belongs to: the first alias pinned to that
    // interface, else the first alias pinned nowhere (an empty pin is none);
    // an alias pinned to another interface never. Null when none.
    const DMXAlias* find(const std::string& net, std::int64_t universe, const std::string& iface) const;

private:
    struct Filed {
        const DMXAlias* alias = nullptr;
        const std::string* pin = nullptr;  // null: pinned nowhere
    };
    // Keyed by network (sACN or not: every other word is Art-Net) and
    // universe, hashed: every change of a fade over hundreds of universes
    // looks here.
    struct Key {
        bool sacn = false;
        std::int64_t universe = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<std::int64_t>{}(k.universe) * 2 + (k.sacn ? 1 : 0);
        }
    };
    std::unordered_map<Key, std::vector<Filed>, KeyHash> byUniverse_;
};
