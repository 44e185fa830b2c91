#pragma once
// Names of the per-launch session log files, and which old ones to delete.
// Only files whose names this program writes are ever recognised, so pruning
// never touches anything else in the log folder.
#include "platform/Clock.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace SessionLogs {

struct Key {
    std::string stamp;  // "yyyy-MM-dd HHmmss"
    long long part;     // 1 for the first file of a launch
    bool operator==(const Key&) const = default;
};

// "parlane 2024-05-01 120000.log" → ("2024-05-01 120000", 1);
// "parlane 2024-05-01 120000 part2.log" → (…, 2); anything else → nothing.
std::optional<Key> key(const std::string& fileName);

// What pruning the folder to `keep` recognised files deletes. No launch's
// parts push out another launch's log: the launches holding the most files
// give up their oldest parts first, each down to an equal share of the
// folder, and only when every launch is down to one file do the oldest
// launches go.
struct Pruning {
    // One launch that loses files: `gone` of its `held`, its oldest parts.
    struct Launch {
        std::string stamp;
        int held = 0, gone = 0;
        bool operator==(const Launch&) const = default;
    };
    std::vector<std::string> doomed;  // oldest first
    std::vector<Launch> launches;     // oldest launch first
    int launchesKept = 0;             // launches with a file left
    int keep = 0;
    // The row that says what went; empty when nothing did.
    std::string row() const;
};
Pruning prune(const std::vector<std::string>& names, int keep);

// The names prune() deletes, oldest first. Unrecognised names are never in
// the result.
std::vector<std::string> doomed(const std::vector<std::string>& names, int keep);

// The parts of the launch being written. However long it runs, a launch
// keeps at most `keep` of its own parts, so it never fills the disk; its
// oldest go first, and nothing of an earlier launch ever goes while it runs.
// What went (how many parts, and the time their lines cover) is kept to be
// said at the top of each new part.
class LaunchParts {
public:
    struct Part {
        int index;  // 0 for the launch's first file
        platform::WallTime from, to;
        bool operator==(const Part&) const = default;
    };
    explicit LaunchParts(int keep) : keep_(keep) {}

    // Part `index` began at `at`. Answers the parts now beyond the budget,
    // oldest first, for the caller to delete.
    std::vector<Part> began(int index, platform::WallTime at);
    // One of those, deleted.
    void deleted(const Part& part);
    int goneCount() const { return gone_; }
    // The row that says what went.
    std::string goneRow() const;

private:
    int keep_;
    std::deque<std::pair<int, platform::WallTime>> kept_;  // index, start; oldest first
    int gone_ = 0;
    platform::WallTime goneFrom_{}, goneTo_{};
};

} // namespace SessionLogs
