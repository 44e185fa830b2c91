#pragma once
// Where the manual is, and what the operator is told when the manual, a link
// or a folder cannot be opened.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QUrl;

namespace HelpOpening {

// The manual beside the program as installed (or as built):
// <programFolder>/../share/parlane/manual.html; else parlane/manual.html in
// the first of the data folders (XDG_DATA_HOME, then XDG_DATA_DIRS) that
// holds it. None when no such file is there.
std::optional<std::filesystem::path> findManual(const std::filesystem::path& programFolder,
                                                const std::vector<std::filesystem::path>& dataFolders);

inline constexpr const char* manualMissing = "the manual is missing from this build";

// What an address is called in a message: a file's or folder's path, else
// the address itself.
std::string shownAs(const QUrl& url);
// "could not open <path or address> — <reason>"
std::string couldNotOpen(const QUrl& url, const std::string& reason);

}  // namespace HelpOpening
