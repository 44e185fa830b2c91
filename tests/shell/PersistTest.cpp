#include "shell/ShellTestSupport.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t countStarting(const std::vector<std::string>& lines, const std::string& start) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
}

struct Persist : shelltest::Home {
    // An application object with a session log, editing the show at file.
    std::unique_ptr<AppDelegate> editing(const std::optional<fs::path>& file) {
        auto app = makeApp();
        app->logDirOverride = home.path() / "logs";
        app->setupLog();
        app->docURL = file;
        return app;
    }
};

}  // namespace

TEST_F(Persist, AnEditIsWrittenAtOnceAndTheRouterFollows) {
    const fs::path file = home.path() / "Show.parlane";
    auto app = editing(file);
    app->doc.settings.backupsEnabled = false;
    app->doc.entries.emplace_back().name = "Go";
    app->doc.settings.oscDestinations = {{"QLab", "127.0.0.1", 53000, "eth0"},
                                         {"Eos", "127.0.0.1", 8000, std::nullopt}};
    app->doc.settings.debounceMs = 250;
    app->router.disabledGroups = {"left over"};

    app->persist();
    app->flushSaves();

    // The interface pins leave the document itself, and the file holds
    // exactly what the document store writes for it.
    for (const auto& d : app->doc.settings.oscDestinations) EXPECT_FALSE(d.interface) << d.name;
    EXPECT_EQ(bytesOf(file), DocStore::encode(app->doc).text);
    EXPECT_EQ(bytesOf(file).find("eth0"), std::string::npos);
    ASSERT_EQ(app->router.entries.size(), 1u);
    EXPECT_EQ(app->router.entries[0].name, "Go");
    EXPECT_TRUE(app->router.disabledGroups.empty());  // the show has none
    EXPECT_EQ(app->router.debounceDefaultMs, 250);

    app->doc.disabledGroups = std::vector<std::string>{"Act 2", "House"};
    app->doc.settings.debounceMs = -40;
    app->doc.entries.emplace_back().name = "Stop";
    app->persist();
    app->flushSaves();
    EXPECT_EQ(bytesOf(file), DocStore::encode(app->doc).text);
    EXPECT_EQ(app->router.entries.size(), 2u);
    EXPECT_EQ(app->router.disabledGroups, (std::set<std::string, std::less<>>{"Act 2", "House"}));
    EXPECT_EQ(app->router.debounceDefaultMs, 0);

    EXPECT_TRUE(messages(*app, "FAULT").empty());
    EXPECT_FALSE(app->saveFailure);
}

TEST_F(Persist, WithoutAFileNothingIsWrittenAndTheOperatorIsToldOnce) {
    auto app = editing(std::nullopt);
    app->doc.entries.emplace_back().name = "Go";
    app->persist();
    app->flushSaves();
    app->doc.entries.emplace_back().name = "Stop";
    app->persist();
    app->flushSaves();

    EXPECT_EQ(
        messages(*app, "FAULT"),
        std::vector<std::string>{"no document open \u2014 cue changes are not being saved (File \u2192 Save As)"});
    EXPECT_TRUE(app->unsavedWarned);
    EXPECT_EQ(app->router.entries.size(), 2u);  // the router follows all the same
    EXPECT_FALSE(app->backupDirty);
    for (const auto& entry : fs::recursive_directory_iterator(home.path())) {
        EXPECT_NE(entry.path().extension(), ".parlane") << entry.path();
    }

    // Save As gives the show a file: the next edit is written.
    app->docURL = home.path() / "Later.parlane";
    app->persist();
    app->flushSaves();
    EXPECT_EQ(bytesOf(*app->docURL), DocStore::encode(app->doc).text);
    EXPECT_EQ(messages(*app, "FAULT").size(), 1u);
}

TEST_F(Persist, AFailingWriteIsReportedOncePerErrorAndTheOldFileStays) {
    const fs::path file = home.path() / "Show.parlane";
    ParlaneDocument old;
    old.settings.backupsEnabled = false;
    old.entries.emplace_back().name = "Keep me";
    ASSERT_FALSE(DocStore::save(old, file));
    const std::string oldBytes = bytesOf(file);

    auto app = editing(file);
    app->doc = old;
    for (int i = 0; i < 200; ++i) app->doc.entries.emplace_back().name = "Cue " + std::to_string(i);

    // A full disk, for root too: no file of this process may grow past 4 KiB,
    // which the session log stays under and the grown show does not.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    app->persist();
    app->flushSaves();
    app->persist();
    app->flushSaves();
    app->persist();
    app->flushSaves();
    ::setrlimit(RLIMIT_FSIZE, &saved);

    auto faults = messages(*app, "FAULT");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].rfind("SAVE FAILED \u2014 Show.parlane: ", 0), 0u) << faults[0];
    EXPECT_NE(faults[0].find("File too large"), std::string::npos) << faults[0];
    ASSERT_TRUE(app->saveFailure);
    EXPECT_EQ(app->saveFailureFile, "Show.parlane");
    EXPECT_EQ(countStarting(logLines(*app), "SAVE FAILED: "), 3u);
    EXPECT_EQ(bytesOf(file), oldBytes);

    // Another error text is another row; its repeat is not.
    app->doc.settings.dmxLossSeconds = std::nan("");
    app->persist();
    app->flushSaves();
    app->persist();
    app->flushSaves();
    faults = messages(*app, "FAULT");
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_NE(faults[1].find("settings.dmxLossSeconds"), std::string::npos) << faults[1];
    EXPECT_EQ(countStarting(logLines(*app), "SAVE FAILED: "), 5u);
    EXPECT_EQ(bytesOf(file), oldBytes);

    // Writable again: one row says so, and the banner's fields clear.
    app->doc.settings.dmxLossSeconds.reset();
    app->persist();
    app->flushSaves();
    app->persist();
    app->flushSaves();
    EXPECT_EQ(shellMessages(*app, "system"), std::vector<std::string>{"saving again: Show.parlane"});
    EXPECT_FALSE(app->saveFailure);
    EXPECT_FALSE(app->saveFailureFile);
    EXPECT_EQ(bytesOf(file), DocStore::encode(app->doc).text);
    EXPECT_EQ(messages(*app, "FAULT").size(), 2u);
}

TEST_F(Persist, AFolderThatCannotHoldTheFileFailsUntilItIsBack) {
    // A plain file stands where the show's folder was (a removed USB stick's
    // mount point left behind, say): no write can succeed there, not even
    // for root.
    const fs::path folder = home.path() / "usb";
    const fs::path file = folder / "Show.parlane";
    std::ofstream(folder) << "in the way";
    auto app = editing(file);
    app->doc.settings.backupsEnabled = false;
    app->persist();
    app->flushSaves();
    app->persist();
    app->flushSaves();
    auto faults = messages(*app, "FAULT");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].rfind("SAVE FAILED \u2014 Show.parlane: ", 0), 0u) << faults[0];
    EXPECT_EQ(countStarting(logLines(*app), "SAVE FAILED: "), 2u);

    fs::remove(folder);
    fs::create_directory(folder);
    app->persist();
    app->flushSaves();
    EXPECT_EQ(shellMessages(*app, "system"), std::vector<std::string>{"saving again: Show.parlane"});
    EXPECT_EQ(bytesOf(file), DocStore::encode(app->doc).text);
}

TEST_F(Persist, AShowFolderThatIsGoneIsNotMadeAgain) {
    // The share the show lives on was unplugged: saving must fail, not put
    // the show on the local disk where it would hide once the share is back.
    const fs::path share = home.path() / "share";
    fs::create_directory(share);
    const fs::path file = share / "Show.parlane";
    auto app = editing(file);
    app->doc.settings.backupsEnabled = false;
    app->persist();
    app->flushSaves();
    ASSERT_TRUE(fs::exists(file));
    fs::remove_all(share);

    app->persist();
    app->flushSaves();
    EXPECT_FALSE(fs::exists(share));
    auto faults = messages(*app, "FAULT");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].rfind("SAVE FAILED \u2014 Show.parlane: ", 0), 0u) << faults[0];
    EXPECT_NE(faults[0].find("No such file or directory"), std::string::npos) << faults[0];
}
