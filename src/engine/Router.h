#pragma once
// Decides which cue entries one inbound event fires. The router holds its
// own copy of the cue table, the switched-off groups, the edge state of the
// triggers that describe a lasting condition (MSC cue ranges, DMX level
// windows, GPIO inputs) and the memory of recent firings that drops quick
// repeats of one message.
//
// The application owns one router, used on the main thread only: no locks,
// no timers; every time it needs is handed in. The owner keeps entries,
// disabledGroups and debounceDefaultMs in step with the show document. The
// table is indexed by trigger key (RouterTable): an event visits only the
// entries it can concern, in table order, and the rules below are the same
// as if it visited them all.
#include "engine/EdgeState.h"
#include "engine/EntryIdHash.h"
#include "engine/InEvent.h"
#include "engine/RepeatMemory.h"
#include "engine/RouterTable.h"
#include "model/CueEntry.h"
#include "model/Uuid.h"
#include "platform/Clock.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Router {
public:
    using UuidHash = EntryIdHash;

    // A candidate dropped as a repeat, and how long after the passage it
    // repeats it came.
    struct Suppressed {
        CueEntry entry;
        std::int64_t msAgo = 0;
        bool operator==(const Suppressed&) const = default;
    };

    using LevelLookup = std::function<std::optional<std::int64_t>(const std::string& slot, std::int64_t channel)>;
    using GPIOLookup = std::function<std::optional<bool>(const std::string& device, std::int64_t input)>;

    // Past this many remembered repeat keys, a match forgets the old ones.
    static constexpr std::size_t pruneAbove = 256;

    Router() = default;
    Router(const Router&) = delete;
    Router& operator=(const Router&) = delete;

    RouterTable entries;                                            // table order; never changed here
    std::set<std::string, std::less<>> disabledGroups;              // switched-off group names
    EdgeState insideRange{entries};                                 // edge state; missing counts as outside
    std::int64_t debounceDefaultMs = 100;                           // window of entries without their own
    std::function<platform::MonoTime()> clock = platform::monoNow;  // when match is given no time
    std::vector<Suppressed> lastSuppressed;                         // the repeats the last match dropped
    // Called before the edge state moves by anything but a match (a reset,
    // a prime, a look at the present condition): whoever skips events that
    // would not move an edge must hand on the next ones.
    std::function<void()> beforeEdgesMove;

    // The repeat memory: when each repeat key (entry id in upper case,
    // "|fire|", the event's signature) last passed the repeat check.
    std::optional<platform::MonoTime> lastFired(const std::string& key) const { return lastFired_.lastFired(key); }
    std::size_t lastFiredCount() const { return lastFired_.size(); }

    // The entries the event fires, in table order, at its arrival time (the
    // clock when none is given). Repeats dropped are left in lastSuppressed.
    std::vector<FireResult> match(const InEvent& event, std::optional<platform::MonoTime> at = std::nullopt);

    // Sets the edge state of DMX-level and GPIO triggers from a first
    // observed value, so that a condition already true when listening starts
    // does not fire as an enter. Fires nothing; every entry, enabled or not.
    void prime(const InEvent& event);

    // The present condition of every enabled DMX-level trigger and every GPIO
    // trigger that names its box: an enter for each that holds, an exit for
    // each that does not and has exit actions, whatever the edge state was.
    // A lookup answering nothing (or missing) leaves the entry out.
    std::vector<FireResult> evaluateCurrent(const LevelLookup& level, const GPIOLookup& gpio = nullptr);

    // Forgets all edge state and every remembered firing.
    void resetEdgeState();
    // Forgets one entry's edge state.
    void resetEdgeState(const Uuid& entryID);

    // The numeric value of an MSC cue number: the whole text as a decimal
    // floating-point number in the C syntax (sign, exponent, hexadecimal,
    // inf and nan forms included), no blanks; nothing for text holding two
    // or more "." (3.5.1), for 3a and for the empty text.
    static std::optional<double> decimalValue(std::string_view text);

private:
    // An entry the event concerns, and how.
    struct Candidate {
        RouterTable::Position at;
        FireResult::Phase phase;
    };

    RepeatMemory lastFired_;
    // Kept from one event to the next to spare allocations.
    std::vector<RouterTable::Position> visit_;  // the entries one event visits
    std::vector<Candidate> candidates_;         // those of them it concerns

    std::int64_t windowMs(const CueEntry& entry) const;
    bool skipped(const CueEntry& entry) const;
    // mscValue: the event's cue number as a number, when the event is an
    // MSC GO (read once per event, not once per entry).
    std::optional<FireResult::Phase> candidate(const CueEntry& entry, const InEvent& event,
                                               const std::optional<double>& mscValue);
    std::optional<FireResult::Phase> edge(const CueEntry& entry, bool inside, bool fireWhileInside);
    void prune(platform::MonoTime now, std::int64_t longestWindowMs);
};
