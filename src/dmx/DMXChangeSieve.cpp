#include "dmx/DMXChangeSieve.h"

#include "model/DMXNet.h"

#include <charconv>

bool DMXChangeSieve::sacnWord(const std::string& net) {
    // The receiver says "sacn" or "artnet"; any other word is read as the
    // show's texts are.
    if (net == DMXNet::sacn) return true;
    if (net == DMXNet::artnet) return false;
    return DMXNet::isSACN(net);
}

void DMXChangeSieve::rowKey(std::string& into, const std::string& net, std::int64_t universe, std::int64_t channel,
                            const std::string& iface) {
    char digits[24];
    const auto number = [&](std::int64_t n) {
        into.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    };
    into.assign(net);
    into += '/';
    number(universe);
    into += '/';
    number(channel);
    into += '/';
    into += iface;
}

std::string DMXChangeSieve::rowKey(const Change& change) {
    std::string key;
    rowKey(key, change.net, change.universe, change.channel, change.iface);
    return key;
}

void DMXChangeSieve::setPlan(Plan plan) {
    auto made = std::make_shared<const Plan>(std::move(plan));
    std::lock_guard l(lock_);
    plan_ = std::move(made);
    ++generation_;
    last_.clear();
}

void DMXChangeSieve::invalidate() {
    std::lock_guard l(lock_);
    ++generation_;
}

void DMXChangeSieve::baseline(const Change& change) {
    std::lock_guard l(lock_);
    if (!plan_) return;
    const Channel at{sacnWord(change.net), change.universe, change.channel};
    if (!plan_->windows.contains(at)) return;
    // The router takes this level as the edges' starting point.
    last_[at] = Last{change.value, change.iface, generation_};
}

bool DMXChangeSieve::crosses(const Channel& at, const Change& change) {
    const auto windows = plan_->windows.find(at);
    if (windows == plan_->windows.end()) return false;
    auto [known, fresh] = last_.try_emplace(at);
    Last& last = known->second;
    bool moves = fresh || last.generation != generation_ || last.iface != change.iface;
    for (std::size_t i = 0; !moves && i < windows->second.size(); ++i) {
        const auto [lo, hi] = windows->second[i];
        const bool was = lo <= last.value && last.value <= hi;
        const bool is = lo <= change.value && change.value <= hi;
        moves = was != is;
    }
    if (moves) {
        // The router's edges now stand at this level.
        last.value = change.value;
        if (last.iface != change.iface) last.iface = change.iface;
        last.generation = generation_;
    }
    return moves;
}

void DMXChangeSieve::handOn(const std::string& key) {
    auto [it, added] = onTheirWay_.try_emplace(key, 0);
    ++it->second;
}

std::optional<DMXChangeSieve::Handed> DMXChangeSieve::sift(const Change& change) {
    std::lock_guard l(lock_);
    if (!plan_) {
        handOn(rowKey(change));
        return Handed{true, std::nullopt};
    }
    const Channel at{sacnWord(change.net), change.universe, change.channel};
    if (plan_->gate && *plan_->gate == at) return Handed{true, std::nullopt};

    rowKey(key_, change.net, change.universe, change.channel, change.iface);

    const bool moves = plan_->always.contains(at) || crosses(at, change);
    if (moves) {
        handOn(key_);
        return Handed{true, std::nullopt};
    }
    if (const auto waiting = onTheirWay_.find(key_); waiting != onTheirWay_.end()) {
        ++waiting->second;
        return Handed{false, std::nullopt};
    }
    const auto decision = rows_.decideLazily(key_, change.at, false, [this, change] {
        return heldRowText ? heldRowText(change) : std::string();
    });
    if (!decision.show) return std::nullopt;
    return Handed{false, decision};
}

LogThrottle::Decision DMXChangeSieve::judge(const std::string& key, platform::MonoTime at, bool fired,
                                            std::function<std::string()> makeRow) {
    std::lock_guard l(lock_);
    settle(key);
    return rows_.decideLazily(key, at, fired, std::move(makeRow));
}

void DMXChangeSieve::release(const std::string& key) {
    std::lock_guard l(lock_);
    settle(key);
}

void DMXChangeSieve::settle(const std::string& key) {
    if (const auto waiting = onTheirWay_.find(key); waiting != onTheirWay_.end() && --waiting->second <= 0)
        onTheirWay_.erase(waiting);
}

std::vector<LogThrottle::Folded> DMXChangeSieve::due(platform::MonoTime now) {
    std::lock_guard l(lock_);
    return rows_.due(now, LogThrottle::window);
}

std::size_t DMXChangeSieve::channelsKnown() const {
    std::lock_guard l(lock_);
    return last_.size();
}
