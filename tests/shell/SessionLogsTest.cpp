#include "shell/AppDelegate.h"
#include "shell/SessionLogs.h"
#include "support/MountNamespace.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <tuple>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(SessionLogs, KeyRecognisesOnlyTheNamesThisProgramWrites) {
    struct Case { std::string name; std::optional<SessionLogs::Key> key; };
    const Case cases[] = {
        {"parlane 2024-05-01 120000.log", SessionLogs::Key{"2024-05-01 120000", 1}},
        {"parlane 2024-05-01 120000 part2.log", SessionLogs::Key{"2024-05-01 120000", 2}},
        {"parlane 2024-05-01 120000 part+12.log", SessionLogs::Key{"2024-05-01 120000", 12}},
        {"parlane 2024-05-01 120000 part1.log", std::nullopt},
        {"parlane 2024-05-01 120000 part-3.log", std::nullopt},
        {"parlane 2024-05-01 120000 part.log", std::nullopt},
        {"parlane 2024-05-01 120000 part2x.log", std::nullopt},
        {"parlane 2024-05-01  120000.log", std::nullopt},  // two blanks
        {"parlane 2024-05-01 12000.log", std::nullopt},
        {"parlane 2024-5-01 120000.log", std::nullopt},
        {"parlane 2024-05-01 120000.txt", std::nullopt},
        {"Parlane 2024-05-01 120000.log", std::nullopt},
        {"notes.log", std::nullopt},
        // Unicode digits count as numeric.
        {"parlane \u0662\u0660\u0662\u0664-05-01 120000.log", SessionLogs::Key{"\u0662\u0660\u0662\u0664-05-01 120000", 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(SessionLogs::key(c.name), c.key) << c.name;
}

TEST(SessionLogs, DoomedKeepsTheNewestByStampThenPart) {
    std::vector<std::string> names = {
        "parlane 2024-05-01 120000.log",
        "parlane 2024-05-01 120000 part2.log",
        "parlane 2024-05-02 080000.log",
        "parlane 2024-04-30 235959.log",
        "parlane 2024-05-01 120000 part1.log",  // not ours: never deleted
        "readme.log",
    };
    EXPECT_EQ(SessionLogs::doomed(names, 2),
              (std::vector<std::string>{"parlane 2024-04-30 235959.log", "parlane 2024-05-01 120000.log"}));
    EXPECT_EQ(SessionLogs::doomed(names, 0).size(), 4u);
    EXPECT_TRUE(SessionLogs::doomed(names, 10).empty());
}

// What a launch prunes, by the number of files each launch holds (oldest
// launch first): the launches holding the most give up their oldest parts
// first, down to an equal share; only when every launch is down to one file
// do the oldest launches go.
TEST(SessionLogs, PruneCutsTheLaunchesHoldingTheMostFirst) {
    struct Case {
        const char* what;
        std::vector<int> held;
        int keep;
        std::vector<int> kept;
    };
    const std::vector<int> ones39(39, 1);
    auto with = [](std::vector<int> v, std::vector<int> more) {
        v.insert(v.end(), more.begin(), more.end());
        return v;
    };
    const Case cases[] = {
        {"a flooded launch after 39 others", with(ones39, {40}), 40, with(ones39, {1})},
        {"a flooded launch among 39 others", with(with({1}, {40}), std::vector<int>(38, 1)), 40,
         with(with({1}, {1}), std::vector<int>(38, 1))},
        {"two flooded launches share what is left", with(std::vector<int>(10, 1), {30, 30}), 40,
         with(std::vector<int>(10, 1), {15, 15})},
        {"an odd file left goes to the newer", {1, 20, 20}, 10, {1, 4, 5}},
        {"launches under the share keep all theirs", {3, 1, 50, 2}, 20, {3, 1, 14, 2}},
        {"one file each, the oldest launches go", std::vector<int>(45, 1), 40,
         with(std::vector<int>(5, 0), std::vector<int>(40, 1))},
        {"more launches than room, a flooded one among them", with(std::vector<int>(44, 1), {9}), 40,
         with(std::vector<int>(5, 0), std::vector<int>(40, 1))},
        {"within the bound nothing goes", {20, 20}, 40, {20, 20}},
        {"nothing kept", {2, 1}, 0, {0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        std::map<std::string, int> held;
        for (std::size_t l = 0; l < c.held.size(); ++l) {
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "2020-01-01 %06d", 100000 + static_cast<int>(l));
            held[stamp] = c.held[l];
            for (int part = 1; part <= c.held[l]; ++part)
                names.push_back(std::string("parlane ") + stamp +
                                (part == 1 ? std::string() : " part" + std::to_string(part)) + ".log");
        }
        // The folder lists its files in no particular order.
        std::reverse(names.begin(), names.end());
        const auto pruned = SessionLogs::prune(names, c.keep);
        std::map<std::string, int> gone;
        for (const auto& n : pruned.doomed) ++gone[SessionLogs::key(n)->stamp];
        std::vector<int> kept;
        for (const auto& [stamp, count] : held) kept.push_back(count - gone[stamp]);
        EXPECT_EQ(kept, c.kept) << c.what;
        // A launch loses its oldest parts: the doomed of each launch are its
        // first parts, oldest first.
        std::map<std::string, long long> nextPart;
        for (const auto& n : pruned.doomed) {
            const auto k = *SessionLogs::key(n);
            EXPECT_EQ(k.part, ++nextPart[k.stamp]) << c.what << ": " << n;
        }
        EXPECT_TRUE(std::is_sorted(pruned.doomed.begin(), pruned.doomed.end(),
                                   [](const std::string& a, const std::string& b) {
                                       const auto ka = *SessionLogs::key(a), kb = *SessionLogs::key(b);
                                       return std::tie(ka.stamp, ka.part) < std::tie(kb.stamp, kb.part);
                                   }))
            << c.what;
    }
}

TEST(SessionLogs, ThePruneRowSaysWhatWent) {
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) names.push_back("parlane 2020-01-0" + std::to_string(i + 1) + " 100000.log");
    names.push_back("parlane 2020-02-01 100000.log");
    for (int part = 2; part <= 5; ++part) names.push_back("parlane 2020-02-01 100000 part" + std::to_string(part) + ".log");
    EXPECT_EQ(SessionLogs::prune(names, 8).row(), "");
    EXPECT_EQ(SessionLogs::prune(names, 5).row(),
              "at launch the session log deleted 3 files to keep its folder within 5 files, the launches holding the "
              "most parts first: the oldest 3 parts of the launch of 2020-02-01 100000, which held 5; files of 4 "
              "launches are kept");
    EXPECT_EQ(SessionLogs::prune(names, 2).row(),
              "at launch the session log deleted 6 files to keep its folder within 2 files, the launches holding the "
              "most parts first: the logs of the 2 oldest launches, 2020-01-01 100000 to 2020-01-02 100000; the "
              "oldest 4 parts of the launch of 2020-02-01 100000, which held 5; files of 2 launches are kept");
    EXPECT_EQ(SessionLogs::prune(names, 4).row(),
              "at launch the session log deleted 4 files to keep its folder within 4 files, the launches holding the "
              "most parts first: the oldest 4 parts of the launch of 2020-02-01 100000, which held 5; files of 4 "
              "launches are kept");
    names.erase(names.begin() + 1, names.begin() + 3);
    EXPECT_EQ(SessionLogs::prune(names, 1).row(),
              "at launch the session log deleted 5 files to keep its folder within 1 file, the launches holding the "
              "most parts first: the log of the launch of 2020-01-01 100000; the oldest 4 parts of the launch of "
              "2020-02-01 100000, which held 5; files of 1 launch are kept");
}

namespace {
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The session log's OSC-in lines, each without its time stamp.
std::vector<std::string> oscInLines(AppDelegate& app) {
    app.flushLog();
    std::istringstream lines(readAll(*app.currentLogURL));
    std::vector<std::string> logged;
    for (std::string line; std::getline(lines, line);)
        if (line.find("osc-in") != std::string::npos) logged.push_back(line.substr(26));
    return logged;
}
} // namespace

TEST(SessionLogs, LinesRollIntoPartsAndLaunchesPruneToTheNewest40) {
    testsupport::TempHome home;
    platform::UserDefaults defaults(platform::UserDefaults::standardPath());
    auto dir = home.stateDir() / "Parlane" / "logs";
    fs::create_directories(dir);
    for (int i = 0; i < 45; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "parlane 2020-01-01 %06d.log", 100000 + i);
        std::ofstream(dir / name) << "old\n";
    }
    std::ofstream(dir / "parlane 2020-01-01 000000 part1.log") << "keep\n";
    std::ofstream(dir / "mine.log") << "keep\n";

    AppDelegate app(defaults);
    app.logRollBytes = 100;
    app.setupLog();
    ASSERT_FALSE(app.logOpenError);
    ASSERT_EQ(app.currentLogURL, app.newLogURL(0));
    EXPECT_EQ(app.currentLogURL->filename().string(),
              "parlane " + platform::formatLocal(app.launchedAtWall, "%Y-%m-%d %H%M%S") + ".log");

    // The 5 oldest went; the foreign names stayed; this launch's file makes 41.
    int ours = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (SessionLogs::key(e.path().filename().string())) ++ours;
    EXPECT_EQ(ours, 41);
    EXPECT_FALSE(fs::exists(dir / "parlane 2020-01-01 100004.log"));
    EXPECT_TRUE(fs::exists(dir / "parlane 2020-01-01 100005.log"));
    EXPECT_TRUE(fs::exists(dir / "parlane 2020-01-01 000000 part1.log"));
    EXPECT_TRUE(fs::exists(dir / "mine.log"));

    // 74 bytes of text + 26 counted = exactly the limit: no roll yet.
    app.log(std::string(74, 'a'));
    EXPECT_EQ(app.logRollIndex, 0);
    app.log("b");  // crosses: stays in the first part, next line goes on
    EXPECT_EQ(app.logRollIndex, 1);
    app.log("c");
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.logPending.empty(); }));
    auto first = readAll(app.newLogURL(0));
    auto second = readAll(app.newLogURL(1));
    EXPECT_NE(app.newLogURL(1).filename().string().find(" part2.log"), std::string::npos);
    std::regex line(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] b\n)");
    EXPECT_TRUE(std::regex_search(first, line)) << first;
    EXPECT_EQ(second.substr(26), "c\n");
    EXPECT_EQ(second.substr(0, 1), "[");
}

TEST(SessionLogs, CountingGoesOnWithoutAFileAndTheFailureIsKept) {
    testsupport::TempHome home;
    platform::UserDefaults defaults(platform::UserDefaults::standardPath());
    AppDelegate app(defaults);
    app.logDirOverride = home.path() / "not-a-folder";
    std::ofstream(*app.logDirOverride) << "a file in the way";
    app.logRollBytes = 50;
    app.setupLog();
    ASSERT_TRUE(app.logOpenError);
    EXPECT_EQ(app.logOpenError->rfind(app.newLogURL(0).filename().string() + ": ", 0), 0u);
    app.log(std::string(30, 'x'));
    app.log("y");
    EXPECT_EQ(app.logRollIndex, 1);
    EXPECT_EQ(app.currentLogURL, app.newLogURL(1));
}

TEST(SessionLogs, ATurnsLinesReachTheFileInOrderAndTheLastOnesWhenTheProgramEnds) {
    testsupport::TempHome home;
    platform::UserDefaults defaults(platform::UserDefaults::standardPath());
    std::filesystem::path file;
    {
        AppDelegate app(defaults);
        app.setupLog();
        ASSERT_FALSE(app.logOpenError);
        file = *app.currentLogURL;
        // A burst of rows in one turn, as a fade over many universes makes.
        for (int i = 0; i < 500; ++i) app.log("row " + std::to_string(i));
        ASSERT_TRUE(testsupport::waitUntil([&] { return app.logPending.empty(); }));
        std::istringstream lines(readAll(file));
        int n = 0;
        for (std::string line; std::getline(lines, line); ++n) EXPECT_EQ(line.substr(26), "row " + std::to_string(n));
        EXPECT_EQ(n, 500);
        // Lines of a turn the program ends in are not left behind.
        app.log("the last");
    }
    const auto text = readAll(file);
    EXPECT_EQ(text.substr(text.size() - 9), "the last\n");
}

namespace {
std::vector<std::string> ourFiles(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir))
        if (SessionLogs::key(e.path().filename().string())) out.push_back(e.path().filename().string());
    return out;
}
} // namespace

// A launch that logs a flood (a deck's addresses, megabytes a second) rolls
// part after part. It deletes its own oldest parts beyond its budget, so it
// never fills the disk, and says so at the top of each new part; the logs of
// the launches before it, what earlier shows are reconstructed from, stay.
TEST(SessionLogs, AFloodDeletesOnlyTheLaunchsOwnOldestPartsAndSaysSo) {
    testsupport::TempHome home;
    platform::UserDefaults defaults(platform::UserDefaults::standardPath());
    AppDelegate app(defaults);
    auto dir = app.logDirURL();
    fs::create_directories(dir);
    // 39 older launches: with this launch's first file, as many as a launch keeps.
    std::vector<std::string> older;
    for (int i = 0; i < 39; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "parlane 2020-01-01 %06d.log", 100000 + i);
        older.push_back(name);
        std::ofstream(dir / name) << "old\n";
    }
    // Other programs' files that look nearly like ours.
    const std::vector<std::string> others = {"parlane 2020-01-01 000000 part1.log", "mine.log", "notes.txt",
                                             "parlane 2020-01-01  000000.log"};
    for (const auto& n : others) std::ofstream(dir / n) << "keep\n";

    app.logRollBytes = 100;
    app.setupLog();
    ASSERT_FALSE(app.logOpenError);
    // Every line crosses the roll size and starts a new part: ten times the
    // 40 parts a launch keeps of its own.
    const int budget = 40;
    for (int i = 0; i < 10 * budget; ++i) app.log(std::string(80, 'a' + static_cast<char>(i % 26)));
    ASSERT_EQ(app.logRollIndex, 10 * budget);
    // The deleting runs on the background queue and says what went back on
    // the main queue, once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.logPartsDeleting == 0; }));
    EXPECT_EQ(app.logParts.goneCount(), 9 * budget + 1);

    for (const auto& n : older) EXPECT_EQ(readAll(dir / n), "old\n") << n;
    for (const auto& n : others) EXPECT_EQ(readAll(dir / n), "keep\n") << n;
    // This launch's newest parts, the one being written among them, and no other.
    EXPECT_EQ(ourFiles(dir).size(), older.size() + budget);
    for (int part = 0; part <= 10 * budget; ++part)
        EXPECT_EQ(fs::exists(app.newLogURL(part)), part > 9 * budget) << part;
    ASSERT_EQ(app.currentLogURL, app.newLogURL(10 * budget));

    // The part being written begins by saying how many parts of this launch
    // went and when their lines were written; the line after it follows
    // (and, the roll size crossed, is the last of the part).
    app.log("z");
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.logPending.empty(); }));
    const std::string text = readAll(app.newLogURL(10 * budget));
    const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})";
    const std::regex said(R"(\[)" + stamp + R"(\] system — — the session log deleted )" +
                          std::to_string(9 * budget + 1) + " older parts of this launch, with its lines from (" + stamp +
                          ") to (" + stamp + R"(), to keep the launch within 40 parts; the logs of earlier launches are )"
                          R"(kept\n\[)" + stamp + R"(\] z\n)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text, m, said)) << text;
    EXPECT_LE(m[1].str(), m[2].str());
    EXPECT_LE(m[2].str(), text.substr(1, 23));
}

// A launch that flooded its log filled its 40 parts; the launch after it
// prunes the folder. The flooded launch gives up its oldest parts, not the
// 39 launches before it, and the new launch's log says what went.
TEST(SessionLogs, ALaunchAfterAFloodedOneKeepsTheLogsOfTheShowsBeforeIt) {
    testsupport::TempHome home;
    platform::UserDefaults defaults(platform::UserDefaults::standardPath());
    AppDelegate app(defaults);
    auto dir = app.logDirURL();
    fs::create_directories(dir);
    std::vector<std::string> older;
    for (int i = 0; i < 39; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "parlane 2020-01-01 %06d.log", 100000 + i);
        older.push_back(name);
        std::ofstream(dir / name) << "old\n";
    }
    const std::string flooded = "parlane 2020-01-02 090000";
    for (int part = 1; part <= 40; ++part)
        std::ofstream(dir / (flooded + (part == 1 ? std::string() : " part" + std::to_string(part)) + ".log"))
            << "flood " << part << "\n";
    std::ofstream(dir / "mine.log") << "keep\n";

    app.setupLog();
    ASSERT_FALSE(app.logOpenError);
    for (const auto& n : older) EXPECT_EQ(readAll(dir / n), "old\n") << n;
    EXPECT_EQ(readAll(dir / "mine.log"), "keep\n");
    // The flooded launch keeps its newest part, the end of that show.
    for (int part = 1; part < 40; ++part)
        EXPECT_FALSE(fs::exists(dir / (flooded + (part == 1 ? std::string() : " part" + std::to_string(part)) + ".log")))
            << part;
    EXPECT_EQ(readAll(dir / (flooded + " part40.log")), "flood 40\n");
    // 40 files at launch, and this launch's own.
    EXPECT_EQ(ourFiles(dir).size(), 41u);
    EXPECT_TRUE(fs::exists(app.newLogURL(0)));

    // Said with the launch's other findings.
    app.reportLogState();
    app.flushLog();
    const std::string text = readAll(app.newLogURL(0));
    EXPECT_EQ(text.substr(26),
              "system — — at launch the session log deleted 39 files to keep its folder within 40 files, the "
              "launches holding the most parts first: the oldest 39 parts of the launch of 2020-01-02 090000, which "
              "held 40; files of 40 launches are kept\n")
        << text;
}

namespace {
struct FullDisk : ::testing::Test {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    testsupport::TempDir mountPoint;
    testsupport::HeldTmpfs disk{mountPoint.path(), 128 * 1024};

    static int count(const AppDelegate& app, const std::string& proto, const std::string& part) {
        return static_cast<int>(std::count_if(app.rows.begin(), app.rows.end(), [&](const MonRow& r) {
            return r.proto == proto && r.message.find(part) != std::string::npos;
        }));
    }
    // Whatever was posted to the main queue before this has run.
    static bool drainMainQueue() {
        auto drained = std::make_shared<bool>(false);
        platform::DispatchQueue::main()->async([drained] { *drained = true; });
        return testsupport::waitUntil([drained] { return *drained; });
    }
    // Fills what the tmpfs has left with one file.
    static bool fill(const fs::path& file) {
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        const std::string block(4096, 'f');
        ssize_t n = 0;
        while ((n = ::write(fd, block.data(), block.size())) > 0) {}
        const int e = errno;
        ::close(fd);
        return n < 0 && e == ENOSPC;
    }
};
} // namespace

TEST_F(FullDisk, AFailedWriteIsSaidOnceRowsFlowAndTheLogSaysWhenItResumes) {
    ASSERT_EQ(disk.error(), "");
    AppDelegate app(defaults);
    app.logDirOverride = disk.path() / "logs";
    app.setupLog();
    ASSERT_FALSE(app.logOpenError);
    app.addRow("—", "system", "before the disk filled");
    // Written at the end of the turn, while the disk still takes it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.logPending.empty(); }));
    ASSERT_TRUE(fill(disk.path() / "filler"));

    // Enough rows to fill whatever the log file's last page had left.
    const std::string folder = app.logDirURL().string();
    const std::size_t before = app.rows.size();
    for (int i = 0; i < 100; ++i) app.addRow("—", "system", "row " + std::to_string(i) + std::string(100, '.'));
    ASSERT_TRUE(testsupport::waitUntil([&] { return count(app, "FAULT", "") > 0; }));
    // One FAULT row, naming the folder and the reason; every row reached the Monitor.
    EXPECT_EQ(count(app, "FAULT", "the session log could not be written, so lines are not being kept on disk — " +
                                      folder + ": No space left on device"),
              1);
    EXPECT_EQ(count(app, "FAULT", ""), 1);
    EXPECT_EQ(app.rows.size(), before + 101);
    for (int i = 0; i < 20; ++i) app.addRow("—", "system", "still full " + std::to_string(i));
    ASSERT_TRUE(drainMainQueue());
    EXPECT_EQ(count(app, "FAULT", ""), 1);

    // Space returns: the next line is written, and one row says so.
    fs::remove(disk.path() / "filler");
    app.addRow("—", "system", "after space returned");
    const std::string resolved = "resolved: the session log is being written to " + folder + " again";
    ASSERT_TRUE(testsupport::waitUntil([&] { return count(app, "system", resolved) > 0; }));
    app.addRow("—", "system", "and on");
    EXPECT_EQ(count(app, "system", "resolved: "), 1);
    EXPECT_EQ(count(app, "FAULT", ""), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.logPending.empty(); }));

    // The file holds the rows from before, then the resumed ones; a line the
    // full disk cut short is ended, so every line starts with its time.
    auto text = readAll(*app.currentLogURL);
    auto at = [&](const std::string& part) { return text.find(part); };
    ASSERT_NE(at("before the disk filled"), std::string::npos) << text;
    ASSERT_NE(at("after space returned"), std::string::npos) << text;
    EXPECT_LT(at("after space returned"), at(resolved));
    EXPECT_LT(at(resolved), at("and on"));
    EXPECT_EQ(at("still full"), std::string::npos);
    const std::regex stamp(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] )");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        auto found = std::sregex_iterator(line.begin(), line.end(), stamp);
        const auto stamps = std::distance(found, std::sregex_iterator());
        EXPECT_LE(stamps, 1) << line;
        if (stamps == 1) EXPECT_EQ(found->position(), 0) << line;
    }
}

// A row's outside text (an OSC address) that holds a line or paragraph
// separator stays on one line of the log: U+0085, U+2028 and U+2029 end a
// line for many readers, as a line feed does. The other controls above
// ASCII are escaped as those below it are: a terminal showing the log reads
// U+009B as the start of an escape sequence.
TEST(SessionLogs, LineAndParagraphSeparatorsFromOutsideAreEscaped) {
    testsupport::TempHome home;
    platform::UserDefaults defaults(platform::UserDefaults::standardPath());
    AppDelegate app(defaults);
    app.setupLog();
    ASSERT_FALSE(app.logOpenError);
    struct Case { std::string message; std::string logged; };
    const Case cases[] = {
        {"/a\u0085[2024-01-01 00:00:00.000] forged", "/a\\u0085[2024-01-01 00:00:00.000] forged"},
        {"/b\u2028x\u2029y", "/b\\u2028x\\u2029y"},
        {"/c\n\u2028", "/c\\n\\u2028"},
        // Every control from U+0080 to U+009F, the ends and the middle.
        {"/e\u0080\u009B2J\u009F\u0090", "/e\\u0080\\u009B2J\\u009F\\u0090"},
        {"/f\x1B[2J\u008D\u0099", "/f\\x1B[2J\\u008D\\u0099"},
        // Their neighbours are text, left as they are.
        {"/d \u2014 \u2027\u202A\u00A0\u00C2\u00BF", "/d \u2014 \u2027\u202A\u00A0\u00C2\u00BF"},
    };
    for (const auto& c : cases) app.addRow("osc-in", "OSC", c.message);
    const auto logged = oscInLines(app);
    ASSERT_EQ(logged.size(), std::size(cases));
    for (std::size_t i = 0; i < logged.size(); ++i)
        EXPECT_EQ(logged[i], "OSC    osc-in \u2014 " + cases[i].logged) << i;
}

// The session log keeps a row's whole text; only the Monitor's copy is cut,
// at 1,024 bytes a field. A text beyond 64 KiB is cut in the log too, and
// says its whole size.
TEST(SessionLogs, TheLogKeepsARowsWholeTextUpTo64KiB) {
    testsupport::TempHome home;
    platform::UserDefaults defaults(platform::UserDefaults::standardPath());
    AppDelegate app(defaults);
    app.setupLog();
    ASSERT_FALSE(app.logOpenError);
    const std::string prefix = "OSC    osc-in \u2014 ";
    struct Case {
        const char* what;
        std::string message;
        std::string triggered;
        std::string logged;
    };
    const std::string longAddress = "/" + std::string(5000, 'a');
    const std::string huge = "/" + std::string(100000, 'h');
    const std::string hugeLine = prefix + huge;
    const std::string tail = "\u2026 (" + std::to_string(hugeLine.size()) + " bytes)";
    const Case cases[] = {
        {"a short message", "/go", "", prefix + "/go"},
        {"a long address and what it fired", longAddress, "\u25B6 " + std::string(2000, 'c'),
         prefix + longAddress + "  [\u25B6 " + std::string(2000, 'c') + "]"},
        {"beyond 64 KiB", huge, "", hugeLine.substr(0, 65536 - tail.size()) + tail},
    };
    for (const auto& c : cases) app.addRow("osc-in", "OSC", c.message, c.triggered);
    const auto logged = oscInLines(app);
    ASSERT_EQ(logged.size(), std::size(cases));
    for (std::size_t i = 0; i < logged.size(); ++i) {
        EXPECT_EQ(logged[i].size(), cases[i].logged.size()) << cases[i].what;
        EXPECT_TRUE(logged[i] == cases[i].logged) << cases[i].what;
    }
    // The Monitor's copy of the same rows stays cut.
    ASSERT_GE(app.rows.size(), std::size(cases));
    for (std::size_t i = app.rows.size() - std::size(cases); i < app.rows.size(); ++i) {
        EXPECT_LE(app.rows[i].message.size(), MonitorText::maxFieldBytes);
        EXPECT_LE(app.rows[i].triggered.size(), MonitorText::maxFieldBytes);
    }
}
