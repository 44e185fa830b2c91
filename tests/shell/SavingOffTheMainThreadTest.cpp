// An edit's save runs on the save queue: the edit returns before the file
// is written, and whatever replaces, moves or ends the show waits for the
// saves on their way and reports them first. File → Save itself returns only
// with the file on disk, and no save waits behind backups or log pruning.
#include "shell/ShellTestSupport.h"

#include "shell/BusyAhead.h"
#include "shell/HouseSheet.h"

#include <functional>
#include <future>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string savedBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Holds a queue (the saves', or the backups' and log pruning's) until opened,
// at the latest when it goes, so the application object's last wait for its
// saves ends.
struct QueueGate {
    std::promise<void> opening;
    bool opened = false;
    explicit QueueGate(platform::DispatchQueue& queue) {
        queue.async([held = opening.get_future().share()] { held.wait(); });
    }
    void open() {
        if (!std::exchange(opened, true)) opening.set_value();
    }
    ~QueueGate() { open(); }
};

struct Saving : shelltest::Home {
    fs::path file = home.path() / "Show.parlane";
    std::unique_ptr<AppDelegate> app = makeApp();

    Saving() {
        app->logDirOverride = home.path() / "logs";
        app->setupLog();
        app->doc.settings.backupsEnabled = false;
        app->doc.entries.emplace_back().name = "Keep me";
        EXPECT_FALSE(DocStore::save(app->doc, file));
        app->docURL = file;
    }
    void edit(const std::string& cue) {
        app->doc.entries.emplace_back().name = cue;
        app->persist();
    }
    // A plain file stands where the show's folder should be: every write fails.
    fs::path blockedFile() {
        std::ofstream(home.path() / "usb") << "in the way";
        return home.path() / "usb" / "Show.parlane";
    }
};

}  // namespace

TEST_F(Saving, AnEditReturnsBeforeItsWriteAndTheResultComesOnALaterTurn) {
    const std::string before = savedBytes(file);
    {
        QueueGate gate(app->saveQueue());
        edit("Go");
        // The edit is done on the main thread while the write still waits.
        EXPECT_EQ(app->router.entries.size(), 2u);
        EXPECT_EQ(savedBytes(file), before);
    }
    app->flushSaves();
    EXPECT_EQ(savedBytes(file), DocStore::encode(app->doc).text);

    // A failure is reported by the main loop once the write has failed,
    // without anyone waiting for it.
    app->docURL = blockedFile();
    QueueGate gate(app->saveQueue());
    edit("Stop");
    EXPECT_TRUE(messages(*app, "FAULT").empty());
    EXPECT_FALSE(app->saveFailure);
    gate.open();
    EXPECT_TRUE(testsupport::waitUntil([&] { return app->saveFailure.has_value(); }, 30s));
    const auto faults = messages(*app, "FAULT");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].rfind("SAVE FAILED \u2014 Show.parlane: ", 0), 0u) << faults[0];
}

TEST_F(Saving, QuittingWritesAndReportsTheSavesOnTheirWay) {
    // One save that will succeed and one that will fail, both still waiting
    // for the queue when the quit begins.
    const fs::path other = blockedFile();
    {
        QueueGate gate(app->saveQueue());
        edit("Go");
        app->docURL = other;
        edit("Stop");
    }
    app->terminateOnSignal(SIGTERM);
    // No turn of the main loop has run since: the quit itself waited.
    EXPECT_EQ(savedBytes(file).find("Stop"), std::string::npos);
    ASSERT_TRUE(DocStore::load(file).ok());
    EXPECT_EQ(DocStore::load(file).document->entries.size(), 2u);
    const auto faults = messages(*app, "FAULT");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].rfind("SAVE FAILED \u2014 Show.parlane: ", 0), 0u) << faults[0];
}

TEST_F(Saving, OpenNewAndSaveAsReportTheSavesOfTheShowTheyReplace) {
    struct Case {
        const char* what;
        // Opens the gate just before the step that replaces or moves the
        // show, so the save is still on its way then.
        std::function<void(Saving&, QueueGate&)> act;
        std::optional<std::string> nextRow;  // the row the command itself writes
    };
    const fs::path otherShow = home.path() / "Other.parlane";
    ParlaneDocument other;
    other.settings.backupsEnabled = false;
    ASSERT_FALSE(DocStore::save(other, otherShow));
    const fs::path savedAs = home.path() / "Moved.parlane";
    const std::vector<Case> cases = {
        {"File > Open",
         [&](Saving& t, QueueGate& gate) {
             gate.open();
             t.app->openDocument(otherShow);
         },
         "opened Other.parlane: 0 entries"},
        {"File > New",
         [](Saving& t, QueueGate& gate) {
             t.app->newDoc();
             ASSERT_TRUE(t.app->confirmSheet);
             gate.open();
             t.app->confirmOKTapped();
         },
         "new show \u2014 no file yet (File \u2192 Save As)"},
        {"Save As",
         [&](Saving& t, QueueGate& gate) {
             t.app->chooseFile = [&](AppDelegate::FilePanel, AppDelegate::FileChosen done) { done(savedAs); };
             gate.open();
             t.app->saveDocAs();
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app = makeApp();
        app->setupWindow();
        app->doc.settings.backupsEnabled = false;
        // The show's folder was away: its saves failed.
        const fs::path folder = home.path() / "stick";
        fs::remove_all(folder);
        std::ofstream(folder) << "in the way";
        const fs::path show = folder / "Show.parlane";
        app->docURL = show;
        app->persist();
        app->flushSaves();
        ASSERT_TRUE(app->saveFailure);
        // It is back; an edit's save is on its way when the command comes.
        fs::remove(folder);
        fs::create_directory(folder);
        QueueGate gate(app->saveQueue());
        app->doc.entries.emplace_back().name = "Last edit";
        app->persist();

        c.act(*this, gate);

        // The show's own file holds the edit, and its recovery was reported
        // under its name before the command went on.
        ASSERT_TRUE(DocStore::load(show).ok());
        EXPECT_EQ(DocStore::load(show).document->entries.size(), 1u);
        const auto rows = shellMessages(*app, "system");
        const auto again = std::find(rows.begin(), rows.end(), "saving again: Show.parlane");
        ASSERT_NE(again, rows.end());
        if (c.nextRow) EXPECT_NE(std::find(again, rows.end(), *c.nextRow), rows.end());
        EXPECT_FALSE(app->saveFailure);
    }
    // Save As remembers the new file: its own write was known to succeed.
    EXPECT_EQ(DocStore::lastURL(defaults), savedAs);
    ASSERT_TRUE(DocStore::load(savedAs).ok());
    EXPECT_EQ(DocStore::load(savedAs).document->entries.size(), 1u);
}

TEST_F(Saving, OpeningTheShowsOwnFileAgainReadsTheLastEdit) {
    edit("Go");
    app->openDocument(file);
    ASSERT_EQ(app->doc.entries.size(), 2u);
    EXPECT_EQ(app->doc.entries[1].name, "Go");
}

TEST_F(Saving, SaveReturnsOnlyOnceTheNewestShowIsOnDiskAndSaysWhatWentWrong) {
    // An edit's save still waits when Save is pressed, behind a write that
    // takes its time.
    {
        shelltest::BusyAhead busy(app->saveQueue());
        edit("Go");
        app->doc.entries.emplace_back().name = "Typed just before Save";
        busy.arm();
        app->saveDoc();
        EXPECT_TRUE(busy.over());
        EXPECT_EQ(savedBytes(file), DocStore::encode(app->doc).text);
        EXPECT_TRUE(messages(*app, "FAULT").empty());
    }

    // A Save that cannot write has said so by the time it returns.
    app->docURL = blockedFile();
    shelltest::BusyAhead busy(app->saveQueue());
    app->doc.entries.emplace_back().name = "Nowhere to go";
    busy.arm();
    app->saveDoc();
    EXPECT_TRUE(app->saveFailure);
    const auto faults = messages(*app, "FAULT");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].rfind("SAVE FAILED \u2014 Show.parlane: ", 0), 0u) << faults[0];
}

TEST_F(Saving, AnEditIsWrittenWhileABackupOrALogPruneIsHeldUp) {
    app->doc.settings.backupsEnabled = true;
    // A backup copy or a log prune on a slow disk that does not end.
    QueueGate held(app->backgroundQueue());
    edit("Go");  // its backup is noted behind the held work
    EXPECT_TRUE(testsupport::waitUntil([&] { return savedBytes(file) == DocStore::encode(app->doc).text; }));
    edit("Stop");
    app->saveDoc();
    EXPECT_EQ(savedBytes(file), DocStore::encode(app->doc).text);
    EXPECT_TRUE(messages(*app, "FAULT").empty());
    held.open();
}
