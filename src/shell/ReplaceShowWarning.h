#pragma once
// What the operator is told before the loaded show is replaced (by Open or
// New): a message and a note for the confirmation sheet, or nothing when
// there is nothing to lose. Pure text; no I/O.
#include <optional>
#include <string>

namespace ReplaceShowWarning {

struct Text {
    std::string message;
    std::string note;
    bool operator==(const Text&) const = default;
};

// cues: the number of cue entries loaded; currentFile: the show file's name
// (name and extension), nothing when the show has never been saved;
// definesAliases: the show defines at least one alias or device; enabled:
// the master gate; doing: what is about to happen ("A new show").
//
// A show with a file always asks (even with no cues: the file is what is
// being replaced). A show without a file asks when it holds cues, or
// aliases and devices that would otherwise vanish without a word.
std::optional<Text> warning(long long cues, const std::optional<std::string>& currentFile, bool enabled,
                            const std::string& doing, bool definesAliases = false);

} // namespace ReplaceShowWarning
