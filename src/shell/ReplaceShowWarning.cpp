/*
 * Chooses the message and note by what would be lost, in order: a saved file, unsaved cues, then
 * aliases and devices alone. With none of these it returns nothing.
 */
#include "shell/ReplaceShowWarning.h"

namespace ReplaceShowWarning {

std::optional<Text> warning(long long cues, const std::optional<std::string>& currentFile, bool enabled,
                            const std::string& doing, bool definesAliases) {
    const bool hasCues = cues > 0;
    if (!currentFile && !hasCues && !definesAliases) return std::nullopt;

    // Singular only for exactly one: 0 gives "0 cues", which a saved show without cues does
    // display.
    const std::string count = std::to_string(cues) + (cues == 1 ? " cue" : " cues");
    Text t;
    if (currentFile) {
        t.message = doing + " replaces " + *currentFile + " and its " + count + ".";
        t.note = *currentFile + " is saved on disk and is not deleted.";
    } else if (hasCues) {
        t.message = doing + " discards the " + count + " now loaded, which have never been saved to a file.";
        t.note = "There is no file to recover them from. Cancel and use File → Save As first.";
    } else {
        // No cues yet, but the aliases and devices set up so far: say what
        // goes, without claiming cues are discarded.
        t.message = doing + " discards the aliases and devices now set up, which have never been saved to a file.";
        t.note = "There is no file to recover them from. Cancel and use File → Save As first.";
    }
    // Put in front of whichever text was chosen, so the live state is read first: "Parlane is
    // ENABLED. A new show replaces …".
    if (enabled) {
        t.message = "Parlane is ENABLED. " + t.message;
        t.note = "Every cue changes under a live rig. " + t.note;
    }
    return t;
}

} // namespace ReplaceShowWarning
