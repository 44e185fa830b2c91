#pragma once
// A hash of a cue entry's id, and its equality, for the router's maps keyed
// by entry.
#include "model/Uuid.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

struct EntryIdHash {
    std::size_t operator()(const Uuid& id) const noexcept {
        // Read as two words and mixed, not byte by byte: random ids are well
        // mixed already, and hand-written ones that differ in a few bits
        // still spread.
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, id.bytes().data(), 8);
        std::memcpy(&b, id.bytes().data() + 8, 8);
        std::uint64_t h = a * 0x9E3779B97F4A7C15ull;
        h ^= (h >> 29) ^ b;
        h *= 0xBF58476D1CE4E5B9ull;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
};

// Two words compared in place of a byte-wise compare of the 16 bytes.
struct EntryIdEqual {
    bool operator()(const Uuid& a, const Uuid& b) const noexcept {
        std::uint64_t a0 = 0, a1 = 0, b0 = 0, b1 = 0;
        std::memcpy(&a0, a.bytes().data(), 8);
        std::memcpy(&a1, a.bytes().data() + 8, 8);
        std::memcpy(&b0, b.bytes().data(), 8);
        std::memcpy(&b1, b.bytes().data() + 8, 8);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
};
