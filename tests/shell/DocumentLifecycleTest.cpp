/*
 * Checks how a show document is opened, awaited, saved and replaced, by driving an AppDelegate
 * directly and reading back its state, its log rows and the files on disk. The fixture replaces
 * the file panel with a stub that answers at once, so a test sets the reply first and then calls
 * open or save. Launch tests store a last-document path in the shared defaults, call the launch
 * load, then call the retry by hand where a timer tick would. Questions and errors come up on one
 * confirm sheet, which the tests read by child name and answer with keys or the OK handler. Saves
 * that go to the show's existing file are flushed before the file is looked at.
 */
#include "shell/ShellTestSupport.h"

#include "shell/HouseSheet.h"
#include "ui/mainwindow/CueCells.h"
#include "ui/mainwindow/RecallGridView.h"
#include "ui/plate/PlateButton.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <string_view>

namespace fs = std::filesystem;

namespace {

ParlaneDocument showWith(int cues) {
    ParlaneDocument d;
    for (int i = 0; i < cues; ++i) d.entries.push_back(CueEntry{});
    return d;
}

// Binary mode keeps the bytes as they are, so comparisons are exact. A file that can't be opened
// reads as an empty string.
std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The test's own app, with its file panel stubbed. Apps that a test makes itself with makeApp()
// don't get the stub.
struct Lifecycle : shelltest::Home {
    std::unique_ptr<AppDelegate> app = makeApp();
    std::vector<AppDelegate::FilePanel> panels;  // asked for, in order
    std::optional<fs::path> answer;              // what the operator picks

    Lifecycle() {
        // The reply is given before chooseFile returns, using whatever answer holds at that
        // moment; an empty answer means the operator cancelled. The request is recorded first, so
        // a cancelled panel still counts in panels.
        app->chooseFile = [this](AppDelegate::FilePanel kind, AppDelegate::FileChosen done) {
            panels.push_back(kind);
            done(answer);
        };
    }
    fs::path saved(const ParlaneDocument& d, const std::string& name) {
        auto p = home.path() / name;
        // A save result that tests true means failure, so a successful write is the false one.
        EXPECT_FALSE(DocStore::save(d, p));
        return p;
    }
    // Null while no sheet is up, which is how the tests check that nothing was asked.
    HouseSheet* sheet() const { return app->confirmSheet.data(); }
    // The name must belong to a label on the sheet, because the search result is used without a
    // null check.
    static std::string label(HouseSheet* s, const char* name) {
        return s->findChild<QLabel*>(name)->text().toStdString();
    }
    // Texts come in the order of Qt's child search, and the tests compare that order too, such as
    // Cancel before New Show.
    static std::vector<std::string> buttons(HouseSheet* s) {
        std::vector<std::string> out;
        for (auto* b : s->findChildren<QPushButton*>()) out.push_back(b->text().toStdString());
        return out;
    }
    std::vector<std::string> systemRows() const { return shellMessages(*app, "system"); }
};

}  // namespace

TEST_F(Lifecycle, LaunchMessagesForANewerShowAndAReasonEndingInFullStops) {
    auto d = showWith(2);
    d.version = 7;
    auto path = lastDocument(d, "Tour.parlane");
    app->loadLastDocument();
    EXPECT_EQ(app->doc.entries.size(), 2u);  // opened all the same
    EXPECT_EQ(app->docURL, path);
    // A newer version is a warning and not a refusal: the show is loaded and the message is kept
    // beside it.
    ASSERT_TRUE(app->launchLoadError);
    EXPECT_EQ(app->launchLoadError->message,
              "Tour.parlane was written by a newer Parlane (v7); unknown settings may be lost if you save.");
    EXPECT_EQ(app->launchLoadError->note, path.string());
    // Nothing is left to retry, since the document did open.
    EXPECT_FALSE(app->documentRetryURL);

    // All the full stops that end the reason are dropped before the message adds its own, so "went
    // away..." ends in a single one.
    EXPECT_EQ(AppDelegate::couldNotOpenMessage("Show.parlane", "the disk went away..."),
              "Couldn't open Show.parlane: the disk went away. Starting with an empty document — the file on disk is "
              "untouched.");
    // A reason made only of full stops shrinks to nothing, which leaves ": ." in the message.
    EXPECT_EQ(AppDelegate::couldNotOpenMessage("Show.parlane", "...."),
              "Couldn't open Show.parlane: . Starting with an empty document — the file on disk is untouched.");
}

TEST_F(Lifecycle, AnUnreadableLastDocumentIsNeverWrittenOver) {
    const std::string bad = "{ \"entries\": [ broken";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load reads it.
    std::ofstream(home.path() / "Bad.parlane") << bad;
    DocStore::setLastURL(home.path() / "Bad.parlane", defaults);
    app->loadLastDocument();
    // A file that exists but can't be parsed is kept for a retry, just as a missing one is.
    ASSERT_TRUE(app->documentRetryURL);
    app->doc.entries.push_back(CueEntry{});  // the operator works on meanwhile
    // The failed load left the show without a file, so this asks for a place to save; answer is
    // empty, which cancels it.
    app->saveDoc();                          // no file of its own: Save As, cancelled
    app->persist();
    app->retryPendingDocument();  // the file is there, but a show is being made
    EXPECT_EQ(fileText(home.path() / "Bad.parlane"), bad);
    // The last-document setting must survive too, so that the next launch still looks for the same
    // file.
    EXPECT_EQ(DocStore::lastURL(defaults), home.path() / "Bad.parlane");
}

TEST_F(Lifecycle, AMissingDocumentThatAppearsInTimeOpens) {
    // The folder isn't created yet, which stands for a drive that is not mounted at launch.
    const fs::path usb = home.path() / "usb";
    DocStore::setLastURL(usb / "Show.parlane", defaults);
    app->loadLastDocument();
    ASSERT_EQ(app->documentRetryURL, usb / "Show.parlane");

    // A retry that finds nothing keeps the path pending and logs no row, so repeated ticks don't
    // fill the log.
    app->retryPendingDocument();  // not there yet: looked for again on the next tick
    EXPECT_TRUE(app->documentRetryURL);
    EXPECT_TRUE(app->rows.empty());

    // The folder has to exist before the save, and the save must succeed for the next retry to
    // find a file.
    fs::create_directories(usb);
    ASSERT_FALSE(DocStore::save(showWith(1), usb / "Show.parlane"));
    app->retryPendingDocument();
    EXPECT_FALSE(app->documentRetryURL);
    EXPECT_EQ(app->docURL, usb / "Show.parlane");
    EXPECT_EQ(app->doc.entries.size(), 1u);
    auto rows = systemRows();
    // Guards the two index reads below. Further system rows may follow, but the announcement must
    // come before the opened row.
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], "Show.parlane has appeared — opening it");
    EXPECT_EQ(rows[1], "opened Show.parlane: 1 entries");
}

// Three ways in which a show counts as started: cues, an open file, or settings alone. In each the
// late file must be announced but not loaded.
TEST_F(Lifecycle, ALateDocumentNeverReplacesAShowTheOperatorStarted) {
    struct Case {
        const char* what;
        std::function<void(AppDelegate&, const fs::path& other)> meanwhile;
    };
    const std::vector<Case> cases = {
        {"cues made without a file", [](AppDelegate& a, const fs::path&) { a.doc.entries.push_back(CueEntry{}); }},
        {"another show opened", [](AppDelegate& a, const fs::path& other) { a.openDocument(other); }},
        {"aliases set up without a file",
         [](AppDelegate& a, const fs::path&) { a.doc.settings.dmxAliases.push_back(DMXAlias{.name = "Desk"}); }},
    };
    // This show has no cues, so in the second case it is the open file itself, not its contents,
    // that must block the late one.
    const auto other = saved(showWith(0), "Other.parlane");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = makeApp();
        const fs::path late = home.path() / "late" / "Show.parlane";
        // Set again for each case, because the defaults are shared and opening another show
        // changes the last document.
        DocStore::setLastURL(late, defaults);
        a->loadLastDocument();
        c.meanwhile(*a, other);
        // Comparing the whole encoded document catches a change in any saved setting, which a
        // count of cues would miss.
        const auto before = DocStore::encode(a->doc).text;
        fs::create_directories(late.parent_path());
        ASSERT_FALSE(DocStore::save(showWith(3), late));
        a->retryPendingDocument();
        // The refusal also ends the waiting, so the late file isn't offered again.
        EXPECT_FALSE(a->documentRetryURL);
        EXPECT_EQ(messages(*a, "system").back(),
                  "Show.parlane has appeared, but a different show is already open — not replacing it");
        EXPECT_EQ(DocStore::encode(a->doc).text, before);
        // The late file must be gone before the next case starts, or its launch load would find it
        // and open it at once.
        fs::remove_all(late.parent_path());
    }
}

TEST_F(Lifecycle, WaitingEndsWithOneFaultRow) {
    // With a window of zero the time is already up at the first retry, so the test needs no real
    // waiting.
    app->documentRetryWindow = std::chrono::seconds(0);
    DocStore::setLastURL(home.path() / "usb" / "Show.parlane", defaults);
    app->loadLastDocument();
    app->retryPendingDocument();
    // The second call must add nothing: the first one cleared the pending path, and the exact
    // one-row list below proves it.
    app->retryPendingDocument();
    EXPECT_FALSE(app->documentRetryURL);
    EXPECT_EQ(messages(*app, "FAULT"),
              (std::vector<std::string>{"stopped waiting for Show.parlane — it did not appear within five minutes of "
                                        "launch. Open it from the File menu when it is there."}));
    EXPECT_FALSE(app->docURL);
}

// A sheet or a file panel holds the late document back without dropping it. The retry must leave
// the path pending and succeed once both are gone.
TEST_F(Lifecycle, ALateDocumentWaitsWhileASheetIsUp) {
    app->setupWindow();
    const fs::path late = home.path() / "usb" / "Show.parlane";
    DocStore::setLastURL(late, defaults);
    app->loadLastDocument();
    fs::create_directories(late.parent_path());
    ASSERT_FALSE(DocStore::save(showWith(2), late));

    app->houseSheet("document problem", "something", std::nullopt, std::nullopt, {});
    app->retryPendingDocument();
    EXPECT_TRUE(app->documentRetryURL);
    EXPECT_FALSE(app->docURL);

    app->confirmOKTapped();
    // The flag is set by hand because the stubbed panel never stays up.
    app->filePanelUp = true;  // an open or save panel
    app->retryPendingDocument();
    EXPECT_FALSE(app->docURL);

    app->filePanelUp = false;
    app->retryPendingDocument();
    EXPECT_EQ(app->docURL, late);
}

TEST_F(Lifecycle, OpeningAShowPushesItEverywhere) {
    auto d = showWith(1);
    d.entries[0].actions.push_back(action::MscGo{.cue = "1", .device = std::nullopt});
    d.disabledGroups = std::vector<std::string>{"house"};
    d.settings.debounceMs = 250;
    // Leaves the setting out of the file. Opening then turns it on in memory and logs the adopted
    // note, as checked below.
    d.settings.mscNoDefault.reset();
    d.settings.beaconPort = 6100;
    const auto path = saved(d, "Gig.parlane");
    // This entry and the next line's slot are leftovers of a previous show, planted so that the
    // test can see the opening clear them.
    app->router.insideRange[Uuid::random()] = true;
    app->appliedStateSlots.insert("Desk");
    // An earlier save failure must outlast an open, because only a write can show that saving
    // works again.
    app->saveFailure = "disk full";

    app->openDocument(path);
    EXPECT_EQ(app->docURL, path);
    EXPECT_EQ(DocStore::lastURL(defaults), path);
    EXPECT_EQ(app->router.entries.size(), 1u);
    // The document keeps disabled groups as a list and the router as a set, so this checks the
    // conversion as well.
    EXPECT_EQ(app->router.disabledGroups, (std::set<std::string, std::less<>>{"house"}));
    EXPECT_EQ(app->router.debounceDefaultMs, 250);
    EXPECT_TRUE(app->router.insideRange.empty());
    EXPECT_TRUE(app->appliedStateSlots.empty());
    EXPECT_EQ(app->saveFailure, "disk full");  // opening writes nothing
    // The health beacon names the show and goes where it says.
    EXPECT_EQ(app->beacon.fields().doc, "Gig.parlane");
    EXPECT_EQ(app->beacon.config().port, 6100);
    auto rows = systemRows();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], "opened Gig.parlane: 1 entries");
    EXPECT_EQ(rows[1], std::string(ParlaneDocument::mscAdoptedNote));
    EXPECT_EQ(app->doc.settings.mscNoDefault, true);
    // The adopted value lives in memory until the next save; opening a show must not rewrite its
    // file.
    EXPECT_EQ(fileText(path).find("mscNoDefault"), std::string::npos);  // not saved by opening
}

TEST_F(Lifecycle, AnUnreadableOrNewerFileIsShownOnASheet) {
    app->setupWindow();
    const auto current = saved(showWith(2), "Current.parlane");
    app->openDocument(current);
    // Taken before the failed open, which must report on the sheet alone and add no log row.
    const auto rowsBefore = app->rows.size();
    std::ofstream(home.path() / "Bad.parlane") << "not a show";

    app->openDocument(home.path() / "Bad.parlane");
    ASSERT_TRUE(sheet());
    EXPECT_EQ(label(sheet(), "caption"), "can’t open");
    EXPECT_EQ(label(sheet(), "message"), "Bad.parlane could not be read.");
    // The note is compared with the loader's own error text, so rewording that error doesn't break
    // this test.
    EXPECT_EQ(label(sheet(), "note"), DocStore::load(home.path() / "Bad.parlane").error.description);
    EXPECT_EQ(buttons(sheet()), (std::vector<std::string>{"OK"}));
    EXPECT_EQ(app->docURL, current);
    EXPECT_EQ(app->doc.entries.size(), 2u);
    EXPECT_EQ(DocStore::lastURL(defaults), current);
    EXPECT_EQ(app->rows.size(), rowsBefore);
    // The first sheet has to be closed, or the checks below could read it in place of the
    // newer-document one.
    app->confirmOKTapped();

    auto newer = showWith(0);
    newer.version = 2;
    const auto path = saved(newer, "Next.parlane");
    app->openDocument(path);
    const std::string warning =
        "Next.parlane was written by a newer Parlane (v2); unknown settings may be lost if you save.";
    EXPECT_EQ(messages(*app, "FAULT").back(), warning);
    ASSERT_TRUE(sheet());
    EXPECT_EQ(label(sheet(), "caption"), "newer document");
    EXPECT_EQ(label(sheet(), "message"), warning);
    // The warning doesn't stop the open: the newer file is now the current show.
    EXPECT_EQ(app->docURL, path);
}

// A new show asks first only when something would be lost, and the wording depends on whether
// there is a file, cues or only settings, and on whether the app is enabled.
TEST_F(Lifecycle, NewAndOpenAskOnceBeforeAShowWithSomethingToLose) {
    struct Case {
        const char* what;
        std::function<void(AppDelegate&, const fs::path& file)> setUp;
        std::optional<std::string> caption;  // nothing: no question
        std::string message;
    };
    const auto file = saved(showWith(1), "Loaded.parlane");
    const std::vector<Case> cases = {
        {"an empty show without a file", [](AppDelegate&, const fs::path&) {}, std::nullopt, ""},
        {"a file with one cue", [](AppDelegate& a, const fs::path& f) { a.openDocument(f); }, "replace the loaded show",
         "A new show replaces Loaded.parlane and its 1 cue."},
        {"cues without a file, live",
         [](AppDelegate& a, const fs::path&) {
             // Two cues check the plural "2 cues", while the file above with one checks "1 cue".
             a.doc.entries = {CueEntry{}, CueEntry{}};
             a.enabled = true;
         },
         "replace the show — Parlane IS LIVE",
         "Parlane is ENABLED. A new show discards the 2 cues now loaded, which have never been saved to a file."},
        {"aliases only, without a file",
         [](AppDelegate& a, const fs::path&) { a.doc.settings.dmxAliases.push_back(DMXAlias{.name = "Desk"}); },
         "replace the loaded show",
         "A new show discards the aliases and devices now set up, which have never been saved to a file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = makeApp();
        a->setupWindow();
        c.setUp(*a, file);
        // Read after the set-up, since opening a file changes it, and the defaults carry over from
        // one case to the next.
        const auto lastBefore = DocStore::lastURL(defaults);
        a->newDoc();
        if (c.caption) {
            HouseSheet* s = a->confirmSheet;
            ASSERT_TRUE(s);
            EXPECT_EQ(label(s, "caption"), *c.caption);
            EXPECT_EQ(label(s, "message"), c.message);
            EXPECT_EQ(buttons(s), (std::vector<std::string>{"Cancel", "New Show"}));
            // Escape is the Cancel answer. The show must be untouched and the sheet gone before
            // the question is raised a second time.
            QTest::keyClick(s, Qt::Key_Escape);
            EXPECT_FALSE(a->confirmSheet);
            EXPECT_FALSE(a->doc.entries.empty() && a->doc.settings.dmxAliases.empty());  // cancelled: kept
            a->newDoc();
            ASSERT_TRUE(a->confirmSheet);
            // Return takes the accepting button, New Show, and the checks below expect the
            // replacement to be done already.
            QTest::keyClick(a->confirmSheet, Qt::Key_Return);
        }
        // From here the checks are shared: the case without a question and the confirmed ones must
        // end in the same empty state.
        EXPECT_FALSE(a->confirmSheet);  // asked once
        EXPECT_TRUE(a->doc.entries.empty());
        EXPECT_TRUE(a->doc.settings.dmxAliases.empty());
        EXPECT_FALSE(a->docURL);
        EXPECT_TRUE(a->router.entries.empty());
        EXPECT_EQ(a->selectedTab, 2);
        EXPECT_EQ(messages(*a, "system").back(), "new show — no file yet (File → Save As)");
        EXPECT_EQ(a->beacon.fields().doc, "unsaved");
        EXPECT_EQ(DocStore::lastURL(defaults), lastBefore);  // a relaunch opens the previous one again
    }
}

TEST_F(Lifecycle, OpenGoesThroughThePanelThenAsks) {
    app->setupWindow();
    const auto first = saved(showWith(1), "First.parlane");
    const auto second = saved(showWith(4), "Second.parlane");
    app->openDocument(first);

    app->openDoc();  // the panel cancelled
    // Gives a wrongly queued question the chance to appear before the check that there is none.
    QCoreApplication::processEvents();
    // The panel was asked for, which shows that the missing sheet is due to the cancel and not to
    // a skipped panel.
    EXPECT_EQ(panels, (std::vector<AppDelegate::FilePanel>{AppDelegate::FilePanel::open}));
    EXPECT_FALSE(sheet());

    answer = second;
    app->openDoc();
    EXPECT_FALSE(sheet());  // asked on the next turn, once the panel has gone
    // The question is queued, so the event loop has to turn before the sheet exists.
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheet() != nullptr; }));
    EXPECT_EQ(label(sheet(), "message"), "Opening “Second.parlane” replaces First.parlane and its 1 cue.");
    EXPECT_EQ(label(sheet(), "note"), "First.parlane is saved on disk and is not deleted.");
    EXPECT_EQ(buttons(sheet()), (std::vector<std::string>{"Cancel", "Open"}));
    QTest::keyClick(sheet(), Qt::Key_Return);
    EXPECT_EQ(app->docURL, second);
    EXPECT_EQ(app->doc.entries.size(), 4u);
}

// The open chosen in the panel is queued for the next turn. If a sheet gets in first, the open
// must wait until it closes, and must not be lost.
TEST_F(Lifecycle, ADeferredOpenWaitsForASheetThatCameUpMeanwhile) {
    app->setupWindow();
    const auto path = saved(showWith(1), "Show.parlane");
    answer = path;
    app->openDoc();  // nothing to lose: it would open at once on the next turn
    app->houseSheet("document problem", "in between", std::nullopt, std::nullopt, {});
    // Several turns, so that a queued open which ignored the sheet would have run by now.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(app->docURL);
    EXPECT_EQ(label(sheet(), "message"), "in between");

    // Closing the sheet releases the waiting open, which must have finished by the time the key
    // click returns.
    QTest::keyClick(sheet(), Qt::Key_Return);
    EXPECT_EQ(app->docURL, path);
}

TEST_F(Lifecycle, SaveAndSaveAs) {
    // Save without a file is Save As; cancelled, nothing changes.
    app->doc = showWith(1);
    app->saveDoc();
    EXPECT_EQ(panels, (std::vector<AppDelegate::FilePanel>{AppDelegate::FilePanel::save}));
    EXPECT_FALSE(app->docURL);
    EXPECT_FALSE(DocStore::lastURL(defaults));

    // A write that fails: the show points at the new place all the same.
    std::ofstream(home.path() / "not a folder") << "x";
    // "not a folder" is a plain file, so no path beneath it can be created and the write must
    // fail.
    answer = home.path() / "not a folder" / "Show.parlane";
    app->saveDocAs();
    EXPECT_EQ(app->docURL, *answer);
    EXPECT_TRUE(app->saveFailure);
    // The last document is remembered only after a successful write, so a relaunch isn't sent to a
    // file that was never made.
    EXPECT_FALSE(DocStore::lastURL(defaults));

    // A name typed without an extension gets one.
    answer = home.path() / "Gig";
    app->saveDocAs();
    const fs::path written = home.path() / "Gig.parlane";
    EXPECT_EQ(app->docURL, written);
    // The successful write clears the failure left by the attempt before it.
    EXPECT_FALSE(app->saveFailure);
    EXPECT_EQ(DocStore::lastURL(defaults), written);
    ASSERT_TRUE(DocStore::load(written).ok());
    EXPECT_EQ(DocStore::load(written).document->entries.size(), 1u);

    // Save with a file writes there without a panel.
    app->doc.entries.push_back(CueEntry{});
    app->saveDoc();
    // Saving to the existing file may still be pending after saveDoc, so it is flushed before the
    // file is read back.
    app->flushSaves();
    // The three are the cancelled save, the failed one and Gig; the plain save just made added
    // none.
    EXPECT_EQ(panels.size(), 3u);
    EXPECT_EQ(DocStore::load(written).document->entries.size(), 2u);
}

TEST_F(Lifecycle, SaveEndsEditingAndSaveAsDoesNot) {
    app->setupWindow();
    // Set directly, with no file written, so the file found at the end can only come from the save
    // in this test.
    app->docURL = home.path() / "Show.parlane";
    auto* field = new QLineEdit(app->window->centralWidget());
    field->show();
    int committed = 0;
    // A line edit sends this signal on Return or when it loses focus. No Return is pressed here,
    // so it counts commits caused by losing focus.
    QObject::connect(field, &QLineEdit::editingFinished, [&] { ++committed; });
    // Keyboard focus needs an active window and arrives through events, so this waits and reports
    // whether the field got it.
    auto focusOnField = [&] {
        QApplication::setActiveWindow(app->window);
        field->setFocus();
        return testsupport::waitUntil([&] { return field->hasFocus(); });
    };
    ASSERT_TRUE(focusOnField());
    QTest::keyClicks(field, "Desk");

    app->saveDocAs();  // cancelled
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(committed, 0);

    // Save takes the focus away first, so a value still being typed is committed before the
    // document is written.
    app->saveDoc();
    app->flushSaves();
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(committed, 1);
    EXPECT_TRUE(fs::exists(home.path() / "Show.parlane"));
}

TEST_F(Lifecycle, TheFileMenu) {
    // The menus are made before the window, which shows them.
    app->setupMenu();
    app->setupWindow();
    QMenu* file = nullptr;
    for (QAction* a : app->window->menuBar()->actions())
        if (a->text() == "File") file = a->menu();
    ASSERT_TRUE(file);
    QAction* saveAs = nullptr;
    for (QAction* a : file->actions())
        if (a->text() == "Save As…") saveAs = a;
    ASSERT_TRUE(saveAs);
    // Runs the menu item's own handler, which must reach the stubbed panel exactly once and ask
    // for a save.
    saveAs->trigger();
    EXPECT_EQ(panels, (std::vector<AppDelegate::FilePanel>{AppDelegate::FilePanel::save}));
}

TEST_F(Lifecycle, ThePanelsAreFileDialogsOnTheMainWindow) {
    app->chooseFile = nullptr;  // the real panels
    app->setupWindow();
    // Waits for a visible file dialog and returns null if none comes up. The visibility test
    // passes over a closed dialog that is still a child of the window.
    auto panelUp = [&] {
        QFileDialog* found = nullptr;
        testsupport::waitUntil([&] {
            for (auto* d : app->window->findChildren<QFileDialog*>())
                if (d->isVisible()) found = d;
            return found != nullptr;
        });
        return found;
    };

    app->openDoc();
    QFileDialog* open = panelUp();
    ASSERT_TRUE(open);
    EXPECT_TRUE(app->filePanelUp);
    // The dialog is modal to its window but doesn't block the caller: openDoc has returned while
    // the panel is still up.
    EXPECT_EQ(open->windowModality(), Qt::WindowModal);
    EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(open->nameFilters(), QStringList{"Parlane show (*.parlane)"});
    open->reject();
    EXPECT_FALSE(app->filePanelUp);

    app->saveDocAs();
    QFileDialog* save = panelUp();
    ASSERT_TRUE(save);
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    // A show without a file is offered under the name Show.parlane. Only the last part of the path
    // is compared, as the folder may vary.
    EXPECT_EQ(save->selectedFiles().value(0).section('/', -1), "Show.parlane");
    save->setDirectory(QString::fromStdString(home.path().string()));
    save->selectFile("Gig");  // typed without an extension
    // QFileDialog makes accept protected while QDialog has it public, so the call goes through the
    // base type. It is virtual, so the file dialog's own version still runs.
    static_cast<QDialog*>(save)->accept();
    EXPECT_FALSE(app->filePanelUp);
    EXPECT_EQ(app->docURL, home.path() / "Gig.parlane");
    EXPECT_TRUE(fs::exists(home.path() / "Gig.parlane"));

    // A panel that goes away with its window counts as cancelled.
    app->saveDocAs();
    ASSERT_TRUE(panelUp());
    // Deletes the dialog without accepting or rejecting it, so the flag has to be cleared by its
    // destruction alone.
    delete panelUp();
    EXPECT_FALSE(app->filePanelUp);
}

// A cue pick and EDIT mode belong to the show they were begun on: another
// show opened, or a new one, ends both and hides the pick's banner, and a
// click on the new show's cue then adds no button to it.
TEST_F(Lifecycle, ReplacingTheShowEndsARecallPickAndEdit) {
    ParlaneDocument next;
    next.entries = {CueEntry{}};
    next.entries[0].name = "Walk-in";
    const auto nextFile = saved(next, "Next.parlane");
    // Neither replacement loses anything, as the starting show is empty and has no file, so both
    // run without a question.
    const std::pair<const char*, std::function<void(AppDelegate&)>> replacements[] = {
        {"another show opened", [&](AppDelegate& a) { a.openDocument(nextFile); }},
        {"a new show", [](AppDelegate& a) { a.newDoc(); }},
    };
    for (const auto& [what, replace] : replacements) {
        SCOPED_TRACE(what);
        auto a = makeApp();
        a->setupWindow();
        // The simulated mouse clicks need a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(a->window));
        a->selectedTab = 3;
        a->tabChanged();
        QTest::mouseClick(a->recallEditButton, Qt::LeftButton);
        ASSERT_TRUE(a->recallEditing);
        // Calls the grid's add handler directly for one cell, which starts the pick and shows its
        // banner.
        a->recallGridView->onAdd(0, 1);  // a click on an empty cell
        ASSERT_TRUE(a->pendingRecallPick);
        ASSERT_FALSE(a->cuePickBanner->isHidden());

        replace(*a);
        EXPECT_FALSE(a->sheetIsUp());  // nothing to lose: no question asked
        EXPECT_FALSE(a->pendingRecallPick);
        EXPECT_TRUE(a->cuePickBanner->isHidden());
        EXPECT_FALSE(a->recallEditing);
        EXPECT_FALSE(a->recallEditButton->toggledOn());
        // Asks whether the row would show if its tab did. Plain visibility would be false on a
        // hidden tab and prove nothing.
        EXPECT_FALSE(a->recallSizeRow->isVisibleTo(a->recallView));

        // The new show has no cue to click, so its case ends here.
        if (a->doc.entries.empty()) continue;
        // The new show's cue, clicked on the Cues tab, is only a click.
        a->selectedTab = 1;
        a->tabChanged();
        QTableView* table = a->cuesTable;
        int row = -1;
        // Display rows needn't all be cues; a row counts when it maps to an entry, and the show
        // has just one.
        for (std::size_t r = 0; r < a->cueDisplayRows.size(); ++r)
            if (a->entryIndex(int(r))) row = int(r);
        ASSERT_GE(row, 0);
        // Finds the column by its id, so the click still lands on the name if the columns are
        // reordered.
        const int name = int(
            std::ranges::find_if(CueCells::columns, [](const auto& c) { return std::string_view(c.id) == "name"; }) -
            std::begin(CueCells::columns));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(row, name)).center());
        // No recall data was created, so the click didn't finish the pick begun on the old show.
        EXPECT_FALSE(a->doc.recall);
        EXPECT_EQ(a->selectedTab, 1);
    }
}
