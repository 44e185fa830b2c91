/*
 * Checks the wording of the question asked before a show is replaced, by running a table of show
 * states through one call and comparing the whole result. Each row gives the cue count, file name,
 * live flag and alias flag, plus the expected pair of texts, or nullopt where no question is due.
 * The action phrase "A new show" is the same for every row, so only the state changes the wording.
 */
#include "shell/ReplaceShowWarning.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* what;
    long long cues;
    // nullopt means the show has no file, which selects the "never been saved" wording.
    std::optional<std::string> file;
    // Adjacent to another bool and filled by position, so swapping the two in a row still
    // compiles.
    bool enabled;
    // Matters only with no file and zero cues: it turns nullopt into a warning.
    bool aliases;
    std::optional<ReplaceShowWarning::Text> expected;
};

const std::string kNoFileNote = "There is no file to recover them from. Cancel and use File → Save As first.";

} // namespace

TEST(ReplaceShowWarning, WordingFollowsTheFileTheCuesAndTheGate) {
    // Being live alone asks nothing; it only adds a sentence before each text.
    const std::vector<Case> cases = {
        {"nothing to lose", 0, std::nullopt, false, false, std::nullopt},
        {"nothing to lose while live", 0, std::nullopt, true, false, std::nullopt},
        {"a file and no cues still asks", 0, "Show.parlane", false, false,
         ReplaceShowWarning::Text{"A new show replaces Show.parlane and its 0 cues.",
                                  "Show.parlane is saved on disk and is not deleted."}},
        {"one cue", 1, "Show.parlane", false, true,
         ReplaceShowWarning::Text{"A new show replaces Show.parlane and its 1 cue.",
                                  "Show.parlane is saved on disk and is not deleted."}},
        {"cues never saved", 12, std::nullopt, false, true,
         ReplaceShowWarning::Text{
             "A new show discards the 12 cues now loaded, which have never been saved to a file.", kNoFileNote}},
        {"one cue never saved", 1, std::nullopt, false, false,
         ReplaceShowWarning::Text{
             "A new show discards the 1 cue now loaded, which have never been saved to a file.", kNoFileNote}},
        {"live, with a file", 3, "Show.parlane", true, false,
         ReplaceShowWarning::Text{"Parlane is ENABLED. A new show replaces Show.parlane and its 3 cues.",
                                  "Every cue changes under a live rig. Show.parlane is saved on disk and is not "
                                  "deleted."}},
        {"only aliases and devices, never saved", 0, std::nullopt, false, true,
         ReplaceShowWarning::Text{"A new show discards the aliases and devices now set up, which have never been "
                                  "saved to a file.",
                                  kNoFileNote}},
        {"only aliases and devices, live", 0, std::nullopt, true, true,
         ReplaceShowWarning::Text{"Parlane is ENABLED. A new show discards the aliases and devices now set up, which "
                                  "have never been saved to a file.",
                                  "Every cue changes under a live rig. " + kNoFileNote}},
    };
    for (const auto& c : cases) {
        // Names the row in a failure, since all rows share one expectation.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReplaceShowWarning::warning(c.cues, c.file, c.enabled, "A new show", c.aliases), c.expected);
    }
}
