#include "engine/Router.h"

#include "model/MSCAddress.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <locale.h>
#include <type_traits>

namespace {

using Phase = FireResult::Phase;
using Nanos = std::chrono::nanoseconds;

// A trigger field that is absent places no condition.
template <class T, class U>
bool absentOrEqual(const std::optional<T>& want, const U& got) {
    return !want || *want == got;
}

// The device, cue-list and device-ID conditions shared by both MSC triggers.
template <class T>
bool mscAddressed(const T& t, const inevent::Msc& e) {
    if (!absentOrEqual(t.device, e.device)) return false;
    if (!MSCCueList::matches(t.list, e.list)) return false;
    if (t.deviceID && (!e.deviceID || *e.deviceID != *t.deviceID)) return false;
    return true;
}

bool levelInside(const trigger::DmxLevel& t, std::int64_t level) {
    return t.lo <= level && level <= t.hi.value_or(t.lo);
}

bool gpioInside(const trigger::GpioInput& t, bool closed) { return closed == t.closed.value_or(true); }

// Milliseconds rounded to the nearest whole number, halves away from zero.
std::int64_t roundedMs(Nanos d) {
    constexpr std::int64_t perMs = 1'000'000;
    std::int64_t q = d.count() / perMs;
    std::int64_t r = d.count() % perMs;
    if (r >= perMs / 2) ++q;
    else if (r <= -perMs / 2) --q;
    return q;
}

locale_t cLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

}  // namespace

std::optional<double> Router::decimalValue(std::string_view text) {
    if (text.empty() || std::count(text.begin(), text.end(), '.') >= 2) return std::nullopt;
    switch (text.front()) {
        case ' ':
        case '\t':
        case '\n':
        case '\v':
        case '\f':
        case '\r':
        case '\0':
            return std::nullopt;
        default:
            break;
    }
    std::string s(text);  // a NUL inside stops the reading short of the end: refused
    char* end = nullptr;
    double v = strtod_l(s.c_str(), &end, cLocale());
    if (end == s.c_str() || end != s.c_str() + s.size()) return std::nullopt;
    return v;
}

std::int64_t Router::windowMs(const CueEntry& entry) const {
    return std::max<std::int64_t>(0, entry.debounceMs.value_or(debounceDefaultMs));
}

bool Router::skipped(const CueEntry& entry) const {
    if (!entry.enabled) return true;
    if (disabledGroups.empty()) return false;
    std::string_view group = entry.groupName();
    return !group.empty() && disabledGroups.find(group) != disabledGroups.end();
}

std::optional<Phase> Router::edge(const CueEntry& entry, bool inside, bool fireWhileInside) {
    // Written only when it changes: a condition that stays outside leaves
    // no state behind (missing already counts as outside), and a GO then
    // need not visit the range again until its number falls inside.
    const bool was = insideRange.exchange(entry.id, inside);
    if (inside && !was) return Phase::rangeEnter;
    if (inside && was) return fireWhileInside ? std::optional(Phase::fire) : std::nullopt;
    if (!inside && was && !entry.exitActions.empty()) return Phase::rangeExit;
    return std::nullopt;
}

std::optional<Phase> Router::candidate(const CueEntry& entry, const InEvent& event,
                                       const std::optional<double>& mscValue) {
    return std::visit(
        [&](const auto& t) -> std::optional<Phase> {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, trigger::MscExact>) {
                auto* e = std::get_if<inevent::Msc>(&event);
                if (!e || t.number != e->number || !mscAddressed(t, *e)) return std::nullopt;
                return Phase::fire;
            } else if constexpr (std::is_same_v<T, trigger::MscRange>) {
                auto* e = std::get_if<inevent::Msc>(&event);
                if (!e || !mscAddressed(t, *e)) return std::nullopt;
                if (!mscValue) return std::nullopt;
                // Bounds are taken as written: lo above hi holds no cue.
                return edge(entry, t.lo <= *mscValue && *mscValue <= t.hi, t.every.value_or(false));
            } else if constexpr (std::is_same_v<T, trigger::MidiNote>) {
                auto* e = std::get_if<inevent::MidiNote>(&event);
                if (!e || t.note != e->note || !absentOrEqual(t.channel, e->channel) ||
                    !absentOrEqual(t.device, e->device))
                    return std::nullopt;
                return Phase::fire;
            } else if constexpr (std::is_same_v<T, trigger::MidiProgram>) {
                auto* e = std::get_if<inevent::MidiProgram>(&event);
                if (!e || t.program != e->program || !absentOrEqual(t.channel, e->channel) ||
                    !absentOrEqual(t.device, e->device))
                    return std::nullopt;
                return Phase::fire;
            } else if constexpr (std::is_same_v<T, trigger::MidiCC>) {
                auto* e = std::get_if<inevent::MidiCC>(&event);
                if (!e || t.cc != e->cc || !absentOrEqual(t.value, e->value) || !absentOrEqual(t.channel, e->channel) ||
                    !absentOrEqual(t.device, e->device))
                    return std::nullopt;
                return Phase::fire;
            } else if constexpr (std::is_same_v<T, trigger::OscAddress>) {
                auto* e = std::get_if<inevent::Osc>(&event);
                if (!e || t.address != e->address) return std::nullopt;
                return Phase::fire;
            } else if constexpr (std::is_same_v<T, trigger::VideohubRoute>) {
                auto* e = std::get_if<inevent::VhRoute>(&event);
                if (!e || t.output != e->output || !absentOrEqual(t.input, e->input)) return std::nullopt;
                // The confirmation of a route this program commanded fires
                // only triggers that explicitly ask for it.
                if (!e->external && t.externalOnly.value_or(true)) return std::nullopt;
                if (!absentOrEqual(t.device, e->device)) return std::nullopt;
                return Phase::fire;
            } else if constexpr (std::is_same_v<T, trigger::DmxLevel>) {
                auto* e = std::get_if<inevent::Dmx>(&event);
                if (!e || t.slot != e->slot || t.channel != e->channel) return std::nullopt;
                return edge(entry, levelInside(t, e->value), false);
            } else if constexpr (std::is_same_v<T, trigger::EosCue>) {
                auto* e = std::get_if<inevent::Eos>(&event);
                if (!e || !absentOrEqual(t.device, e->device) || !EosCue::matches(t.list, t.lo, t.hi, e->event))
                    return std::nullopt;
                return Phase::fire;
            } else if constexpr (std::is_same_v<T, trigger::GpioInput>) {
                auto* e = std::get_if<inevent::Gpio>(&event);
                if (!e || t.input != e->input || !absentOrEqual(t.device, e->device)) return std::nullopt;
                return edge(entry, gpioInside(t, e->closed), false);
            } else {
                static_assert(std::is_same_v<T, trigger::Manual>);
                return std::nullopt;
            }
        },
        static_cast<const Trigger::JsonCases&>(entry.trigger));
}

std::vector<FireResult> Router::match(const InEvent& event, std::optional<platform::MonoTime> at) {
    const platform::MonoTime now = at ? *at : (clock ? clock() : platform::monoNow());
    lastSuppressed.clear();

    std::vector<Candidate>& candidates = candidates_;
    candidates.clear();
    std::optional<double> mscValue;
    if (const auto* msc = std::get_if<inevent::Msc>(&event)) mscValue = decimalValue(msc->number);
    // Only the entries filed under the event's keys, in table order: any
    // other would take no part.
    static const RouterTable::Ids noRanges;
    entries.candidates(event, mscValue, mscValue ? insideRange.rangesInside() : noRanges, visit_);
    for (RouterTable::Position at : visit_) {
        const CueEntry& entry = entries[at];
        if (skipped(entry)) continue;  // its edge state stays as it was
        // The edge state moves here, before the repeat check: a repeat that
        // is dropped still moves the edge.
        if (auto phase = candidate(entry, event, mscValue)) candidates.push_back({at, *phase});
    }
    // The longest window of the whole table, switched-off entries included,
    // bounds how long a key is worth remembering.
    if (lastFired_.size() > pruneAbove) prune(now, entries.longestWindowMs(debounceDefaultMs));
    if (candidates.empty()) return {};

    std::vector<FireResult> passed;
    passed.reserve(candidates.size());
    std::optional<RepeatMemory::Signature> signature;
    for (const Candidate& c : candidates) {
        const CueEntry& entry = entries[c.at];
        const std::int64_t window = windowMs(entry);
        if (window <= 0 || c.phase == Phase::rangeExit) {
            passed.push_back({FiredEntry(entries.shared(c.at)), c.phase});
            continue;
        }
        // Made once for the event, and only when an entry has a window.
        if (!signature) signature.emplace(event.signature());
        // The key is the entry's id and the signature, whatever the phase:
        // an enter and a fire of one entry for one message share it.
        const RepeatMemory::Found found = lastFired_.find(entry.id, *signature);
        if (c.phase == Phase::fire && found) {
            const Nanos elapsed = std::chrono::duration_cast<Nanos>(now - RepeatMemory::at(found));
            if (RepeatMemory::shorterThan(elapsed, window)) {
                // The recorded time stays: a message repeating faster than
                // the window passes once per window.
                lastSuppressed.push_back({entry, roundedMs(elapsed)});
                continue;
            }
        }
        lastFired_.remember(found, entry.id, *signature, now);  // an enter is recorded, never dropped
        passed.push_back({FiredEntry(entries.shared(c.at)), c.phase});
    }
    return passed;
}

void Router::prune(platform::MonoTime now, std::int64_t longestWindowMs) {
    // Keep the keys recorded within the horizon: the longest window, or one
    // second when that is longer. The old ones come first in time order.
    lastFired_.forgetOlder(now, std::max<std::int64_t>(longestWindowMs, 1000));
}

void Router::prime(const InEvent& event) {
    if (beforeEdgesMove) beforeEdgesMove();
    if (!std::holds_alternative<inevent::Dmx>(event) && !std::holds_alternative<inevent::Gpio>(event)) return;
    static const RouterTable::Ids noRanges;
    entries.candidates(event, std::nullopt, noRanges, visit_);
    if (const auto* e = std::get_if<inevent::Dmx>(&event)) {
        for (RouterTable::Position at : visit_) {
            const CueEntry& entry = entries[at];
            const auto* t = std::get_if<trigger::DmxLevel>(&entry.trigger);
            if (t && t->slot == e->slot && t->channel == e->channel) insideRange[entry.id] = levelInside(*t, e->value);
        }
    } else if (const auto* g = std::get_if<inevent::Gpio>(&event)) {
        for (RouterTable::Position at : visit_) {
            const CueEntry& entry = entries[at];
            const auto* t = std::get_if<trigger::GpioInput>(&entry.trigger);
            if (t && t->input == g->input && absentOrEqual(t->device, g->device))
                insideRange[entry.id] = gpioInside(*t, g->closed);
        }
    }
}

std::vector<FireResult> Router::evaluateCurrent(const LevelLookup& level, const GPIOLookup& gpio) {
    if (beforeEdgesMove) beforeEdgesMove();
    std::vector<FireResult> results;
    for (std::size_t at = 0; at < entries.size(); ++at) {
        const CueEntry& entry = entries[at];
        if (skipped(entry)) continue;
        std::optional<bool> inside;
        if (const auto* t = std::get_if<trigger::GpioInput>(&entry.trigger)) {
            // Without a box name there is no one input to ask about.
            if (!t->device || !gpio) continue;
            auto closed = gpio(*t->device, t->input);
            if (!closed) continue;
            inside = gpioInside(*t, *closed);
        } else if (const auto* d = std::get_if<trigger::DmxLevel>(&entry.trigger)) {
            if (!level) continue;
            auto value = level(d->slot, d->channel);
            if (!value) continue;
            inside = levelInside(*d, *value);
        } else {
            continue;
        }
        // The present condition, whatever the edge state said before.
        insideRange[entry.id] = *inside;
        if (*inside) results.push_back({FiredEntry(entries.shared(at)), Phase::rangeEnter});
        else if (!entry.exitActions.empty()) results.push_back({FiredEntry(entries.shared(at)), Phase::rangeExit});
    }
    return results;
}

void Router::resetEdgeState() {
    if (beforeEdgesMove) beforeEdgesMove();
    insideRange.clear();
    lastFired_.clear();
}

void Router::resetEdgeState(const Uuid& entryID) {
    if (beforeEdgesMove) beforeEdgesMove();
    insideRange.erase(entryID);
}
