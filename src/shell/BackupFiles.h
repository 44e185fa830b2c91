#pragma once
// Where the dated copies of a show file go, what they are called, and which
// of them pruning deletes. Pure: no file system, no application state.
//
// For a document folder/Name.ext the copies live in folder/"Name backups",
// each named Name + " " + "yyyy-MM-dd HH.mm.ss" (local time) + ".parlane".
// A second copy in the same second is named with " (2)", " (3)" ... before
// ".parlane", so it neither fails on nor replaces the first. Only names of
// exactly these forms for that Name count as backups: anything else in the
// folder (a file put there by hand, another show's copies) is never counted
// and never deleted.
#include "platform/Clock.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace BackupFiles {

// The name the copies are named after: the document's file name without
// its (last) extension.
std::string baseName(const std::filesystem::path& document);

// The folder beside the document that holds its copies.
std::filesystem::path folder(const std::filesystem::path& document);

// "yyyy-MM-dd HH.mm.ss" in local time.
std::string stamp(platform::WallTime at);

// The copy's file name; sequence 1 is the plain form, 2 and up add " (n)".
std::string fileName(const std::string& base, const std::string& stamp, int sequence = 1);

// A name this program gave a copy of the document named base: its time
// text and sequence number, or nothing for any other name.
struct Parsed {
    std::string stamp;
    int sequence = 1;
    auto operator<=>(const Parsed&) const = default;
};
std::optional<Parsed> parse(const std::string& base, const std::string& fileName);

// Sequence numbers tried for one second before giving up.
inline constexpr int maxSequence = 999;

// What pruning does with a folder's listing: the copies of base that go,
// oldest first (by time, then sequence), and how many copies of base were
// listed. Never more than (listed - keep); keep below 1 counts as 1.
struct Pruning {
    std::vector<std::string> doomed;
    std::size_t listed = 0;
};
Pruning prune(const std::string& base, const std::vector<std::string>& names, std::int64_t keep);

// The number of copies kept from the show's setting: 50 when absent,
// at least 1.
std::int64_t effKeep(const std::optional<std::int64_t>& backupKeep);

} // namespace BackupFiles
