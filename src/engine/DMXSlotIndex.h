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
#include <map>
#include <string>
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
    // universe, in one flat table probed in place: every change of a fade
    // over hundreds of universes looks here, with the main thread's caches
    // cold from painting, so a look touches one slot and the aliases filed
    // together after it, not a bucket, a node and a list apart.
    struct Slot {
        std::int64_t universe = 0;
        std::uint32_t first = 0;  // the slot's aliases in filed_, in show order
        std::uint32_t count = 0;  // 0: a free slot
        bool sacn = false;
    };
    static std::size_t hashOf(bool sacn, std::int64_t universe) {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(universe) * 2 + (sacn ? 1 : 0)) *
                                        0x9E3779B97F4A7C15ull >> 32);
    }
    std::vector<Slot> slots_;  // a power of two, at most half used
    std::vector<Filed> filed_;
};
