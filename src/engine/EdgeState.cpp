/*
 * Stores a flag per entry id and maintains a derived set of the range ids held inside. Writes
 * adjust that set only while it matches the table's generation; otherwise rangesInside() rebuilds
 * it from the stored flags.
 */
#include "engine/EdgeState.h"

bool EdgeState::inside(const Uuid& id) const {
    auto it = states_.find(id);
    return it != states_.end() && it->second;
}

void EdgeState::set(const Uuid& id, bool inside) {
    states_[id] = inside;
    changed(id, inside);
}

bool EdgeState::exchange(const Uuid& id, bool inside) {
    auto it = states_.find(id);
    const bool was = it != states_.end() && it->second;
    // An unchanged flag needs no write, and an unknown id set to outside returns here without
    // being stored.
    if (was == inside) return was;
    if (it != states_.end()) it->second = inside;
    else states_.emplace(id, inside);
    changed(id, inside);
    return was;
}

void EdgeState::changed(const Uuid& id, bool inside) {
    // Out of date with the table, the set is made again when next read.
    if (rangesOfGeneration_ != table_.generation()) return;
    if (!inside) rangesInside_.erase(id);
    else if (table_.hasRange(id)) rangesInside_.insert(id);
}

std::size_t EdgeState::erase(const Uuid& id) {
    rangesInside_.erase(id);
    return states_.erase(id);
}

void EdgeState::clear() {
    states_.clear();
    rangesInside_.clear();
}

// The reference is to the live set: a later write can insert or erase in it, so iterators held
// across set() or exchange() may become invalid.
const EdgeState::Ids& EdgeState::rangesInside() const {
    if (rangesOfGeneration_ != table_.generation()) {
        rangesInside_.clear();
        for (const auto& [id, inside] : states_) {
            if (inside && table_.hasRange(id)) rangesInside_.insert(id);
        }
        rangesOfGeneration_ = table_.generation();
    }
    return rangesInside_;
}
