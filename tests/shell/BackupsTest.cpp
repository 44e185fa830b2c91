#include "shell/ShellTestSupport.h"

#include "shell/BackupFiles.h"
#include "shell/BusyAhead.h"

#include <algorithm>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The names in the folder that are this program's copies of the show.
std::vector<std::string> copiesIn(const fs::path& dir, const std::string& base) {
    auto names = namesIn(dir);
    std::erase_if(names, [&](const std::string& n) { return !BackupFiles::parse(base, n); });
    // Oldest first, as pruning sees them.
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return *BackupFiles::parse(base, a) < *BackupFiles::parse(base, b);
    });
    return names;
}

std::vector<std::string> startingWith(const std::vector<std::string>& lines, const std::string& start) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind(start, 0) == 0) out.push_back(l);
    return out;
}

struct Backups : shelltest::Home {
    int apps = 0;
    std::unique_ptr<AppDelegate> editing(const fs::path& file, const ParlaneDocument& d = {}) {
        auto app = makeApp();
        // Log files are named by the second of the launch: one folder each.
        app->logDirOverride = home.path() / ("logs " + std::to_string(++apps));
        app->setupLog();
        app->doc = d;
        app->docURL = file;
        return app;
    }
    // One edit: the document changes and is saved.
    static void edit(AppDelegate& app, const std::string& cue) {
        app.doc.entries.emplace_back().name = cue;
        app.persist();
    }
};

} // namespace

TEST_F(Backups, TheFirstEditIsCopiedAtOnceAndTheRestOfTheMinuteOnceLater) {
    const fs::path file = home.path() / "Show.parlane";
    const fs::path folder = home.path() / "Show backups";
    auto app = editing(file);
    // Long enough that the edits below fall inside it on a loaded machine,
    // short enough that the case waits for its timer a few seconds at most.
    app->backupGap = 5s;

    edit(*app, "One");
    app->finishBackups();
    auto copies = copiesIn(folder, "Show");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(BackupFiles::parse("Show", copies[0])->sequence, 1);
    EXPECT_EQ(bytesOf(folder / copies[0]), bytesOf(file));
    EXPECT_EQ(startingWith(logLines(*app), "backup written: "),
              std::vector<std::string>{"backup written: " + copies[0] + " (keeping 1)"});

    // More edits within the gap: no copy yet, one timer.
    edit(*app, "Two");
    edit(*app, "Three");
    app->finishBackups();
    EXPECT_EQ(copiesIn(folder, "Show").size(), 1u);
    EXPECT_TRUE(app->backupDirty);
    ASSERT_TRUE(app->backupTimer);

    // The timer makes one copy of all of them.
    ASSERT_TRUE(testsupport::waitUntil([&] { return copiesIn(folder, "Show").size() == 2; }));
    app->finishBackups();
    EXPECT_FALSE(app->backupTimer);
    EXPECT_FALSE(app->backupDirty);
    copies = copiesIn(folder, "Show");
    EXPECT_EQ(bytesOf(folder / copies.back()), bytesOf(file));
    EXPECT_NE(bytesOf(folder / copies.back()).find("Three"), std::string::npos);
    EXPECT_EQ(startingWith(logLines(*app), "backup written: ").size(), 2u);
    EXPECT_TRUE(messages(*app, "FAULT").empty());
}

TEST_F(Backups, PruningKeepsTheNewestOfOurCopiesAndNothingElse) {
    struct Case {
        const char* what;
        int earlier;                       // copies already in the folder
        std::optional<std::int64_t> keep;  // the show's setting
        int deleted;                       // of the earlier copies, oldest first
        int keeping;
    };
    const Case cases[] = {
        {"the 51st copy prunes the oldest", 50, std::nullopt, 1, 50},
        {"two over keep", 51, 50, 2, 50},
        {"keep 0 keeps 1", 3, 0, 3, 1},
        {"a negative keep keeps 1", 3, -4, 3, 1},
        {"fewer than keep", 2, 50, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const fs::path file = dir.path() / "Show.parlane";
        const fs::path folder = dir.path() / "Show backups";
        fs::create_directories(folder);
        std::vector<std::string> earlier;
        for (int i = 0; i < c.earlier; ++i) {
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "2020-01-01 00.%02d.%02d", i / 60, i % 60);
            earlier.push_back(BackupFiles::fileName("Show", stamp));
            std::ofstream(folder / earlier.back()) << "old";
        }
        // A file put there by hand and another show's copy: never counted.
        std::ofstream(folder / "A.parlane") << "mine";
        std::ofstream(folder / "Other 2019-01-01 00.00.00.parlane") << "theirs";

        ParlaneDocument d;
        d.settings.backupKeep = c.keep;
        auto app = editing(file, d);
        edit(*app, "Go");
        app->finishBackups();

        auto copies = copiesIn(folder, "Show");
        std::vector<std::string> expected(earlier.begin() + c.deleted, earlier.end());
        ASSERT_EQ(copies.size(), expected.size() + 1);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), copies.begin()));
        EXPECT_EQ(bytesOf(folder / copies.back()), bytesOf(file));
        EXPECT_EQ(bytesOf(folder / "A.parlane"), "mine");
        EXPECT_EQ(bytesOf(folder / "Other 2019-01-01 00.00.00.parlane"), "theirs");
        EXPECT_TRUE(fs::exists(file));
        EXPECT_EQ(startingWith(logLines(*app), "backup written: "),
                  std::vector<std::string>{"backup written: " + copies.back() + " (keeping " +
                                           std::to_string(c.keeping) + ")"});
    }
}

TEST_F(Backups, AnyExtensionIsCopiedAsParlaneAndSwitchedOffMeansNoFolder) {
    const fs::path json = home.path() / "Show.json";
    auto app = editing(json);
    edit(*app, "Go");
    app->finishBackups();
    auto copies = copiesIn(home.path() / "Show backups", "Show");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(fs::path(copies[0]).extension(), ".parlane");
    EXPECT_EQ(bytesOf(home.path() / "Show backups" / copies[0]), bytesOf(json));

    ParlaneDocument off;
    off.settings.backupsEnabled = false;
    auto quiet = editing(home.path() / "Quiet.parlane", off);
    edit(*quiet, "Go");
    edit(*quiet, "Stop");
    quiet->applicationWillTerminate();
    EXPECT_TRUE(fs::exists(home.path() / "Quiet.parlane"));
    EXPECT_FALSE(fs::exists(home.path() / "Quiet backups"));
    EXPECT_FALSE(quiet->backupDirty);
}

TEST_F(Backups, ACopyInTheSameSecondTakesTheNextNumber) {
    const fs::path file = home.path() / "Show.parlane";
    const fs::path folder = home.path() / "Show backups";
    fs::create_directories(folder);
    // Every name the next few seconds could give is already taken.
    auto now = platform::wallNow();
    std::vector<std::string> taken;
    for (int s = 0; s < 5; ++s) {
        taken.push_back(BackupFiles::fileName("Show", BackupFiles::stamp(now + std::chrono::seconds(s))));
        std::ofstream(folder / taken.back()) << "taken";
    }
    auto app = editing(file);
    app->backupGap = 0ms;  // every edit is copied at once
    edit(*app, "One");
    edit(*app, "Two");
    app->finishBackups();

    EXPECT_TRUE(messages(*app, "FAULT").empty());
    for (const auto& t : taken) EXPECT_EQ(bytesOf(folder / t), "taken") << t;
    auto copies = copiesIn(folder, "Show");
    ASSERT_EQ(copies.size(), taken.size() + 2);
    int numbered = 0;
    for (const auto& c : copies) numbered += BackupFiles::parse("Show", c)->sequence > 1;
    EXPECT_EQ(numbered, 2);
    EXPECT_EQ(startingWith(logLines(*app), "backup written: ").size(), 2u);
    // Nothing but finished copies: no temporary file is left.
    EXPECT_EQ(namesIn(folder).size(), copies.size());
}

TEST_F(Backups, AHiddenCopyLeftByAKilledCopyGoesWithTheNextCopyAndNothingElseDoes) {
    const fs::path file = home.path() / "Show.parlane";
    const fs::path folder = home.path() / "Show backups";
    fs::create_directories(folder);
    // What a copy cut short by a kill leaves where the folder cannot hold a
    // file without a name, and names that only look like it.
    const std::string leftover = ".Show backup.Ab12Cd";
    const std::vector<std::string> kept = {".Show backup.Ab12C", ".Show backup.Ab12Cde", ".Other backup.Ab12Cd",
                                           "Show backup.Ab12Cd"};
    std::ofstream(folder / leftover) << "{\"ver";
    for (const auto& k : kept) std::ofstream(folder / k) << "not ours";
    auto app = editing(file);
    edit(*app, "Go");
    app->finishBackups();

    EXPECT_TRUE(messages(*app, "FAULT").empty());
    EXPECT_FALSE(fs::exists(folder / leftover));
    for (const auto& k : kept) EXPECT_EQ(bytesOf(folder / k), "not ours") << k;
    auto copies = copiesIn(folder, "Show");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(bytesOf(folder / copies[0]), bytesOf(file));
    EXPECT_EQ(namesIn(folder).size(), kept.size() + 1);
}

TEST_F(Backups, AFailedCopyIsOneFaultRow) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& home)> spoil;
        std::string start;
    };
    const Case cases[] = {
        {"a file where the folder goes",
         [](const fs::path& h) { std::ofstream(h / "Show backups") << "in the way"; },
         "backup FAILED: couldn't create the folder Show backups: "},
        {"the show's file is gone", [](const fs::path& h) { fs::remove(h / "Show.parlane"); },
         "backup FAILED: couldn't read Show.parlane: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const fs::path file = dir.path() / "Show.parlane";
        auto app = editing(file);
        app->doc.entries.emplace_back().name = "Go";
        ASSERT_FALSE(DocStore::save(app->doc, file));
        c.spoil(dir.path());
        // The edit notes a copy; the write itself may fail or not.
        app->backupDirty = true;
        app->writeBackup(true);
        auto faults = messages(*app, "FAULT");
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_EQ(faults[0].rfind(c.start, 0), 0u) << faults[0];
        EXPECT_FALSE(app->backupDirty);
        EXPECT_TRUE(startingWith(logLines(*app), "backup written: ").empty());
    }
}

TEST_F(Backups, QuitWaitsForACopyStillRunningAndWritesTheOneOwed) {
    const fs::path file = home.path() / "Show.parlane";
    const fs::path folder = home.path() / "Show backups";
    auto app = editing(file);
    // Something slow ahead of the copy on the background queue.
    app->backgroundQueue().async([] { std::this_thread::sleep_for(300ms); });
    edit(*app, "One");    // copied on the background queue, behind it
    edit(*app, "Two");    // owed, with its timer pending
    ASSERT_TRUE(app->backupTimer);

    app->applicationWillTerminate();

    EXPECT_FALSE(app->backupTimer);
    EXPECT_FALSE(app->backupDirty);
    auto copies = copiesIn(folder, "Show");
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(namesIn(folder).size(), 2u);  // no half-made copy beside them
    EXPECT_EQ(bytesOf(folder / copies.back()), bytesOf(file));
    EXPECT_EQ(startingWith(logLines(*app), "backup written: ").size(), 2u);
}

TEST_F(Backups, ACopyOwedByAShowIsOfItsFileEvenWhenAnotherShowIsOpenedFirst) {
    const fs::path first = home.path() / "First.parlane";
    const fs::path second = home.path() / "Second.parlane";
    ASSERT_FALSE(DocStore::save(ParlaneDocument{}, second));
    auto app = editing(first);
    app->backupGap = 10min;
    edit(*app, "One");
    edit(*app, "Two");  // owed, within the minute

    app->openDocument(second);
    app->finishBackups();
    auto copies = copiesIn(home.path() / "First backups", "First");
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(bytesOf(home.path() / "First backups" / copies.back()).find("Two"), std::string::npos);
    EXPECT_FALSE(fs::exists(home.path() / "Second backups"));
    EXPECT_FALSE(app->backupDirty);
}

TEST_F(Backups, ACopyHoldsTheEditThatNotedItWhenItsSaveIsStillOnItsWay) {
    const fs::path file = home.path() / "Show.parlane";
    const fs::path folder = home.path() / "Show backups";
    auto app = editing(file);
    ASSERT_FALSE(DocStore::save(app->doc, file));
    // The saves run on their own queue, here behind a slow write that ends
    // only once the copy the edit notes, started at once on the background
    // queue, has come to wait (or has ended).
    pid_t copying = 0;
    app->backgroundQueue().sync([&] { copying = ::gettid(); });
    shelltest::BusyAhead slowWrite(app->saveQueue(), copying);
    edit(*app, "One");
    slowWrite.arm();
    app->finishBackups();

    auto copies = copiesIn(folder, "Show");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(bytesOf(folder / copies[0]), DocStore::encode(app->doc).text);
    EXPECT_TRUE(messages(*app, "FAULT").empty());
}
