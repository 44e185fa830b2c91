#pragma once
// The two files the support report quotes, read without trusting them: the
// end of this run's session log and the heads of the newest crash reports.
// Both are read on the main thread, where show input is handled, so neither
// is ever read whole: the log from its end, a crash report (which can carry
// a core dump of many megabytes) from its start, each up to a byte cap.
//
// Only regular files are read, never through a symbolic link, and the crash
// folder (world-writable on most systems) gives only files of this user or
// of the system: a pipe or a link planted there could otherwise stall the
// program or bring another file of the operator into a report they send away.
//
// Plain C++ and POSIX, so the fuzz target reaches it without Qt.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SupportReportReaders {

inline constexpr std::size_t logTailLines = 400;
inline constexpr std::size_t logTailBytes = 2 * 1024 * 1024;
inline constexpr std::size_t crashHeadLines = 220;
inline constexpr std::size_t crashHeadBytes = 256 * 1024;

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing past U+10FFFF).
bool isUtf8(std::string_view bytes);

// The text split at every line feed, empty pieces kept: "a\n" gives "a"
// and "".
std::vector<std::string> splitLines(std::string_view text);

// The last `maxLines` pieces of the file split at line feeds, read from its
// end and never more than `maxBytes` of it: when the cap falls inside a line,
// that partial line is left out. None when the file cannot be read, is not a
// regular file, or what was read is not UTF-8.
std::optional<std::vector<std::string>> logTail(const std::filesystem::path& file, std::size_t maxLines = logTailLines,
                                                std::size_t maxBytes = logTailBytes);

// The first `maxLines` pieces of the file split at line feeds, from at most
// its first `maxBytes` bytes (a line the cap cuts ends at the last whole
// character before it). None as for logTail; in addition, with
// `trustedOwnersOnly`, a file owned by another user than this one or root.
std::optional<std::vector<std::string>> fileHead(const std::filesystem::path& file,
                                                 std::size_t maxLines = crashHeadLines,
                                                 std::size_t maxBytes = crashHeadBytes, bool trustedOwnersOnly = false);

// The names in the folder whose lower-case form contains "parlane", sorted
// in plain byte order, of which the last `keep`. A folder that cannot be
// listed gives none.
std::vector<std::string> crashNames(const std::filesystem::path& folder, std::size_t keep = 2);

}  // namespace SupportReportReaders
