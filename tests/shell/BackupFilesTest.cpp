/*
 * Checks how backup copies are named, recognised and chosen for deletion, working on paths and
 * strings without touching a disk. A show's path gives the folder and the base name, fileName
 * joins the base with a time and a sequence number, and parse takes such a name apart again or
 * refuses it. Pruning counts and dooms only names that fit the show's base, so a name wrongly
 * accepted could cost an operator a file.
 */
#include "shell/BackupFiles.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(BackupFiles, FolderAndNameFollowTheDocument) {
    struct Case {
        fs::path document;
        fs::path folder;
        std::string name;  // for the time "2026-12-14 12.00.00", sequence 1
    };
    // Only the last extension is dropped: My.big.show.parlane keeps its inner dots, and a path
    // with no extension is used whole.
    const Case cases[] = {
        {"/shows/Show.parlane", "/shows/Show backups", "Show 2026-12-14 12.00.00.parlane"},
        {"/shows/Show.json", "/shows/Show backups", "Show 2026-12-14 12.00.00.parlane"},
        {"/shows/My.big.show.parlane", "/shows/My.big.show backups", "My.big.show 2026-12-14 12.00.00.parlane"},
        {"/shows/Plain", "/shows/Plain backups", "Plain 2026-12-14 12.00.00.parlane"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        EXPECT_EQ(BackupFiles::folder(c.document), c.folder);
        auto base = BackupFiles::baseName(c.document);
        EXPECT_EQ(BackupFiles::fileName(base, "2026-12-14 12.00.00"), c.name);
        auto parsed = BackupFiles::parse(base, c.name);
        ASSERT_TRUE(parsed);
        // A name without a number reads back as sequence 1, so the first copy of a second needs no
        // suffix.
        EXPECT_EQ(*parsed, (BackupFiles::Parsed{"2026-12-14 12.00.00", 1}));
    }
    EXPECT_EQ(BackupFiles::fileName("Show", "2026-12-14 12.00.00", 2), "Show 2026-12-14 12.00.00 (2).parlane");
    EXPECT_EQ(BackupFiles::parse("Show", "Show 2026-12-14 12.00.00 (12).parlane"),
              (BackupFiles::Parsed{"2026-12-14 12.00.00", 12}));

    // The time is local, with the fixed widths that make text order age order.
    auto now = BackupFiles::stamp(platform::wallNow());
    // The time differs on each run, so this checks only that a fresh stamp has the shape parse
    // accepts.
    EXPECT_TRUE(BackupFiles::parse("Show", BackupFiles::fileName("Show", now))) << now;
}

TEST(BackupFiles, OnlyNamesThisProgramGaveCopiesOfThatShowCount) {
    // The number must be spelled exactly as fileName would write it, and the last entry's is too
    // large for a 32-bit integer.
    const char* const notOurs[] = {
        "A.parlane",
        "Show.parlane",
        "Other 2026-12-14 12.00.00.parlane",         // another show's copy
        "Show 2026-12-14 12.00.00.json",             // not the copies' extension
        "Show 2026-12-14 12.00.00.parlane.tmp",
        "Show 2026-12-14 12.00.0.parlane",           // a short field
        "Show 2026-12-14 12:00:00.parlane",          // another pattern
        "Show 2026-12-14 12.00.0x.parlane",
        "Show  2026-12-14 12.00.00.parlane",
        "Show2026-12-14 12.00.00.parlane",
        "Show 2026-12-14 12.00.00 (1).parlane",      // never written: the first has no number
        "Show 2026-12-14 12.00.00 (02).parlane",
        "Show 2026-12-14 12.00.00 (x).parlane",
        "Show 2026-12-14 12.00.00 ().parlane",
        "Show 2026-12-14 12.00.00 (2.parlane",
        "Show 2026-12-14 12.00.00 copy.parlane",
        ".Show backup.a1b2c3",                       // a copy not finished yet
        "Show 2026-12-14 12.00.00 (99999999999).parlane",
    };
    for (const char* name : notOurs) EXPECT_FALSE(BackupFiles::parse("Show", name)) << name;
}

TEST(BackupFiles, PruningDeletesTheOldestOfOursOnly) {
    // Listed out of age order on purpose. Plain text order would put (10) before (2), and both
    // before the unnumbered name, because a space sorts before a dot.
    const std::vector<std::string> names = {
        "Show 2026-12-14 12.00.00 (10).parlane",
        "A.parlane",
        "Show 2026-12-14 12.00.00 (2).parlane",
        "Other 2020-01-01 00.00.00.parlane",
        "Show 2026-12-14 12.00.00.parlane",
        "Show 2025-01-01 09.30.00.parlane",
        "notes.txt",
    };
    struct Case {
        std::int64_t keep;
        std::vector<std::string> doomed;
    };
    // Four names fit the show, so keep 3 dooms one and keep 1 dooms three. Zero and negative
    // values act as 1: the newest copy, (10), survives them.
    const Case cases[] = {
        {50, {}},
        {4, {}},
        {3, {"Show 2025-01-01 09.30.00.parlane"}},
        // Same second: the plain name first, then by number, not by text.
        {1,
         {"Show 2025-01-01 09.30.00.parlane", "Show 2026-12-14 12.00.00.parlane",
          "Show 2026-12-14 12.00.00 (2).parlane"}},
        {0,
         {"Show 2025-01-01 09.30.00.parlane", "Show 2026-12-14 12.00.00.parlane",
          "Show 2026-12-14 12.00.00 (2).parlane"}},
        {-7,
         {"Show 2025-01-01 09.30.00.parlane", "Show 2026-12-14 12.00.00.parlane",
          "Show 2026-12-14 12.00.00 (2).parlane"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keep);
        auto pruning = BackupFiles::prune("Show", names, c.keep);
        // The count covers the show's copies before any deletion, so it stays 4 whatever keep is.
        EXPECT_EQ(pruning.listed, 4u);
        EXPECT_EQ(pruning.doomed, c.doomed);
    }
    EXPECT_EQ(BackupFiles::prune("Show", {"A.parlane", "B.parlane"}, 1).listed, 0u);

    // An unset keep means 50, while a set one is raised to at least 1.
    EXPECT_EQ(BackupFiles::effKeep(std::nullopt), 50);
    EXPECT_EQ(BackupFiles::effKeep(0), 1);
    EXPECT_EQ(BackupFiles::effKeep(-3), 1);
    EXPECT_EQ(BackupFiles::effKeep(7), 7);
}
