/*
 * Checks what the app does at launch with the show it had open last. The tests store a path in the
 * defaults, build an app over them and call loadLastDocument, or the full
 * applicationDidFinishLaunching, then look at the document, the log messages and launchLoadError.
 * A failure leaves an empty show and either forgets the path or keeps it and sets a time limit for
 * retrying. The path has to be stored before the load. The last test damages the preferences file
 * itself, so there is no path left to open.
 */
#include "shell/ShellTestSupport.h"

#include "shell/HouseSheet.h"

#include <QLabel>
#include <QMainWindow>

namespace fs = std::filesystem;

namespace {
struct LastDocument : shelltest::Home {};

// The size check comes first because the subtraction is unsigned and would wrap for a short
// string. An empty tail matches any string, which the first case below relies on.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
} // namespace

TEST_F(LastDocument, LoadsTheShowAndAdoptsTheOldMSCDefault) {
    ParlaneDocument d;
    // With this setting absent and an MSC cue that names no device, loading fills in
    // mscOutDeviceID as 127 and says so in a single system message.
    d.settings.mscNoDefault.reset();  // an older show that sends MSC
    CueEntry cue;
    cue.actions.push_back(action::MscGo{.cue = "1", .device = std::nullopt});
    d.entries = {cue};
    auto path = lastDocument(d);

    auto app = makeApp();
    app->loadLastDocument();
    EXPECT_EQ(app->docURL, path);
    EXPECT_EQ(app->doc.entries.size(), 1u);
    EXPECT_EQ(app->doc.settings.mscOutDeviceID, 127);
    EXPECT_EQ(messages(*app, "system"), (std::vector<std::string>{std::string(ParlaneDocument::mscAdoptedNote)}));
    EXPECT_FALSE(app->launchLoadError);
}

TEST_F(LastDocument, AShowThatCannotBeOpenedLeavesAnEmptyShowAndTheReason) {
    struct Case {
        const char* what;
        std::function<fs::path(const fs::path&)> prepare;  // makes the file, answers its path
        std::string messageStart;
        std::string messageEnd;
        // In these cases just one of the two flags is set: a path is either kept and retried until
        // a deadline, or dropped from the defaults. The folder decides for a missing file: if it
        // is there, the file is taken as gone; if not, the disk may still appear.
        bool waitedFor;
        bool forgotten;
    };
    const std::vector<Case> cases = {
        {"gone from a folder that is still there",
         [](const fs::path& home) { return home / "Gone.parlane"; },
         "Gone.parlane is no longer at that location. Starting with an empty document; Parlane will stop looking for it.",
         "", false, true},
        {"a folder that is not there (a disk not mounted yet)",
         [](const fs::path& home) { return home / "usb" / "Show.parlane"; },
         "Couldn't open Show.parlane: ", ". Starting with an empty document — the file on disk is untouched.", true,
         false},
        {"a file that is not a show",
         [](const fs::path& home) {
             // The temporary stream is destroyed at the end of this statement, so the text is
             // written and the file closed before the path is returned.
             std::ofstream(home / "Bad.parlane") << "{ not json";
             return home / "Bad.parlane";
         },
         "Couldn't open Bad.parlane: ", ". Starting with an empty document — the file on disk is untouched.", true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto path = c.prepare(home.path());
        // The defaults are shared by the cases, and a waited-for path stays in them, so each pass
        // overwrites it before building a new app.
        DocStore::setLastURL(path, defaults);
        auto app = makeApp();
        app->loadLastDocument();
        EXPECT_TRUE(app->doc.entries.empty());
        EXPECT_FALSE(app->docURL);
        ASSERT_TRUE(app->launchLoadError);
        const auto& message = app->launchLoadError->message;
        // rfind with position 0 can match at the very start alone, which makes it a prefix test.
        EXPECT_EQ(message.rfind(c.messageStart, 0), 0u) << message;
        EXPECT_TRUE(endsWith(message, c.messageEnd)) << message;
        // A reason ending in "." followed by ". Starting with" would otherwise read ".. Starting
        // with".
        EXPECT_EQ(message.find(".. "), std::string::npos) << message;  // the reason's own full stops go
        EXPECT_EQ(app->launchLoadError->note, path.string());
        EXPECT_EQ(app->documentRetryURL.has_value(), c.waitedFor);
        // The deadline is on the monotonic clock, so a change of the wall clock does not move it.
        // More than 290 seconds must still be left at this point.
        if (c.waitedFor) EXPECT_GT(app->documentRetryUntil, platform::monoNow() + std::chrono::seconds(290));
        EXPECT_EQ(!DocStore::lastURL(defaults).has_value(), c.forgotten);
    }
}

TEST_F(LastDocument, AProblemAtLaunchIsARowAndAMessageOnTheWindow) {
    std::ofstream(home.path() / "Bad.parlane") << "{ not json";
    DocStore::setLastURL(home.path() / "Bad.parlane", defaults);
    auto app = makeApp();
    // And a log folder that cannot be made: reported before the document.
    std::ofstream(home.path() / "not-a-folder") << "x";
    // The parent of this path is an ordinary file, so the folder cannot be created and opening the
    // log fails.
    app->logDirOverride = home.path() / "not-a-folder" / "logs";
    app->applicationDidFinishLaunching();

    // The last two faults (MIDI may have said before them that it is off).
    auto faults = messages(*app, "FAULT");
    // Asserted, not just expected, because size() - 2 below is unsigned and would wrap to a huge
    // index with fewer than two faults.
    ASSERT_GE(faults.size(), 2u) << testing::PrintToString(faults);
    EXPECT_EQ(faults[faults.size() - 2].rfind(
                  "the session log file could not be opened, so nothing is being written to disk — ", 0),
              0u);
    // The same text must reach the operator twice, as the last fault row and as the message on the
    // sheet. The log fault stands before it but opens no sheet of its own, hence the count of one.
    EXPECT_EQ(faults.back(), app->launchLoadError->message);
    // A waiting document does not send the show to Settings.
    EXPECT_EQ(app->selectedTab, 0);
    auto sheets = app->window->findChildren<HouseSheet*>();
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_TRUE(sheets[0]->isVisible());
    EXPECT_EQ(sheets[0]->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheets[0]->findChild<QLabel*>("caption")->text().toStdString(), "document problem");
    EXPECT_EQ(sheets[0]->findChild<QLabel*>("message")->text().toStdString(), app->launchLoadError->message);
    EXPECT_EQ(sheets[0]->findChild<QLabel*>("note")->text().toStdString(), app->launchLoadError->note);
    EXPECT_FALSE(sheets[0]->isQuestion());
}

TEST(DamagedPreferences, TheOperatorIsToldWhereTheyWentAndThatTheShowWasNotReopened) {
    testsupport::TempHome home;
    const auto file = platform::UserDefaults::standardPath();
    fs::create_directories(file.parent_path());
    // The closing brace is missing, so the JSON does not parse even though a path can be read in
    // it. The file is in place before UserDefaults is built on it.
    std::ofstream(file) << "{\"Parlane.lastDocumentPath\": \"/shows/a.parlane\",";  // cut short
    platform::UserDefaults defaults{file};
    AppDelegate app{defaults};
    app.loadLastDocument();
    const auto faults = shelltest::Home::messages(app, "FAULT");
    // Exactly one fault: the lost path is reported as part of the damage, not as a second problem
    // with the document.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0], "the preferences file " + file.string() + " was damaged and has been moved to " +
                             file.string() + ".bad \u2014 the last show was not reopened (File \u2192 Open)");
    // The damaged file is kept under the new name, so its contents can still be looked at.
    EXPECT_TRUE(fs::exists(file.string() + ".bad"));
    EXPECT_FALSE(app.docURL);
}
