#pragma once
// A hash of a cue entry's id for the router's maps keyed by entry.
#include "model/Uuid.h"

#include <cstddef>
#include <cstdint>

struct EntryIdHash {
    std::size_t operator()(const Uuid& id) const noexcept {
        // Random UUIDs: their bytes are already well mixed.
        std::size_t h = 0;
        for (std::uint8_t b : id.bytes()) h = h * 131 + b;
        return h;
    }
};
