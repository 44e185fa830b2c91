#pragma once
// The router's memory of recent firings, which drops quick repeats of one
// message: for each pair of an entry id and an event's signature, when it
// last passed the repeat check. Written as text, such a key reads as the
// entry id in upper case, "|fire|" and the signature
// ("0F…3A|fire|note|60|100|1").
//
// The keys are held as the id's 16 bytes and the signature with its hash,
// computed once per event, so that a lookup hashes no text. Beside the
// lookup, the keys are linked in the order of their times, oldest first, so
// that forgetting the old ones costs only what is forgotten; times mostly
// arrive in order, and a key heard again then moves to the newest end at
// once.
#include "engine/EntryIdHash.h"
#include "model/Uuid.h"
#include "platform/Clock.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

class RepeatMemory {
public:
    // An event's signature and its hash, made once for all the entries it
    // fires.
    struct Signature {
        std::string text;
        std::size_t hash = 0;
        explicit Signature(std::string signature);
    };

private:
    struct Key {
        Uuid id;
        std::string signature;
        std::size_t signatureHash;
    };
    // A key to look up without copying the signature.
    struct KeyView {
        const Uuid& id;
        std::string_view signature;
        std::size_t signatureHash;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(const Key& k) const noexcept { return mix(k.id, k.signatureHash); }
        std::size_t operator()(const KeyView& k) const noexcept { return mix(k.id, k.signatureHash); }
        static std::size_t mix(const Uuid& id, std::size_t signatureHash) noexcept;
    };
    struct Equal {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const noexcept {
            return a.signatureHash == b.signatureHash && EntryIdEqual{}(a.id, b.id) &&
                   std::string_view(a.signature) == std::string_view(b.signature);
        }
    };
    struct Remembered;
    using Node = std::pair<const Key, Remembered>;
    struct Remembered {
        platform::MonoTime at;
        Node* older = nullptr;
        Node* newer = nullptr;
    };
    using Map = std::unordered_map<Key, Remembered, Hash, Equal>;

public:
    // One remembered key, or none.
    using Found = Node*;

    RepeatMemory() = default;
    RepeatMemory(const RepeatMemory&) = delete;
    RepeatMemory& operator=(const RepeatMemory&) = delete;

    Found find(const Uuid& id, const Signature& signature);
    static platform::MonoTime at(Found found) { return found->second.at; }
    // Records the key's time: `found` is what find answered for it.
    void remember(Found found, const Uuid& id, const Signature& signature, platform::MonoTime now);
    // Whether an interval is shorter than a window in milliseconds. Computed
    // in whole nanoseconds so that 100 ms after a passage is exactly the end
    // of a 100 ms window, and so that a window too long for the clock's range
    // (a hand-written show may hold any 64-bit number) counts as endless
    // instead of overflowing.
    static bool shorterThan(std::chrono::nanoseconds elapsed, std::int64_t windowMs);

    // Forgets the keys recorded horizonMs or longer before now.
    void forgetOlder(platform::MonoTime now, std::int64_t horizonMs);
    void clear();
    std::size_t size() const { return keys_.size(); }

    // The time of a key written as text; nothing for a key not held, or
    // for text that is not a key.
    std::optional<platform::MonoTime> lastFired(std::string_view key) const;

private:
    Map keys_;
    Node* oldest_ = nullptr;
    Node* newest_ = nullptr;

    void unlink(Node& node);
    // Links the node at its place in time order, searched from the newest.
    void link(Node& node);
};
