#pragma once
// The reference the indexed router is held to: the router as it was before
// it kept an index, visiting every entry of the table for every event. Kept
// word for word in its rules, so that a random table and a random stream of
// events must give both the same matches, the same dropped repeats and the
// same edge state (a missing id and a stored false both meaning outside).
#include "engine/InEvent.h"
#include "engine/Router.h"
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

class ScanRouter {
public:
    using UuidHash = Router::UuidHash;

    // A candidate dropped as a repeat, and how long after the passage it
    // repeats it came.
    using Suppressed = Router::Suppressed;

    using LevelLookup = Router::LevelLookup;
    using GPIOLookup = Router::GPIOLookup;

    // Past this many remembered repeat keys, a match forgets the old ones.
    static constexpr std::size_t pruneAbove = 256;

    ScanRouter() = default;
    ScanRouter(const ScanRouter&) = delete;
    ScanRouter& operator=(const ScanRouter&) = delete;

    std::vector<CueEntry> entries;                                  // table order; never changed here
    std::set<std::string, std::less<>> disabledGroups;              // switched-off group names
    std::unordered_map<Uuid, bool, UuidHash> insideRange;           // edge state; missing counts as outside
    std::int64_t debounceDefaultMs = 100;                           // window of entries without their own
    std::function<platform::MonoTime()> clock = platform::monoNow;  // when match is given no time
    std::vector<Suppressed> lastSuppressed;                         // the repeats the last match dropped

    // The repeat memory: when each repeat key (entry id in upper case,
    // "|fire|", the event's signature) last passed the repeat check.
    std::optional<platform::MonoTime> lastFired(const std::string& key) const;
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

private:
    // Each remembered key with its time, and the keys ordered by time, so
    // that forgetting the old ones costs only what is forgotten.
    using ByTime = std::multimap<platform::MonoTime, const std::string*>;
    struct Remembered {
        platform::MonoTime at;
        ByTime::iterator byTime;
    };
    std::unordered_map<std::string, Remembered> lastFired_;
    ByTime firedByTime_;

    void remember(std::string key, platform::MonoTime now);
    std::int64_t windowMs(const CueEntry& entry) const;
    bool skipped(const CueEntry& entry) const;
    std::optional<FireResult::Phase> candidate(const CueEntry& entry, const InEvent& event);
    std::optional<FireResult::Phase> edge(const CueEntry& entry, bool inside, bool fireWhileInside);
    void prune(platform::MonoTime now, std::int64_t longestWindowMs);
};
