/*
 * Decides on the receive queue which channel changes go on to the main thread. setPlan compiles
 * the show's plan into sorted arrays; sift finds a channel there by binary search and then hands
 * the change on or lets decide hold its row back. A change counted in its row's onTheirWay is
 * counted down again when the main thread calls judge or release. due turns rows held long enough
 * into folded ones, after pruning idle keys. The public methods take the lock; the private helpers
 * that touch shared state expect it to be held.
 */
#include "dmx/DMXChangeSieve.h"

#include "model/DMXNet.h"

#include <algorithm>
#include <charconv>
#include <map>

bool DMXChangeSieve::sacnWord(const std::string& net) {
    // The receiver says "sacn" or "artnet"; any other word is read as the
    // show's texts are.
    if (net == DMXNet::sacn) return true;
    if (net == DMXNet::artnet) return false;
    return DMXNet::isSACN(net);
}

void DMXChangeSieve::rowKey(std::string& into, const std::string& net, std::int64_t universe, std::int64_t channel,
                            const std::string& iface) {
    // The longest 64-bit number is a sign and 19 digits, so to_chars always has room and its error
    // code need not be read.
    char digits[24];
    const auto number = [&](std::int64_t n) {
        into.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    };
    // assign keeps the capacity the buffer has, so a reused buffer soon stops allocating. "sacn",
    // 1, 20 and "en0" give "sacn/1/20/en0".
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

// Bit 32 holds the net and the low 32 bits the universe: Art-Net universe 1 is 1, sACN universe 1
// is 4294967297, so Art-Net sorts first. The cast to 32 bits keeps a negative universe from
// spilling into the net's bit.
std::uint64_t DMXChangeSieve::universeKey(bool sacn, int universe) {
    return (sacn ? std::uint64_t{1} << 32 : 0) | static_cast<std::uint32_t>(universe);
}

DMXChangeSieve::Compiled DMXChangeSieve::compile(const Plan& plan) {
    // Every channel named, in (net, universe, channel) order.
    std::map<std::pair<std::uint64_t, int>, Watched> named;
    std::vector<std::pair<std::int64_t, std::int64_t>> windows;
    // Naming the key is enough to make the entry; a channel that is also in always gets its flag
    // on the same entry below.
    for (const auto& [at, list] : plan.windows) named[{universeKey(at.sacn, at.universe), at.channel}];
    for (const auto& at : plan.always) named[{universeKey(at.sacn, at.universe), at.channel}].always = true;

    Compiled out;
    out.gate = plan.gate;
    for (auto& [where, w] : named) {
        const auto& [universe, channel] = where;
        // The map is sorted, so a universe's channels come in one run and a new universe opens a
        // new span. Art-Net 1 with channels 5 and 9 and sACN 1 with channel 5 give channels {5, 9,
        // 5} and spans {0, 2} and {2, 3}.
        if (out.universes.empty() || out.universes.back() != universe) {
            out.universes.push_back(universe);
            const auto first = static_cast<std::uint32_t>(out.channels.size());
            out.spans.emplace_back(first, first);
        }
        ++out.spans.back().second;
        // Takes universeKey apart again, to look the channel up in the plan. A channel without
        // windows keeps begin and end at 0, which reads as an empty range.
        const Channel at{(universe >> 32) != 0, static_cast<int>(static_cast<std::uint32_t>(universe)), channel};
        if (const auto list = plan.windows.find(at); list != plan.windows.end()) {
            w.windowsBegin = static_cast<std::uint32_t>(out.windows.size());
            out.windows.insert(out.windows.end(), list->second.begin(), list->second.end());
            w.windowsEnd = static_cast<std::uint32_t>(out.windows.size());
        }
        out.channels.push_back(channel);
        out.watched.push_back(std::move(w));
    }
    return out;
}

// The pointer leads into plan_.watched and holds only until the next setPlan, so it must not be
// kept beyond the lock. Null means the plan doesn't name the channel.
DMXChangeSieve::Watched* DMXChangeSieve::watched(bool sacn, int universe, int channel) {
    const auto& universes = plan_.universes;
    const auto u = std::lower_bound(universes.begin(), universes.end(), universeKey(sacn, universe));
    if (u == universes.end() || *u != universeKey(sacn, universe)) return nullptr;
    const auto [first, last] = plan_.spans[static_cast<std::size_t>(u - universes.begin())];
    const auto begin = plan_.channels.begin() + first;
    const auto end = plan_.channels.begin() + last;
    const auto c = std::lower_bound(begin, end, channel);
    if (c == end || *c != channel) return nullptr;
    // watched runs beside channels, so the position found in one is the index into the other.
    return &plan_.watched[static_cast<std::size_t>(c - plan_.channels.begin())];
}

void DMXChangeSieve::setPlan(Plan plan) {
    // Compiled before the lock is taken, so the receive queue waits only for the move.
    Compiled made = compile(plan);
    given_ = std::move(plan);
    std::lock_guard l(lock_);
    // The new channels start with nothing known and no links to rows, while rows_ stays, so held
    // rows and counts on their way outlive the plan.
    plan_ = std::move(made);
    planned_ = true;
    ++generation_;
}

bool DMXChangeSieve::setPlanIfChanged(Plan plan) {
    // The same plan again would only forget the levels last handed on, and
    // the next change of every watched channel would go to the main thread
    // to find that no edge moved.
    if (given_ && *given_ == plan) return false;
    setPlan(std::move(plan));
    return true;
}

void DMXChangeSieve::invalidate() {
    std::lock_guard l(lock_);
    // Outdates every channel's stored level at once, without a loop: crosses compares each
    // channel's generation with this one.
    ++generation_;
}

void DMXChangeSieve::baseline(const Change& change) {
    std::lock_guard l(lock_);
    if (!planned_) return;
    Watched* at = watched(sacnWord(change.net), change.universe, change.channel);
    // Without windows there is no edge to compare with, so no level is stored.
    if (!at || at->windowsBegin == at->windowsEnd) return;
    // The router takes this level as the edges' starting point.
    at->known = true;
    at->value = change.value;
    at->iface = change.iface;
    at->generation = generation_;
}

bool DMXChangeSieve::crosses(Watched& at, std::int64_t value, const std::string& iface) {
    if (at.windowsBegin == at.windowsEnd) return false;
    // With nothing current to compare with, the change counts as moving an edge and the loop over
    // the windows is skipped.
    bool moves = !at.known || at.generation != generation_ || at.iface != iface;
    for (std::uint32_t i = at.windowsBegin; !moves && i < at.windowsEnd; ++i) {
        const auto [lo, hi] = plan_.windows[i];
        // Both bounds belong to the window. With [128, 255] and 100 stored, 120 moves nothing and
        // 128 does.
        const bool was = lo <= at.value && at.value <= hi;
        const bool is = lo <= value && value <= hi;
        moves = was != is;
    }
    // A level that moves nothing isn't stored. The older one still serves, as both lie on the same
    // side of every window.
    if (moves) {
        // The router's edges now stand at this level.
        at.known = true;
        at.value = value;
        if (at.iface != iface) at.iface = iface;
        at.generation = generation_;
    }
    return moves;
}

DMXChangeSieve::Row& DMXChangeSieve::rowByKey(const std::string& key) {
    // Links and holding_ keep pointers to these rows. An unordered_map leaves its elements in
    // place when it grows, so only erasing a row ends them.
    auto [it, added] = rows_.try_emplace(key);
    if (added) it->second.key = key;
    return it->second;
}

DMXChangeSieve::Row& DMXChangeSieve::rowOf(Watched* at, const std::string& net, int universe, int channel,
                                           const std::string& iface) {
    if (at) {
        // After a prune these links may point at erased rows, so they are dropped before any is
        // read. A new channel's epoch of 0 never matches, since rowsEpoch_ starts at 1.
        if (at->rowsEpoch != rowsEpoch_) {
            at->first = {};
            at->more.clear();
            at->rowsEpoch = rowsEpoch_;
        }
        if (at->first.row && at->first.iface == iface && at->first.net == net) return *at->first.row;
        for (const auto& link : at->more)
            if (link.iface == iface && link.net == net) return *link.row;
    }
    rowKey(key_, net, universe, channel, iface);
    Row& row = rowByKey(key_);
    // judge can make a row from its key alone; its parts are filled in here, before due needs them
    // for a text.
    if (!row.described) {
        row.net = net;
        row.universe = universe;
        row.channel = channel;
        row.iface = iface;
        row.described = true;
    }
    if (at) (at->first.row ? at->more.emplace_back() : at->first) = Watched::Link{iface, net, &row};
    return row;
}

// Shows or holds one row and gives the number of changes it stands for. After three held rows, the
// next one shown returns 4, itself included.
LogThrottle::Decision DMXChangeSieve::decide(Row& row, platform::MonoTime now, bool fired) {
    if (!row.judged) {
        row.judged = true;
        row.lastShown = now;
        return {true, 1};
    }
    // The window runs from the last row shown, not from the last row held.
    if (fired || now < row.lastShown || LogThrottle::passed(row.lastShown, now, LogThrottle::window)) {
        const int n = row.pending;
        row.pending = 0;
        row.make = {};
        row.lastShown = now;
        return {true, n + 1};
    }
    ++row.pending;
    // The flag stays set when a row is shown, until due or prune takes it out, so holding again
    // can't enter the pointer twice.
    if (!row.inHolding) {
        row.inHolding = true;
        holding_.push_back(&row);
    }
    return {false, 0};
}

std::optional<DMXChangeSieve::Handed> DMXChangeSieve::sift(const Change& change) {
    return sift(change.net, change.universe, change.channel, change.value, change.iface, change.at);
}

std::optional<DMXChangeSieve::Handed> DMXChangeSieve::sift(const std::string& net, int universe, int channel,
                                                           int value, const std::string& iface,
                                                           platform::MonoTime at) {
    std::lock_guard l(lock_);
    if (!planned_) {
        // Counted even without a plan, so that changes sifted after the first plan still queue
        // behind those the main thread hasn't judged.
        ++rowOf(nullptr, net, universe, channel, iface).onTheirWay;
        return Handed{true, std::nullopt};
    }
    const bool sacn = sacnWord(net);
    // Returns before any row is touched, so the gate's changes are neither throttled nor counted
    // as on their way.
    if (plan_.gate && *plan_.gate == Channel{sacn, universe, channel}) return Handed{true, std::nullopt};

    Watched* const known = watched(sacn, universe, channel);
    Row& row = rowOf(known, net, universe, channel, iface);
    if (known && (known->always || crosses(*known, value, iface))) {
        ++row.onTheirWay;
        return Handed{true, std::nullopt};
    }
    // No edge moves, but an earlier change of this key is still to be judged; deciding here would
    // overtake it.
    if (row.onTheirWay > 0) {
        ++row.onTheirWay;
        return Handed{false, std::nullopt};
    }
    const auto decision = decide(row, at, false);
    if (!decision.show) {
        // The text is made only if this is the row shown folded.
        row.make = {};
        row.heldHere = true;
        row.heldValue = value;
        row.heldAt = at;
        return std::nullopt;
    }
    // The decision travels along, so onTheirWay isn't raised and no judge call is owed.
    return Handed{false, decision};
}

LogThrottle::Decision DMXChangeSieve::judge(const std::string& key, platform::MonoTime at, bool fired,
                                            std::function<std::string()> makeRow) {
    std::lock_guard l(lock_);
    Row& row = rowByKey(key);
    // Settled first, whether the row is then shown or held: one call answers one change handed on.
    settle(row);
    const auto decision = decide(row, at, fired);
    if (!decision.show) {
        row.make = std::move(makeRow);
        row.heldHere = false;
    }
    return decision;
}

void DMXChangeSieve::release(const std::string& key) {
    std::lock_guard l(lock_);
    // Looks up without adding, so releasing a key that has no row leaves none behind.
    if (const auto it = rows_.find(key); it != rows_.end()) settle(it->second);
}

void DMXChangeSieve::settle(Row& row) {
    // Stops at 0, as a change that was never counted may be released. A count of -1 would hide the
    // next change on its way.
    if (row.onTheirWay > 0) --row.onTheirWay;
}

std::vector<LogThrottle::Folded> DMXChangeSieve::due(platform::MonoTime now) {
    std::lock_guard l(lock_);
    // Must come before the loop, since it may erase rows and first takes their pointers out of
    // holding_.
    prune(now);
    std::vector<LogThrottle::Folded> out;
    std::size_t kept = 0;
    for (Row* row : holding_) {
        if (row->pending < 1 || LogThrottle::passed(row->lastShown, now, LogThrottle::window))
            row->inHolding = false;
        if (row->pending < 1) continue;  // shown since it began holding
        if (row->inHolding) {
            // Rows still inside their window are moved to the front in place; resize then cuts off
            // the rest.
            holding_[kept++] = row;
            continue;
        }
        // The text is made under the lock, which isn't recursive, so neither maker may call a
        // locking method of this object.
        std::string text;
        if (!row->heldHere) {
            if (row->make) text = row->make();
        } else if (heldRowText) {
            text = heldRowText(Change{row->net, row->universe, row->channel, row->heldValue, row->iface, row->heldAt});
        }
        out.push_back({row->key, std::move(text), row->pending});
        row->pending = 0;
        row->make = {};
        row->lastShown = now;
    }
    holding_.resize(kept);
    std::sort(out.begin(), out.end(),
              [](const LogThrottle::Folded& a, const LogThrottle::Folded& b) { return a.key < b.key; });
    return out;
}

void DMXChangeSieve::prune(platform::MonoTime now) {
    // Memory only: a key idle this long shows its next row as a new key
    // would. Keys that hold rows or have changes on their way stay.
    if (rows_.size() <= LogThrottle::keepKeys) return;
    if (lastPrune_ != platform::distantPastMono() && !LogThrottle::passed(lastPrune_, now, LogThrottle::forgetAfter))
        return;
    lastPrune_ = now;
    // Pointers go before their rows do. Those left here have pending rows, which the erase below
    // spares.
    std::erase_if(holding_, [](Row* row) {
        if (row->pending >= 1) return false;
        row->inHolding = false;
        return true;
    });
    const auto before = rows_.size();
    std::erase_if(rows_, [now](const Rows::value_type& item) {
        const Row& row = item.second;
        return row.pending < 1 && row.onTheirWay == 0 &&
               (!row.judged || LogThrottle::passed(row.lastShown, now, LogThrottle::forgetAfter));
    });
    // The channels' links to the rows are made again.
    if (rows_.size() != before) ++rowsEpoch_;
}

std::size_t DMXChangeSieve::rowsHolding() const {
    std::lock_guard l(lock_);
    return holding_.size();
}

std::size_t DMXChangeSieve::channelsKnown() const {
    std::lock_guard l(lock_);
    // invalidate leaves known set, so outdated channels still count; a new plan brings the number
    // back to 0.
    return static_cast<std::size_t>(
        std::count_if(plan_.watched.begin(), plan_.watched.end(), [](const Watched& w) { return w.known; }));
}
