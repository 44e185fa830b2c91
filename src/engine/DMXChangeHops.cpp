#include "engine/DMXChangeHops.h"

#include <utility>

std::shared_ptr<DMXChangeHops::Batch> DMXChangeHops::add(Change change) {
    std::lock_guard l(lock_);
    std::shared_ptr<Batch> fresh;
    if (!open_ || open_->taken) {
        open_ = std::make_shared<Batch>();
        fresh = open_;
    }
    open_->changes.push_back(std::move(change));
    return fresh;
}

void DMXChangeHops::close() {
    std::lock_guard l(lock_);
    open_.reset();
}

std::vector<DMXChangeHops::Change> DMXChangeHops::take(Batch& batch) {
    std::lock_guard l(lock_);
    batch.taken = true;
    return std::exchange(batch.changes, {});
}
