// The manual and the desktop opener: where the manual is found, the manual
// handed to xdg-open as one file address, the program's folders handed the
// same way where there is a desktop, and every address that cannot be opened
// said in a FAULT row. xdg-open is the test's own fake, first on PATH.
#include "shell/HelpOpenerFake.h"
#include "shell/ShellTestSupport.h"

#include "platform/Opener.h"
#include "shell/HelpOpening.h"

#include <QUrl>

#include <cstdlib>
#include <fstream>

using helptest::FakeOpener;
namespace fs = std::filesystem;

namespace {

void writeManual(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "<!DOCTYPE html><title>Parlane Manual</title>\n";
}

// XDG_DATA_DIRS pointed at a folder of the test's own for its life, so the
// machine's own share folders play no part.
class DataDirs {
public:
    explicit DataDirs(const fs::path& dir) {
        const char* old = std::getenv("XDG_DATA_DIRS");
        had_ = old != nullptr;
        old_ = old ? old : "";
        ::setenv("XDG_DATA_DIRS", dir.c_str(), 1);
    }
    ~DataDirs() {
        if (had_) ::setenv("XDG_DATA_DIRS", old_.c_str(), 1);
        else ::unsetenv("XDG_DATA_DIRS");
    }

private:
    bool had_ = false;
    std::string old_;
};

struct HelpManual : shelltest::Home {
    // The data folders are set before the program's threads start and put
    // back after they end: changing the environment while another thread
    // reads it can crash that thread.
    testsupport::TempDir systemData;
    DataDirs dataDirs{systemData.path()};
    std::unique_ptr<AppDelegate> app = makeApp();
    testsupport::TempDir elsewhere;  // a program folder with no manual beside it
};

}  // namespace

TEST(HelpOpening, TheManualBesideTheProgramWinsOverTheDataFolders) {
    testsupport::TempDir root;
    const fs::path program = root.path() / "prefix" / "bin";
    const fs::path beside = root.path() / "prefix" / "share" / "parlane" / "manual.html";
    const fs::path home = root.path() / "home-data", system = root.path() / "system-data";
    fs::create_directories(program);
    fs::create_directories(home);
    fs::create_directories(system);
    // A folder by the manual's name is no manual.
    fs::create_directories(root.path() / "dir-data" / "parlane" / "manual.html");

    struct Case {
        std::string what;
        bool besideProgram, inHome, inSystem;
        std::optional<fs::path> found;
    };
    const std::vector<Case> cases{
        {"beside the program", true, true, true, beside},
        {"the first data folder", false, true, true, home / "parlane" / "manual.html"},
        {"a later data folder", false, false, true, system / "parlane" / "manual.html"},
        {"nowhere", false, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove(beside, ec);
        fs::remove(home / "parlane" / "manual.html", ec);
        fs::remove(system / "parlane" / "manual.html", ec);
        if (c.besideProgram) writeManual(beside);
        if (c.inHome) writeManual(home / "parlane" / "manual.html");
        if (c.inSystem) writeManual(system / "parlane" / "manual.html");
        const auto found = HelpOpening::findManual(program, {root.path() / "dir-data", home, system});
        ASSERT_EQ(found.has_value(), c.found.has_value());
        if (found) EXPECT_EQ(*found, fs::canonical(*c.found));
    }
}

TEST_F(HelpManual, TheManualOfThisBuildGoesToTheOpenerAsOneFileAddress) {
    FakeOpener opener;
    app->openManual();
    const fs::path built = fs::canonical(fs::path(PARLANE_BINARY_DIR) / "share" / "parlane" / "manual.html");
    const auto calls = opener.waitForCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], FakeOpener::call(built));
    EXPECT_TRUE(calls[0].starts_with("1:file:///")) << calls[0];
    EXPECT_TRUE(calls[0].ends_with("/manual.html")) << calls[0];
    EXPECT_TRUE(shellMessages(*app, "FAULT").empty());
}

TEST_F(HelpManual, AManualInTheUsersDataFolderIsFoundWhenNoneIsBesideTheProgram) {
    FakeOpener opener;
    app->programFolder = elsewhere.path();
    const fs::path mine = home.path() / "data" / "parlane" / "manual.html";
    writeManual(mine);
    app->openManual();
    EXPECT_EQ(opener.waitForCalls(1), std::vector<std::string>{FakeOpener::call(fs::canonical(mine))});
}

TEST_F(HelpManual, AMissingManualIsOneFaultRowAndNothingIsOpened) {
    FakeOpener opener;
    app->programFolder = elsewhere.path();
    app->openManual();
    EXPECT_EQ(shellMessages(*app, "FAULT"), std::vector<std::string>{"the manual is missing from this build"});
    EXPECT_FALSE(app->helpWindow);
    // Whatever opens next is the first and only call the opener sees.
    const fs::path other = home.path() / "other.html";
    writeManual(other);
    app->openOnDesktop(QUrl::fromLocalFile(QString::fromStdString(other.string())));
    EXPECT_EQ(opener.waitForCalls(1), std::vector<std::string>{FakeOpener::call(other)});
}

// Whatever the opener cannot open is said, with the path and the reason:
// no xdg-open at all, or an xdg-open that ends in failure.
TEST_F(HelpManual, AManualThatCannotBeOpenedIsAFaultRowWithTheReason) {
    const fs::path built = fs::canonical(fs::path(PARLANE_BINARY_DIR) / "share" / "parlane" / "manual.html");
    struct Case {
        std::string what;
        int status;  // < 0: no xdg-open
        std::string errorLine;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"no xdg-open", -1, "", "xdg-open is not installed (xdg-utils)"},
        {"no program for it", 3, "", "no program on this computer opens it"},
        {"the desktop says why", 4, "xdg-open: no method available for opening it",
         "xdg-open: no method available for opening it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app->rows.clear();
        FakeOpener opener(c.status, c.errorLine);
        app->openManual();
        const std::string expected = "could not open " + built.string() + " \u2014 " + c.reason;
        EXPECT_TRUE(testsupport::waitUntil([&] { return !shellMessages(*app, "FAULT").empty(); }));
        EXPECT_EQ(shellMessages(*app, "FAULT"), std::vector<std::string>{expected});
    }
}

TEST_F(HelpManual, TheLogFolderAndFileGoToTheOpenerWhereThereIsADesktopAndNowhereOffscreen) {
    FakeOpener opener;
    app->setupLog();
    ASSERT_TRUE(app->currentLogURL);
    // Offscreen, as these tests run: nothing is opened and nothing said.
    app->openLogFolder();
    app->openLogFile();
    app->openLoginItemsSettings();
    // With a desktop: each goes to the opener (one at a time, so the
    // opener's calls come in that order).
    app->desktopOpensFolders = true;
    app->openLogFolder();
    opener.waitForCalls(1);
    app->openLogFile();
    opener.waitForCalls(2);
    app->openLoginItemsSettings();
    const auto calls = opener.waitForCalls(3);
    EXPECT_EQ(calls,
              (std::vector<std::string>{FakeOpener::call(app->logDirURL()), FakeOpener::call(*app->currentLogURL),
                                        FakeOpener::call(home.configDir() / "autostart")}));
    EXPECT_TRUE(shellMessages(*app, "FAULT").empty());
}

TEST(HelpOpener, TheAddressIsXdgOpensOnlyArgumentAndNoShellReadsIt) {
    FakeOpener opener;
    testsupport::TempDir dir;
    // A name a shell would run something for.
    const fs::path odd = dir.path() / "show $(touch pwned); `touch pwned2` 'x' \"y\".html";
    std::ofstream(odd) << "x";
    ASSERT_FALSE(platform::openExternally(QUrl::fromLocalFile(QString::fromStdString(odd.string()))));
    const auto calls = opener.waitForCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], FakeOpener::call(odd));
    EXPECT_EQ(QUrl(QString::fromStdString(calls[0].substr(2))).toLocalFile().toStdString(), odd.string());
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned2"));
}

TEST(HelpOpener, AnAddressWithoutASchemeIsRefusedBeforeAnythingStarts) {
    FakeOpener opener;
    for (const char* text : {"", "--help", "-x", "relative/manual.html"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(platform::openExternally(QUrl(QString::fromUtf8(text))),
                  std::optional<std::string>("not an address that can be opened"));
    }
    // The next address opened is the first call the opener sees.
    ASSERT_FALSE(platform::openExternally(QUrl("https://127.0.0.1/")));
    EXPECT_EQ(opener.waitForCalls(1), std::vector<std::string>{"1:https://127.0.0.1/"});
}
