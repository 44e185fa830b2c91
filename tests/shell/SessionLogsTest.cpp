#include "shell/AppDelegate.h"
#include "shell/SessionLogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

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

namespace {
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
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
