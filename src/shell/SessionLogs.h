#pragma once
// Names of the per-launch session log files, and which old ones to delete.
// Only files whose names this program writes are ever recognised, so pruning
// never touches anything else in the log folder.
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

// The names to delete so that the `keep` newest recognised files remain,
// oldest first. Unrecognised names are never in the result.
std::vector<std::string> doomed(const std::vector<std::string>& names, int keep);

} // namespace SessionLogs
