#include "model/LogThrottle.h"

#include <algorithm>

namespace {

constexpr char unitSeparator = '\x1F';
// What a kept key costs beside its text: the map's node and the entry.
constexpr std::size_t entryBytes = 128;

// The family of a key: its text before the first "/", the whole key
// without one. The callers' keys begin with a fixed word ("osc/", "cc/").
std::string familyOf(const std::string& key) {
    const auto slash = key.find('/');
    return slash == std::string::npos ? key : key.substr(0, slash);
}

}  // namespace

const char* const LogThrottle::floodText =
    "a flood of new addresses \u2014 beyond a few a second their rows are not shown one by one but counted "
    "in one \u201C\u2026 and N more addresses\u201D row a second";

std::string LogThrottle::moreText(long long count) {
    return "\u2026 and " + std::to_string(count) + (count == 1 ? " more address" : " more addresses");
}

std::string LogThrottle::heldBackText(long long count) {
    return "\u2026 and " + std::to_string(count) +
           " more rows not shown \u2014 messages from the network arrive faster than " +
           std::to_string(static_cast<int>(sharedRowsPerSecond)) + " rows a second can tell";
}

bool LogThrottle::isShared(const std::string& key) const {
    for (const auto& family : shared_)
        if (key.starts_with(family) && (key.size() == family.size() || key[family.size()] == '/')) return true;
    return false;
}

bool LogThrottle::takeRow(platform::MonoTime now) {
    if (rowTokensAt_ == platform::distantPastMono() || now < rowTokensAt_) {
        rowTokensAt_ = now;
    } else {
        rowTokens_ =
            std::min(sharedRowBurst, rowTokens_ + platform::seconds(now - rowTokensAt_) * sharedRowsPerSecond);
        rowTokensAt_ = now;
    }
    if (rowTokens_ < 1.0) return false;
    rowTokens_ -= 1.0;
    return true;
}

LogThrottle::Held* LogThrottle::holdBack(long long count) {
    heldBack_.count += count;
    return &heldBack_.latest;
}

bool LogThrottle::passed(platform::MonoTime since, platform::MonoTime now, double seconds) {
    return now >= since && std::chrono::duration<double>(now - since).count() >= seconds;
}

LogThrottle::Decision LogThrottle::decide(const std::string& key, platform::MonoTime now, bool fired,
                                          const std::string& row, double windowSeconds) {
    Held* slot = nullptr;
    const Decision d = judge(key, now, fired, windowSeconds, row.size(), slot);
    if (slot) keep(*slot, Held{row, {}});
    return d;
}

LogThrottle::Decision LogThrottle::decideLazily(const std::string& key, platform::MonoTime now, bool fired,
                                                std::function<std::string()> makeRow, double windowSeconds) {
    Held* slot = nullptr;
    const Decision d = judge(key, now, fired, windowSeconds, 0, slot);
    if (slot) keep(*slot, Held{{}, std::move(makeRow)});
    return d;
}

void LogThrottle::keep(Held& slot, Held held) {
    // The one row a family's overflow keeps is not a key's, and not counted.
    const bool counted = !overflowSlot(slot);
    if (counted) bytes_ -= std::min(bytes_, costOf(slot));
    if (counted) bytes_ += costOf(held);
    slot = std::move(held);
}

bool LogThrottle::overflowSlot(const Held& slot) const {
    if (&heldBack_.latest == &slot) return true;
    for (const auto& entry : overflow_)
        if (&entry.second.latest == &slot) return true;
    return false;
}

bool LogThrottle::roomFor(std::size_t cost) const {
    return keys_.size() < maxKeys && bytes_ + cost <= maxBytes;
}

bool LogThrottle::admit(std::size_t cost, platform::MonoTime now) {
    if (roomFor(cost) && keys_.size() < keepKeys) return true;
    if (!takeNewKey(now)) return false;
    return roomFor(cost) || makeRoom(cost);
}

bool LogThrottle::makeRoom(std::size_t cost) {
    // A full table takes a new key in place of those used least recently,
    // however few keys there are: a handful of huge addresses must not shut
    // every later one out until a restart. A key with rows held is kept
    // until they are shown.
    Node* node = oldest_;
    for (std::size_t n = 0; node && !roomFor(cost) && n < forgetPerCall; ++n) {
        Node* next = node->second.newer;
        if (!node->second.listed) forget(node);
        node = next;
    }
    return roomFor(cost);
}

void LogThrottle::forget(Node* node) {
    unlink(node);
    bytes_ -= std::min(bytes_, node->first.size() + entryBytes + costOf(node->second.held));
    keys_.erase(keys_.find(node->first));
}

bool LogThrottle::takeNewKey(platform::MonoTime now) {
    if (tokensAt_ == platform::distantPastMono() || now < tokensAt_) {
        tokensAt_ = now;
    } else {
        tokens_ = std::min(newKeyBurst, tokens_ + platform::seconds(now - tokensAt_) * newKeysPerSecond);
        tokensAt_ = now;
    }
    if (tokens_ < 1.0) return false;
    tokens_ -= 1.0;
    return true;
}

LogThrottle::Decision LogThrottle::judge(const std::string& key, platform::MonoTime now, bool fired,
                                         double windowSeconds, std::size_t rowBytes, Held*& slot) {
    slot = nullptr;
    prune(now);
    auto it = keys_.find(key);
    if (it == keys_.end()) {
        const std::size_t cost = key.size() + rowBytes + entryBytes;
        if (!admit(cost, now)) {
            // Not kept: a row that fired a cue still shows; any other is
            // counted with its family's.
            if (fired) return {true, 1};
            Overflow& over = overflow_[familyOf(key)];
            ++over.count;
            over.last = now;
            slot = &over.latest;
            return {false, 0};
        }
        it = keys_.try_emplace(key).first;
        bytes_ += key.size() + entryBytes;
        it->second.lastShown = now;
        linkNewest(&*it);
        return {true, 1};
    }
    Entry& entry = it->second;
    // The window runs from the last row shown, not from the last row held.
    if (fired || now < entry.lastShown || passed(entry.lastShown, now, windowSeconds)) {
        const int n = entry.pending;
        entry.pending = 0;
        keep(entry.held, {});
        entry.lastShown = now;
        unlink(&*it);
        linkNewest(&*it);
        // The key's window starts again either way; beyond the shared pace
        // its rows are counted with the others held back.
        if (!fired && isShared(key) && !takeRow(now)) {
            slot = holdBack(n + 1);
            return {false, 0};
        }
        return {true, n + 1};
    }
    if (entry.pending++ == 0 && !entry.listed) {
        entry.listed = true;
        holding_.push_back(&*it);
    }
    slot = &entry.held;
    return {false, 0};
}

std::vector<LogThrottle::Folded> LogThrottle::due(platform::MonoTime now, double windowSeconds) {
    prune(now);
    std::vector<Folded> out;
    std::size_t kept = 0;
    for (auto* item : holding_) {
        Entry& e = item->second;
        if (e.pending < 1) {  // shown since it began holding
            e.listed = false;
            continue;
        }
        if (!passed(e.lastShown, now, windowSeconds)) {
            holding_[kept++] = item;
            continue;
        }
        if (isShared(item->first) && !takeRow(now)) {
            Held latest = e.held;
            keep(*holdBack(e.pending), std::move(latest));
        } else {
            out.push_back({item->first, e.held.text(), e.pending});
        }
        e.pending = 0;
        keep(e.held, {});
        e.lastShown = now;
        e.listed = false;
        unlink(item);
        linkNewest(item);
    }
    holding_.resize(kept);
    for (auto& [family, over] : overflow_) {
        if (over.count < 1) {
            // Calm long enough: a new flood is said again.
            if (over.said && passed(over.last, now, forgetAfter)) over.said = false;
            continue;
        }
        const Row latest = splitRow(over.latest.text());
        if (!over.said) {
            over.said = true;
            out.push_back({family + "/", row(latest.source, latest.protocol, floodText), 1});
        }
        // After the family's own keys ("/" sorts before U+007F).
        out.push_back({family + "/\x7F", row(latest.source, latest.protocol, moreText(over.count)), 1});
        over.count = 0;
        keep(over.latest, {});
    }
    if (heldBack_.count > 0 && (heldBack_.last == platform::distantPastMono() ||
                               passed(heldBack_.last, now, sharedSayEvery))) {
        const Row latest = splitRow(heldBack_.latest.text());
        // After every other row of the throttle.
        out.push_back({"\x7F", row(latest.source, latest.protocol, heldBackText(heldBack_.count)), 1});
        heldBack_.count = 0;
        heldBack_.last = now;
        keep(heldBack_.latest, {});
    }
    std::sort(out.begin(), out.end(), [](const Folded& a, const Folded& b) { return a.key < b.key; });
    return out;
}

void LogThrottle::unlink(Node* node) {
    Entry& e = node->second;
    (e.older ? e.older->second.newer : oldest_) = e.newer;
    (e.newer ? e.newer->second.older : newest_) = e.older;
    e.older = e.newer = nullptr;
}

void LogThrottle::linkNewest(Node* node) {
    Entry& e = node->second;
    e.older = newest_;
    e.newer = nullptr;
    (newest_ ? newest_->second.newer : oldest_) = node;
    newest_ = node;
}

void LogThrottle::prune(platform::MonoTime now) {
    if (!pruning_) {
        if (keys_.size() <= keepKeys) return;
        if (lastPrune_ != platform::distantPastMono() && !passed(lastPrune_, now, forgetAfter)) return;
        // A round begins: it forgets the keys last shown forgetAfter or more
        // before now, at most forgetPerCall a call. The keys that stopped
        // holding leave the holding list first, as they may go now.
        lastPrune_ = now;
        pruning_ = true;
        std::erase_if(holding_, [](Node* item) {
            if (item->second.pending >= 1) return false;
            item->second.listed = false;
            return true;
        });
    }
    Node* firstPassed = nullptr;
    for (std::size_t n = 0; n < forgetPerCall; ++n) {
        Node* node = oldest_;
        if (!node || node == firstPassed || !passed(node->second.lastShown, lastPrune_, forgetAfter)) {
            pruning_ = false;
            return;
        }
        // A key with rows held is kept until they are shown: forgetting it
        // would lose them. It waits at the newest end.
        if (node->second.listed) {
            if (!firstPassed) firstPassed = node;
            unlink(node);
            linkNewest(node);
            continue;
        }
        forget(node);
    }
}

std::string LogThrottle::note(int count) {
    if (count < 2) return {};
    return "  (\xC3\x97" + std::to_string(count) + ")";
}

std::string LogThrottle::row(const std::string& source, const std::string& protocol, const std::string& message) {
    return source + unitSeparator + protocol + unitSeparator + message;
}

LogThrottle::Row LogThrottle::splitRow(const std::string& row) {
    const auto first = row.find(unitSeparator);
    if (first == std::string::npos) return {"", "", row};
    const auto second = row.find(unitSeparator, first + 1);
    if (second == std::string::npos) return {row.substr(0, first), "", row.substr(first + 1)};
    return {row.substr(0, first), row.substr(first + 1, second - first - 1), row.substr(second + 1)};
}
