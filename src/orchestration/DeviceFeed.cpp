/*
 * Gathers work posted from a client's queue under one mutex and runs it on the main thread in
 * batches. The first item posted sends a hop; `drain` then swaps out the whole batch in one locked
 * step and runs it unlocked, items first and the pending state change last. `keyed_` and `states_`
 * hold positions in `items_`, so they must be cleared or rebuilt whenever items move. `drain` also
 * arms the timers that bring it back for a state change or a count that is not yet due.
 */
#include "orchestration/DeviceFeed.h"

#include "orchestration/DeviceStateKey.h"
#include "platform/Dispatch.h"

#include <limits>
#include <utility>

// The constructor is private, which rules out `make_shared`; the feed must be shared-owned because
// its hops and timers call `shared_from_this`.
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

void DeviceFeed::postEvent(const std::string& kind, const std::string& text, Lines work) {
    if (!tellsState(kind)) return postCounted([work = std::move(work)] { work(1); }, streamWaiting_);
    postStateLine(kind + "/" + DeviceStateKey::of(kind, text), std::move(work));
}

void DeviceFeed::postStateLine(std::string state, Lines work) {
    std::lock_guard l(m_);
    Item item{std::nullopt, nullptr, std::move(state), std::move(work), 1};
    // No hop is needed here: an item still in `items_` means one is already on its way. This
    // branch comes before the room check, so a waiting state is updated even when the room is
    // full.
    if (const auto it = states_.find(item.state); it != states_.end()) {
        // The state changed again before the main thread's turn: its latest
        // line goes last, after what was said since the earlier one, and
        // stands for both.
        Item& earlier = items_[it->second];
        item.lines = earlier.lines < std::numeric_limits<int>::max() ? earlier.lines + 1 : earlier.lines;
        // The emptied item keeps its slot, so the positions held in the two maps stay right.
        earlier.stateWork = nullptr;
        ++superseded_;
        it->second = items_.size();
        items_.push_back(std::move(item));
        dropSupersededLocked();
        return;
    }
    if (stateLinesWaiting_ >= maxWaiting) {
        ++leftOut_;
        return;
    }
    ++stateLinesWaiting_;
    states_.emplace(item.state, items_.size());
    items_.push_back(std::move(item));
    hopLocked();
}

void DeviceFeed::dropSupersededLocked() {
    // Compacts only when at least 256 slots are empty and they make up half the list: 256 of 500
    // compacts, 256 of 600 waits. This keeps the copying rare under the lock.
    if (superseded_ < maxWaiting || superseded_ * 2 < items_.size()) return;
    std::vector<Item> kept;
    kept.reserve(items_.size() - superseded_);
    keyed_.clear();
    states_.clear();
    for (auto& item : items_) {
        if (item.gone()) continue;
        if (item.key) keyed_[*item.key] = kept.size();
        if (!item.state.empty()) states_[item.state] = kept.size();
        kept.push_back(std::move(item));
    }
    items_.swap(kept);
    superseded_ = 0;
}

void DeviceFeed::postCounted(std::function<void()> work, std::size_t& waiting) {
    std::lock_guard l(m_);
    // The newest item is the one refused: with 256 waiting, the 257th is counted and dropped.
    if (waiting >= maxWaiting) {
        ++leftOut_;
        return;
    }
    ++waiting;
    items_.push_back({std::nullopt, std::move(work), {}, nullptr, 1});
    hopLocked();
}

void DeviceFeed::postLatest(std::int64_t key, std::function<void()> work) {
    std::lock_guard l(m_);
    if (const auto it = keyed_.find(key); it != keyed_.end()) {
        items_[it->second].work = std::move(work);
        ++replaced_;
        return;
    }
    // Only a new key can be refused; a waiting key was replaced above.
    if (keyed_.size() >= maxKeys) {
        ++leftOut_;
        return;
    }
    keyed_.emplace(key, items_.size());
    items_.push_back({key, std::move(work), {}, nullptr, 1});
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
    // `armed` refers to a member of this feed, which `self` keeps alive until the timer fires. It
    // is cleared before `drain` so that `drain` can arm it again.
    platform::DispatchQueue::main()->after(platform::fromSeconds(seconds), [self = shared_from_this(), &armed] {
        armed = false;
        if (!self->alive_.expired()) self->drain();
    });
}

bool DeviceFeed::stateDue(platform::MonoTime now) const {
    // A clock reading earlier than the last run counts as due, so a state is not held back by it.
    return stateRan_ == platform::distantPastMono() || now < stateRan_ ||
           platform::seconds(now - stateRan_) >= stateEvery;
}

void DeviceFeed::drain() {
    const auto now = platform::monoNow();
    std::vector<Item> items;
    std::function<void()> state;
    {
        // The lock ends before any work runs, so work may post to this same feed; that lands in
        // the fresh list with a new hop.
        std::lock_guard l(m_);
        hopOnItsWay_ = false;
        items.swap(items_);
        keyed_.clear();
        states_.clear();
        superseded_ = 0;
        streamWaiting_ = 0;
        stateLinesWaiting_ = 0;
        if (state_ && stateDue(now)) {
            state = std::move(state_);
            // A moved-from function has no certain value, and `state_` being empty is what says
            // nothing waits.
            state_ = nullptr;
        }
        unsaidLeftOut_ += leftOut_;
        unsaidReplaced_ += replaced_;
        leftOut_ = replaced_ = 0;
    }
    for (auto& item : items) {
        // Checked before each item, since an earlier one may have ended the application's
        // lifetime.
        if (alive_.expired()) return;
        if (item.stateWork) item.stateWork(item.lines);
        else if (item.work) item.work();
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
    // If the last state ran 0.04 s ago, the timer is set for the remaining 0.06 s.
    if (stateWaits) after(stateEvery - platform::seconds(now - stateRan_), stateTimer_);
    sayCounts(now);
}

void DeviceFeed::sayCounts(platform::MonoTime now) {
    if (unsaidLeftOut_ == 0 && unsaidReplaced_ == 0) return;
    // Counts held here keep adding up until the timer's `drain` comes back to say them together.
    if (said_ != platform::distantPastMono() && now >= said_ && platform::seconds(now - said_) < sayEvery) {
        after(sayEvery - platform::seconds(now - said_), sayTimer_);
        return;
    }
    said_ = now;
    const long long leftOut = unsaidLeftOut_, replaced = unsaidReplaced_;
    unsaidLeftOut_ = unsaidReplaced_ = 0;
    if (say_ && !alive_.expired()) say_(leftOut, replaced);
}
