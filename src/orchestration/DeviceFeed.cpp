#include "orchestration/DeviceFeed.h"

#include "platform/Dispatch.h"

#include <utility>

std::shared_ptr<DeviceFeed> DeviceFeed::make(std::weak_ptr<void> alive, Say say) {
    return std::shared_ptr<DeviceFeed>(new DeviceFeed(std::move(alive), std::move(say)));
}

void DeviceFeed::hopLocked() {
    if (hopOnItsWay_) return;
    hopOnItsWay_ = true;
    // Held strongly: what a client said just before it was let go still
    // reaches the main thread.
    platform::DispatchQueue::main()->async([self = shared_from_this()] {
        if (!self->alive_.expired()) self->drain();
    });
}

void DeviceFeed::post(std::function<void()> work) { postCounted(std::move(work), streamWaiting_); }

void DeviceFeed::postEvent(const std::string& kind, std::function<void()> work) {
    postCounted(std::move(work), tellsState(kind) ? stateLinesWaiting_ : streamWaiting_);
}

void DeviceFeed::postCounted(std::function<void()> work, std::size_t& waiting) {
    std::lock_guard l(m_);
    if (waiting >= maxWaiting) {
        ++leftOut_;
        return;
    }
    ++waiting;
    items_.push_back({std::nullopt, std::move(work)});
    hopLocked();
}

void DeviceFeed::postLatest(std::int64_t key, std::function<void()> work) {
    std::lock_guard l(m_);
    if (const auto it = keyed_.find(key); it != keyed_.end()) {
        items_[it->second].work = std::move(work);
        ++replaced_;
        return;
    }
    if (keyed_.size() >= maxKeys) {
        ++leftOut_;
        return;
    }
    keyed_.emplace(key, items_.size());
    items_.push_back({key, std::move(work)});
    hopLocked();
}

void DeviceFeed::postState(std::function<void()> work) {
    std::lock_guard l(m_);
    const bool waiting = static_cast<bool>(state_);
    state_ = std::move(work);
    // A state already waiting is on its way, or waits out its pace.
    if (!waiting) hopLocked();
}

void DeviceFeed::after(double seconds, bool& armed) {
    if (armed) return;
    armed = true;
    platform::DispatchQueue::main()->after(platform::fromSeconds(seconds), [self = shared_from_this(), &armed] {
        armed = false;
        if (!self->alive_.expired()) self->drain();
    });
}

bool DeviceFeed::stateDue(platform::MonoTime now) const {
    return stateRan_ == platform::distantPastMono() || now < stateRan_ ||
           platform::seconds(now - stateRan_) >= stateEvery;
}

void DeviceFeed::drain() {
    const auto now = platform::monoNow();
    std::vector<Item> items;
    std::function<void()> state;
    {
        std::lock_guard l(m_);
        hopOnItsWay_ = false;
        items.swap(items_);
        keyed_.clear();
        streamWaiting_ = 0;
        stateLinesWaiting_ = 0;
        if (state_ && stateDue(now)) {
            state = std::move(state_);
            state_ = nullptr;
        }
        unsaidLeftOut_ += leftOut_;
        unsaidReplaced_ += replaced_;
        leftOut_ = replaced_ = 0;
    }
    for (auto& item : items) {
        if (alive_.expired()) return;
        item.work();
    }
    if (state && !alive_.expired()) {
        stateRan_ = now;
        state();
    }
    bool stateWaits = false;
    {
        std::lock_guard l(m_);
        stateWaits = static_cast<bool>(state_);
    }
    if (stateWaits) after(stateEvery - platform::seconds(now - stateRan_), stateTimer_);
    sayCounts(now);
}

void DeviceFeed::sayCounts(platform::MonoTime now) {
    if (unsaidLeftOut_ == 0 && unsaidReplaced_ == 0) return;
    if (said_ != platform::distantPastMono() && now >= said_ && platform::seconds(now - said_) < sayEvery) {
        after(sayEvery - platform::seconds(now - said_), sayTimer_);
        return;
    }
    said_ = now;
    const long long leftOut = unsaidLeftOut_, replaced = unsaidReplaced_;
    unsaidLeftOut_ = unsaidReplaced_ = 0;
    if (say_ && !alive_.expired()) say_(leftOut, replaced);
}
