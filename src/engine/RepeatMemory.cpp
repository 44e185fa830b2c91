/*
 * Keeps one time per pair of entry id and signature in a hash map whose nodes also form a doubly
 * linked list sorted by time. A caller passes the result of find to remember, which moves or
 * creates the node, and forgetOlder then trims from the oldest end. Every map change must keep the
 * list in step, since the links are raw pointers to map nodes.
 */
#include "engine/RepeatMemory.h"

#include <functional>
#include <limits>

// The hash reads the member text, already filled because it is declared before hash; the parameter
// has been moved from by then.
RepeatMemory::Signature::Signature(std::string signature)
    : text(std::move(signature)), hash(std::hash<std::string_view>{}(text)) {}

std::size_t RepeatMemory::Hash::mix(const Uuid& id, std::size_t signatureHash) noexcept {
    return EntryIdHash{}(id) ^ (signatureHash * 0xC2B2AE3D27D4EB4Full);
}

bool RepeatMemory::shorterThan(std::chrono::nanoseconds elapsed, std::int64_t windowMs) {
    constexpr std::int64_t perMs = 1'000'000;
    if (windowMs > std::numeric_limits<std::int64_t>::max() / perMs) return true;
    return elapsed.count() < windowMs * perMs;
}

RepeatMemory::Found RepeatMemory::find(const Uuid& id, const Signature& signature) {
    auto it = keys_.find(KeyView{id, signature.text, signature.hash});
    // The node's address survives rehashing, so it stays usable until that key is erased or the
    // map cleared.
    return it == keys_.end() ? nullptr : &*it;
}

void RepeatMemory::remember(Found found, const Uuid& id, const Signature& signature, platform::MonoTime now) {
    if (!found) {
        // A null found must mean the key is absent: try_emplace would return an existing node, and
        // linking it twice would corrupt the list.
        found = &*keys_.try_emplace(Key{id, signature.text, signature.hash}).first;
    } else {
        unlink(*found);
    }
    found->second.at = now;
    link(*found);
}

void RepeatMemory::unlink(Node& node) {
    Remembered& r = node.second;
    (r.older ? r.older->second.newer : oldest_) = r.newer;
    (r.newer ? r.newer->second.older : newest_) = r.older;
    r.older = r.newer = nullptr;
}

void RepeatMemory::link(Node& node) {
    // After every key of the same time or earlier: a time arriving in order
    // goes at the newest end without a search.
    Node* before = newest_;
    while (before && before->second.at > node.second.at) before = before->second.older;
    Remembered& r = node.second;
    r.older = before;
    // With times 10, 20 and 30 held, a new 20 goes between the old 20 and 30.
    r.newer = before ? before->second.newer : oldest_;
    (r.older ? r.older->second.newer : oldest_) = &node;
    (r.newer ? r.newer->second.older : newest_) = &node;
}

void RepeatMemory::forgetOlder(platform::MonoTime now, std::int64_t horizonMs) {
    while (oldest_) {
        Node* node = oldest_;
        if (shorterThan(std::chrono::duration_cast<std::chrono::nanoseconds>(now - node->second.at), horizonMs)) break;
        // Unlinking comes first because erasing destroys the node and its links.
        unlink(*node);
        keys_.erase(keys_.find(node->first));
    }
}

void RepeatMemory::clear() {
    keys_.clear();
    oldest_ = newest_ = nullptr;
}

std::optional<platform::MonoTime> RepeatMemory::lastFired(std::string_view key) const {
    constexpr std::size_t idLength = 36;
    constexpr std::string_view middle = "|fire|";
    if (key.size() < idLength + middle.size() || key.substr(idLength, middle.size()) != middle) return std::nullopt;
    const auto id = Uuid::parse(key.substr(0, idLength));
    // The id is written in upper case in a key: another spelling names none.
    if (!id || id->text() != key.substr(0, idLength)) return std::nullopt;
    const std::string_view signature = key.substr(idLength + middle.size());
    // This must be the same hash the Signature constructor computes, or a held key would not be
    // found.
    auto it = keys_.find(KeyView{*id, signature, std::hash<std::string_view>{}(signature)});
    if (it == keys_.end()) return std::nullopt;
    return it->second.at;
}
