/*
 * Holds a locked first-in, first-out line and a flag that lets one hop at a time be queued for it.
 */
#include "engine/DMXChangeHops.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

bool DMXChangeHops::add(Change change) {
    std::lock_guard l(lock_);
    waiting_.push_back(std::move(change));
    return !std::exchange(queued_, true);
}

std::vector<DMXChangeHops::Change> DMXChangeHops::take(std::size_t most) {
    std::lock_guard l(lock_);
    std::size_t count = 0;
    // Counted before its kind is tested, so a subscriber is taken too, as the last: change,
    // subscriber, change gives two.
    while (count < std::min(most, waiting_.size()))
        if (waiting_[count++].kind == Change::Kind::subscriber) break;
    const auto n = static_cast<std::ptrdiff_t>(count);
    std::vector<Change> taken(std::make_move_iterator(waiting_.begin()),
                              std::make_move_iterator(waiting_.begin() + n));
    waiting_.erase(waiting_.begin(), waiting_.begin() + n);
    return taken;
}

bool DMXChangeHops::more() {
    std::lock_guard l(lock_);
    // Under the same lock as add(): a change is either seen here or finds the flag down.
    queued_ = !waiting_.empty();
    return queued_;
}
