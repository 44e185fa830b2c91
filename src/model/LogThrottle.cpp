#include "model/LogThrottle.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr char unitSeparator = '\x1F';
// What a kept key costs beside its text: the map's node and the entry.
constexpr std::size_t entryBytes = 128;

// The family of a key: its text before the first "/", the whole key
// without one. The callers' keys begin with a fixed word ("osc/", "cc/").
std::string_view familyOf(const std::string& key) {
    const auto slash = key.find('/');
    return slash == std::string::npos ? std::string_view(key) : std::string_view(key).substr(0, slash);
}

// Takes one token of a pace that gathers `perSecond` up to `burst`; false
// when it is spent.
bool take(double& tokens, platform::MonoTime& at, platform::MonoTime now, double perSecond, double burst) {
    if (at == platform::distantPastMono() || now < at) {
        at = now;
    } else {
        tokens = std::min(burst, tokens + platform::seconds(now - at) * perSecond);
        at = now;
    }
    if (tokens < 1.0) return false;
    tokens -= 1.0;
    return true;
}

const std::string& counted(long long count, const LogThrottle::Noun& rows) {
    return count == 1 ? rows.one : rows.many;
}

}  // namespace

LogThrottle::LogThrottle(std::vector<Family> families) : named_(std::move(families)) {}

std::string LogThrottle::floodText(const Noun& rows, const std::optional<Noun>& keys) {
    const bool ownWords = keys && keys->many != rows.many;
    return "a flood of new " + (ownWords ? keys->many : rows.many) + " \u2014 beyond a few a second " +
           (ownWords ? "their " + rows.many : std::string("they")) +
           " are not shown one by one but counted in one \u201C\u2026 and N more " + rows.many + "\u201D row a second";
}

std::string LogThrottle::moreText(long long count, const Noun& rows) {
    return "\u2026 and " + std::to_string(count) + " more " + counted(count, rows);
}

std::string LogThrottle::heldBackText(long long count, const Noun& rows) {
    return "\u2026 and " + std::to_string(count) + " more " + counted(count, rows) +
           " not shown \u2014 messages from the network arrive faster than " +
           std::to_string(static_cast<int>(sharedRowsPerSecond)) + " rows a second can tell";
}

LogThrottle::Flow& LogThrottle::flowOf(const std::string& key) {
    const std::string_view family = familyOf(key);
    auto it = flows_.find(family);
    if (it != flows_.end()) return it->second;
    Flow flow;
    for (const auto& named : named_) {
        if (named.name != family) continue;
        flow.rows = named.rows;
        flow.paced = named.paced;
        flow.keys = named.keys;
        break;
    }
    return flows_.emplace(std::string(family), std::move(flow)).first->second;
}

bool LogThrottle::takeRow(Flow& flow, platform::MonoTime now) {
    return take(flow.rowTokens, flow.rowTokensAt, now, sharedRowsPerSecond, sharedRowBurst);
}

LogThrottle::Held& LogThrottle::holdBack(Flow& flow, long long count) {
    flow.heldBack.count += count;
    return flow.heldBack.latest;
}

bool LogThrottle::passed(platform::MonoTime since, platform::MonoTime now, double seconds) {
    return now >= since && std::chrono::duration<double>(now - since).count() >= seconds;
}

LogThrottle::Decision LogThrottle::decide(const std::string& key, platform::MonoTime now, bool fired,
                                          const std::string& row, double windowSeconds) {
    return decideRow(key, now, fired, false, row, windowSeconds);
}

LogThrottle::Decision LogThrottle::decideState(const std::string& key, platform::MonoTime now, bool fired,
                                               const std::string& row, double windowSeconds, int lines) {
    return decideRow(key, now, fired, true, row, windowSeconds, lines);
}

LogThrottle::Decision LogThrottle::decideRow(const std::string& key, platform::MonoTime now, bool fired, bool state,
                                             const std::string& row, double windowSeconds, int lines) {
    Held* slot = nullptr;
    Flow* owner = nullptr;
    const Decision d = judge(key, now, fired, state, windowSeconds, row.size(), slot, owner, lines);
    if (slot) keep(*slot, Held{row, {}}, owner);
    return d;
}

LogThrottle::Decision LogThrottle::decideLazily(const std::string& key, platform::MonoTime now, bool fired,
                                                std::function<std::string()> makeRow, double windowSeconds) {
    return decideMade(key, now, fired, false, std::move(makeRow), windowSeconds);
}

LogThrottle::Decision LogThrottle::decideStateLazily(const std::string& key, platform::MonoTime now, bool fired,
                                                     std::function<std::string()> makeRow, double windowSeconds) {
    return decideMade(key, now, fired, true, std::move(makeRow), windowSeconds);
}

LogThrottle::Decision LogThrottle::decideMade(const std::string& key, platform::MonoTime now, bool fired, bool state,
                                              std::function<std::string()> makeRow, double windowSeconds) {
    Held* slot = nullptr;
    Flow* owner = nullptr;
    const Decision d = judge(key, now, fired, state, windowSeconds, 0, slot, owner);
    if (slot) keep(*slot, Held{{}, std::move(makeRow)}, owner);
    return d;
}

void LogThrottle::keep(Held& slot, Held held, Flow* owner) {
    // The rows a family's counts keep are not a key's, and not counted.
    if (owner) {
        const std::size_t was = costOf(slot);
        const std::size_t is = costOf(held);
        bytes_ = bytes_ - std::min(bytes_, was) + is;
        owner->bytes = owner->bytes - std::min(owner->bytes, was) + is;
    }
    slot = std::move(held);
}

bool LogThrottle::roomFor(std::size_t cost, bool newKey) const {
    return (!newKey || keys_.size() < maxKeys) && bytes_ + cost <= maxBytes;
}

bool LogThrottle::admit(Flow& flow, bool state, std::size_t cost, platform::MonoTime now) {
    if (roomFor(cost) && keys_.size() < keepKeys) return true;
    if (!state && !take(flow.keyTokens, flow.keyTokensAt, now, newKeysPerSecond, newKeyBurst)) return false;
    return roomFor(cost) || makeRoom(cost, true, true);
}

LogThrottle::Flow* LogThrottle::heaviest() {
    Flow* most = nullptr;
    for (auto& [family, flow] : flows_)
        if (!most || flow.bytes > most->bytes) most = &flow;
    return most;
}

bool LogThrottle::makeRoom(std::size_t cost, bool newKey, bool takeHeld) {
    // A full table takes a new key in place of those used least recently,
    // however few keys there are: a handful of huge addresses must not shut
    // every later one out until a restart. A key with rows held is kept
    // until they are shown.
    Node* node = oldest_;
    for (std::size_t n = 0; node && !roomFor(cost, newKey) && n < forgetPerCall; ++n) {
        Node* next = node->second.newer;
        if (!node->second.listed) forget(node);
        node = next;
    }
    if (roomFor(cost, newKey) || !takeHeld) return roomFor(cost, newKey);
    // Every key left holds rows: the family holding the most bytes gives
    // up its oldest keys, their held rows counted with those its pace held
    // back, so a busy family's held rows never shut a quiet one out. A
    // state's latest row keeps its place.
    Flow* busiest = heaviest();
    node = oldest_;
    for (std::size_t n = 0; busiest && node && !roomFor(cost, newKey) && n < forgetPerCall; ++n) {
        Node* next = node->second.newer;
        Entry& e = node->second;
        if (e.flow == busiest && !e.state) {
            const long long pending = e.pending;
            Held latest = e.held;
            if (e.listed) std::erase(holding_, node);
            forget(node);
            if (pending > 0) keep(holdBack(*busiest, pending), std::move(latest), nullptr);
        }
        node = next;
    }
    return roomFor(cost, newKey);
}

void LogThrottle::forget(Node* node) {
    unlink(node);
    const std::size_t cost = node->first.size() + entryBytes + costOf(node->second.held);
    bytes_ -= std::min(bytes_, cost);
    Flow& flow = *node->second.flow;
    flow.bytes -= std::min(flow.bytes, cost);
    keys_.erase(keys_.find(node->first));
}

LogThrottle::Decision LogThrottle::judge(const std::string& key, platform::MonoTime now, bool fired, bool state,
                                         double windowSeconds, std::size_t rowBytes, Held*& slot, Flow*& owner,
                                         int lines) {
    slot = nullptr;
    owner = nullptr;
    prune(now);
    auto it = keys_.find(key);
    if (it == keys_.end()) {
        Flow& flow = flowOf(key);
        const std::size_t cost = key.size() + rowBytes + entryBytes;
        if (!admit(flow, state, cost, now)) {
            // Not kept: a row that fired a cue still shows; any other is
            // counted with its family's.
            if (fired) return {true, lines};
            flow.notTaken.count += lines;
            flow.notTaken.last = now;
            slot = &flow.notTaken.latest;
            return {false, 0};
        }
        it = keys_.try_emplace(key).first;
        bytes_ += key.size() + entryBytes;
        flow.bytes += key.size() + entryBytes;
        it->second.flow = &flow;
        it->second.state = state;
        it->second.lastShown = now;
        linkNewest(&*it);
        // A new key's first row is a row like any other of its family: it
        // spends the pace too, or keys that churn (forgotten and taken
        // again, or new by the hundred) would each show one free.
        if (!fired && !state && flow.paced && !takeRow(flow, now)) {
            slot = &holdBack(flow, lines);
            return {false, 0};
        }
        return {true, lines};
    }
    Entry& entry = it->second;
    entry.state = state;
    // The window runs from the last row shown, not from the last row held.
    if (fired || now < entry.lastShown || passed(entry.lastShown, now, windowSeconds)) {
        const int n = entry.pending;
        entry.pending = 0;
        keep(entry.held, {}, entry.flow);
        entry.lastShown = now;
        unlink(&*it);
        linkNewest(&*it);
        // The key's window starts again either way; beyond its family's
        // pace its rows are counted with the others held back.
        Flow& flow = *entry.flow;
        if (!fired && !state && flow.paced && !takeRow(flow, now)) {
            slot = &holdBack(flow, n + lines);
            return {false, 0};
        }
        return {true, n + lines};
    }
    const bool began = entry.pending == 0;
    entry.pending += lines;
    if (began && !entry.listed) {
        entry.listed = true;
        holding_.push_back(&*it);
    }
    // A held row is kept within the bounds too: room is made from idle keys
    // (and, for a state, from the busiest family's held rows); failing that,
    // the key's rows are counted with those its family's pace held back.
    const std::size_t was = costOf(entry.held);
    const std::size_t grows = rowBytes > was ? rowBytes - was : 0;
    if (grows > 0 && !roomFor(grows, false) && !makeRoom(grows, false, entry.state)) {
        const int n = entry.pending;
        entry.pending = 0;
        keep(entry.held, {}, entry.flow);
        slot = &holdBack(*entry.flow, n);
        return {false, 0};
    }
    slot = &entry.held;
    owner = entry.flow;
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
        Flow& flow = *e.flow;
        if (!e.state && flow.paced && !takeRow(flow, now)) {
            Held latest = e.held;
            keep(holdBack(flow, e.pending), std::move(latest), nullptr);
        } else {
            out.push_back({item->first, e.held.text(), e.pending});
        }
        e.pending = 0;
        keep(e.held, {}, &flow);
        e.lastShown = now;
        e.listed = false;
        unlink(item);
        linkNewest(item);
    }
    holding_.resize(kept);
    for (auto& [family, flow] : flows_) sayCounts(family, flow, now, out);
    std::sort(out.begin(), out.end(), [](const Folded& a, const Folded& b) { return a.key < b.key; });
    return out;
}

void LogThrottle::sayCounts(const std::string& family, Flow& flow, platform::MonoTime now, std::vector<Folded>& out) {
    // Each count row takes its source and protocol from the latest row it
    // counts, so it names its own family and no other.
    Overflow& over = flow.notTaken;
    if (over.count < 1) {
        // Calm long enough: a new flood is said again.
        if (over.said && passed(over.last, now, forgetAfter)) over.said = false;
    } else {
        const Row latest = splitRow(over.latest.text());
        if (!over.said) {
            over.said = true;
            out.push_back({family + "/", row(latest.source, latest.protocol, floodText(flow.rows, flow.keys)), 1});
        }
        // After the family's own keys ("/" sorts before U+007F).
        out.push_back({family + "/\x7F", row(latest.source, latest.protocol, moreText(over.count, flow.rows)), 1});
        over.count = 0;
        keep(over.latest, {}, nullptr);
    }
    Overflow& held = flow.heldBack;
    if (held.count > 0 &&
        (held.last == platform::distantPastMono() || passed(held.last, now, sharedSayEvery))) {
        const Row latest = splitRow(held.latest.text());
        out.push_back(
            {family + "/\x7F\x7F", row(latest.source, latest.protocol, heldBackText(held.count, flow.rows)), 1});
        held.count = 0;
        held.last = now;
        keep(held.latest, {}, nullptr);
    }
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
