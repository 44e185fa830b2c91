// A rebuild while the Settings tab is on screen (an alias added on its
// page, File → New, which ends on Settings) makes the new window behind the
// one on screen, a part a turn of the event loop and the alias rows a few a
// turn, then puts it in the old one's place in one turn. Until then the old
// window is the window, and what the operator does on it is done; what
// arrives meanwhile is handled between the turns, in order; a rebuild asked
// mid-way starts afresh. The Settings tab made so is the one a whole build makes.
#include "shell/WindowTestSupport.h"

#include "shell/HouseSheet.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/AliasPagesUI.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

#include <functional>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace window_rebuild_staged_test {

using shelltest::Window;

namespace {

constexpr int kDMXAliases = 30;
constexpr int kMIDIAliases = 12;
constexpr int kCues = 40;

int pageIndex(const std::string& name) {
    for (int i = 0; i < int(AliasPagesUI::pages().size()); ++i)
        if (AliasPagesUI::pages()[std::size_t(i)].name == name) return i;
    return -1;
}

struct StagedRebuild : Window {
    StagedRebuild() {
        look(Plate::Mode::night, 1.0);
        for (int i = 0; i < kDMXAliases; ++i) {
            DMXAlias a;
            a.name = "desk " + std::to_string(i + 1);
            a.universe = i + 1;
            app->doc.settings.dmxAliases.push_back(a);
        }
        for (int i = 0; i < kMIDIAliases; ++i) {
            MIDIAlias a;
            a.name = "midi " + std::to_string(i + 1);
            app->doc.settings.midiAliases.push_back(a);
        }
        for (int i = 0; i < kCues; ++i) {
            CueEntry e;
            e.name = "cue " + std::to_string(i);
            e.trigger = trigger::OscAddress{"/cue/" + std::to_string(i) + "/go"};
            app->doc.entries.push_back(std::move(e));
        }
        app->setupWindow();
        app->reloadCues();
        app->refreshSettingsUI();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app->window));
    }

    void showAliasPage(const std::string& page) {
        app->showSettings("aliases");
        app->showAliasCategory(pageIndex(page));
    }

    // The Monitor's message column, top to bottom.
    std::vector<std::string> monitorMessages() const {
        std::vector<std::string> out;
        QAbstractItemModel* model = app->monitorTable->model();
        for (int r = 0; r < model->rowCount(); ++r) out.push_back(model->index(r, 3).data().toString().toStdString());
        return out;
    }

    // Turns of the event loop until the new window has taken over, each
    // checked: the old window stays the window, on screen and active (no
    // other window comes up to take the focus from the one the operator
    // works in), and no turn makes more than a few alias rows. A message
    // arrives between turns.
    struct Turns {
        int count = 0;
        int mostRows = 0;  // alias rows made in one turn
        std::vector<std::string> arrived;
    };
    Turns turnsUntilSwapped(QMainWindow* old) {
        Turns t;
        const bool active = QApplication::activeWindow() == old;
        while (app->rebuildStaged && t.count < 2000) {
            EXPECT_EQ(app->window.data(), old) << "turn " << t.count;
            EXPECT_TRUE(old->isVisible()) << "turn " << t.count;
            if (active) {
                // The old window, or a sheet of its own on its way (File → New's question).
                QWidget* now = QApplication::activeWindow();
                EXPECT_TRUE(now == old || (now && now->parentWidget() && now->parentWidget()->window() == old))
                    << "turn " << t.count << ": the old window lost the focus to "
                    << (now ? now->metaObject()->className() : "nothing");
            }
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != old && w->isVisible() && !w->testAttribute(Qt::WA_DontShowOnScreen))
                    ADD_FAILURE() << "turn " << t.count << ": a window of its own on screen: "
                                  << w->metaObject()->className() << " " << w->objectName().toStdString();
            const int before = app->aliasRowsMade;
            QCoreApplication::processEvents();
            t.mostRows = std::max(t.mostRows, app->aliasRowsMade - before);
            const std::string text = "/between/" + std::to_string(t.count) + "/go";
            app->addRow("desk", "OSC", text);
            t.arrived.push_back(text);
            ++t.count;
        }
        return t;
    }
};

struct StagedCase {
    const char* what;
    std::function<void(StagedRebuild&)> before;   // where the operator is
    std::function<void(StagedRebuild&)> command;  // on the window as it is
    std::function<void(StagedRebuild&)> check;    // the window it ends with
};

void confirmNewShow(StagedRebuild& t) {
    t.app->newDoc();
    // An empty show is replaced without a question.
    if (t.app->confirmSheet) t.app->confirmOKTapped();
}

}  // namespace

TEST_F(StagedRebuild, TheOldWindowStaysUntilTheNewOneIsMadeAFewRowsATurn) {
    const StagedCase cases[] = {
        {"a DMX alias added", [](StagedRebuild& t) { t.showAliasPage("Lighting"); },
         [](StagedRebuild& t) { t.app->addDMXAliasButton->click(); },
         [](StagedRebuild& t) {
             EXPECT_EQ(t.app->shownAliasCategory(), "Lighting");
             ASSERT_EQ(t.app->dmxNameFields.size(), t.app->doc.settings.dmxAliases.size());
             ASSERT_TRUE(t.app->dmxNameFields.back());
             EXPECT_EQ(t.app->dmxNameFields.back()->text().toStdString(), t.app->doc.settings.dmxAliases.back().name);
             EXPECT_TRUE(t.app->dmxNameFields.back()->isVisible());
         }},
        {"a MIDI alias added", [](StagedRebuild& t) { t.showAliasPage("MIDI \u00b7 MSC"); },
         [](StagedRebuild& t) {
             auto* add = t.app->window->findChild<QAbstractButton*>("addMIDIAlias");
             ASSERT_TRUE(add);
             add->click();
         },
         [](StagedRebuild& t) {
             const auto names = t.app->window->findChildren<PlateField*>("aliasname");
             EXPECT_EQ(names.size(), qsizetype(t.app->doc.settings.midiAliases.size()));
             ASSERT_FALSE(names.isEmpty());
             EXPECT_TRUE(names.back()->isVisible());
         }},
        {"File \u2192 New on Settings", [](StagedRebuild& t) { t.showAliasPage("Lighting"); }, confirmNewShow,
         [](StagedRebuild& t) {
             EXPECT_TRUE(t.app->doc.entries.empty());
             EXPECT_EQ(t.app->cuesTable->model()->rowCount(), 0);
         }},
        {"File \u2192 New on the Monitor",
         [](StagedRebuild& t) {
             t.app->selectedTab = 0;
             t.app->tabChanged();
         },
         confirmNewShow, [](StagedRebuild& t) { EXPECT_TRUE(t.app->doc.entries.empty()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.before(*this);
        QCoreApplication::processEvents();
        QPointer<QMainWindow> old = app->window.data();
        old->activateWindow();  // as when the operator works in it
        ASSERT_TRUE(QTest::qWaitForWindowActive(old));
        c.command(*this);
        ASSERT_TRUE(app->rebuildStaged) << "the window was built again at once";
        EXPECT_EQ(app->window.data(), old.data());
        EXPECT_TRUE(old->isVisible());

        const Turns turns = turnsUntilSwapped(old);
        EXPECT_GE(turns.count, 8) << "the new window was made in few turns";
        EXPECT_LE(turns.mostRows, app->kAliasRowsPerTurn);
        ASSERT_FALSE(app->rebuildStaged);
        ASSERT_NE(app->window.data(), old.data());
        EXPECT_TRUE(app->window->isVisible());
        EXPECT_FALSE(old->isVisible());
        EXPECT_EQ(app->selectedTab, 2);
        ASSERT_TRUE(app->settingsView);
        EXPECT_EQ(app->settingsView->window(), app->window.data());
        EXPECT_TRUE(app->settingsView->isVisible());
        EXPECT_TRUE(app->settingsUIReady);
        // What arrived meanwhile is in the new window's Monitor, in order.
        // Only the rows this case sent are compared: on a loaded machine the
        // program may add a row of its own meanwhile (a hold it noticed).
        const auto arrivals = [&] {
            std::vector<std::string> out;
            for (auto& m : monitorMessages())
                if (m.rfind("/between/", 0) == 0) out.push_back(m);
            return out;
        };
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return !app->monitorFlushPending && arrivals().size() >= turns.arrived.size(); }));
        const auto messages = arrivals();
        ASSERT_GE(messages.size(), turns.arrived.size());
        EXPECT_TRUE(std::equal(turns.arrived.begin(), turns.arrived.end(), messages.end() - qsizetype(turns.arrived.size())))
            << testing::PrintToString(monitorMessages());
        c.check(*this);
        // The old window goes a turn later.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !old; }));
    }
    // File → New ends on the network page.
    EXPECT_EQ(app->settingsSubTabNames.at(std::size_t(app->settingsSubTab)), "network");
}

// The Settings tab made in steps is the one a whole build of the same
// window makes, pixel for pixel.
TEST_F(StagedRebuild, TheTabMadeInStepsIsTheTabMadeWhole) {
    for (const char* page : {"Lighting", "MIDI \u00b7 MSC"}) {
        SCOPED_TRACE(page);
        showAliasPage(page);
        button("Night")->click();  // to day, in steps
        ASSERT_TRUE(app->rebuildStaged);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !app->rebuildStaged; }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
        QCoreApplication::processEvents();
        const QRect frame = app->window->geometry();
        const QImage stepped = app->settingsView->grab().toImage();

        QMainWindow* steppedWindow = app->window;
        app->setupWindow();  // whole, as at start-up
        delete steppedWindow;
        app->window->setGeometry(frame);
        app->reloadCues();
        app->refreshSettingsUI();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
        QCoreApplication::processEvents();
        const QImage whole = app->settingsView->grab().toImage();
        if (stepped != whole) {
            const std::string name = pageIndex(page) == pageIndex("Lighting") ? "lighting" : "midi";
            saveGrab(app->settingsView, "staged-whole-" + name + ".png");
            stepped.save(QString::fromStdString((grabDir() / ("staged-steps-" + name + ".png")).string()));
        }
        EXPECT_EQ(stepped.size(), whole.size());
        EXPECT_TRUE(stepped == whole) << "the tab made in steps differs from the one made whole";
        look(Plate::Mode::night, 1.0);
        QMainWindow* wholeWindow = app->window;
        app->setupWindow();
        delete wholeWindow;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    }
}

// While the new window is being made, what the operator does on the old
// one is done, in order, where they aimed it: a name typed and stored, an
// alias added (the rebuild starts afresh), a tab chosen (shown by the
// swap), File → New asked (its question up on the old window, which stays
// until it is answered).
TEST_F(StagedRebuild, WhatTheOperatorDoesOnTheOldWindowIsDone) {
    // The main menu, as the program's launch makes it.
    app->setupMenu();
    app->installMenus(app->window);
    showAliasPage("Lighting");
    QCoreApplication::processEvents();
    QPointer<QMainWindow> old = app->window.data();
    QPointer<QAbstractButton> oldAdd = app->addDMXAliasButton.data();
    QPointer<PlateField> oldName = app->dmxNameFields.front().data();
    QPointer<PlateButton> cuesTab;
    for (const auto& b : app->tabButtons)
        if (b && b->property("tag").toInt() == 1) cuesTab = b.data();
    ASSERT_TRUE(oldAdd && oldName && cuesTab);

    app->addDMXAliasButton->click();
    ASSERT_TRUE(app->rebuildStaged);
    ASSERT_LT(app->stagedStep, app->kStagedSwapStep);
    const std::size_t aliases = app->doc.settings.dmxAliases.size();

    QTest::mouseClick(oldName, Qt::LeftButton);
    oldName->selectAll();
    QTest::keyClicks(oldName, "renamed");
    QTest::keyClick(oldName, Qt::Key_Return);
    EXPECT_EQ(app->doc.settings.dmxAliases.front().name, "renamed");
    QTest::mouseClick(oldAdd, Qt::LeftButton);
    EXPECT_EQ(app->doc.settings.dmxAliases.size(), aliases + 1);
    QTest::mouseClick(cuesTab, Qt::LeftButton);
    EXPECT_EQ(app->selectedTab, 1);
    QTest::keyClick(oldName, Qt::Key_N, Qt::ControlModifier);  // File → New
    ASSERT_TRUE(app->confirmSheet) << "File \u2192 New was dropped";
    EXPECT_TRUE(app->rebuildStaged);
    EXPECT_EQ(app->window.data(), old.data());

    // The new window is made, and waits while the question is on the old one.
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->stagedSwapWaiting; }));
    EXPECT_EQ(app->window.data(), old.data());
    EXPECT_TRUE(old->isVisible());
    ASSERT_TRUE(app->confirmSheet);
    EXPECT_TRUE(app->confirmSheet->isVisible());
    app->confirmCancelTapped();

    ASSERT_TRUE(testsupport::waitUntil([&] { return !app->rebuildStaged; }));
    ASSERT_NE(app->window.data(), old.data());
    EXPECT_TRUE(app->window->isVisible());
    EXPECT_EQ(app->selectedTab, 1);
    ASSERT_TRUE(app->cuesView);
    EXPECT_TRUE(app->cuesView->isVisible());
    EXPECT_EQ(app->doc.settings.dmxAliases.size(), aliases + 1);
    EXPECT_EQ(app->doc.settings.dmxAliases.front().name, "renamed");
    ASSERT_EQ(app->dmxNameFields.size(), aliases + 1);
    ASSERT_TRUE(app->dmxNameFields.front());
    EXPECT_EQ(app->dmxNameFields.front()->text().toStdString(), "renamed");
    EXPECT_FALSE(app->doc.entries.empty()) << "the show was replaced without its answer";
}

// The gate acts at once while the new window is made, from the old
// window's gate button, its keys typed on the old window and the tray's
// row, without waiting for the new window; and the old window, the one on
// screen, shows it at once.
TEST_F(StagedRebuild, TheGateActsAtOnceWhileTheNewWindowIsMade) {
    app->setupMenu();
    app->installMenus(app->window);
    app->setupStatusItem();
    const struct {
        const char* what;
        std::function<void(StagedRebuild&, QWidget* gate, bool on)> act;
        bool atOnce;       // done before the event loop turns
        const char* grab;  // the old window DISABLED, saved as
    } cases[] = {
        {"the gate's button clicked",
         [](StagedRebuild&, QWidget* gate, bool) { QTest::mouseClick(gate, Qt::LeftButton); }, true,
         "staged-disabled-button.png"},
        {"Ctrl+E and Shift+Ctrl+E typed",
         [](StagedRebuild& t, QWidget*, bool on) {
             QWidget* typedIn = t.app->window->findChild<PlateField*>("dmxname");
             ASSERT_TRUE(typedIn);
             QTest::keyClick(typedIn, Qt::Key_E, on ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
         },
         true, "staged-disabled-keys.png"},
        {"the tray's row",
         [](StagedRebuild& t, QWidget*, bool on) {
             ASSERT_TRUE(t.app->statusMenu);
             t.app->rebuildStatusMenu();
             QAction* row = nullptr;
             for (QAction* a : t.app->statusMenu->actions())
                 if (a->text().startsWith(on ? "Enable" : "Disable")) row = a;
             ASSERT_TRUE(row);
             row->trigger();
         },
         false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        showAliasPage("Lighting");
        QCoreApplication::processEvents();
        app->setEnabled(true);
        QPointer<QMainWindow> old = app->window.data();
        QPointer<PlateButton> oldGate = app->enableButton.data();
        QPointer<QWidget> oldBorder = app->disabledBorder.data();
        ASSERT_TRUE(oldGate && oldBorder);
        app->addDMXAlias();
        ASSERT_TRUE(app->rebuildStaged);
        // Until the new window has its own gate, filled.
        while (app->rebuildStaged && app->stagedStep < 7) QCoreApplication::processEvents();
        ASSERT_TRUE(app->rebuildStaged);
        ASSERT_NE(app->enableButton.data(), oldGate.data());

        for (const bool on : {false, true}) {
            SCOPED_TRACE(on ? "enable" : "disable");
            const int step = app->stagedStep;
            c.act(*this, oldGate, on);
            if (!c.atOnce) ASSERT_TRUE(testsupport::waitUntil([&] { return app->enabled == on; }));
            EXPECT_EQ(app->enabled, on);
            if (!app->rebuildStaged) continue;  // the tray's turn may have been the swap's
            EXPECT_EQ(app->window.data(), old.data());
            if (c.atOnce) EXPECT_EQ(app->stagedStep, step) << "the gate waited for the new window";
            EXPECT_EQ(oldGate->text(), on ? "ENABLED" : "DISABLED");
            EXPECT_EQ(oldBorder->isVisibleTo(old), !on);
            if (!on && c.grab) {
                // The window on screen wears the red border of DISABLED.
                saveGrab(old, c.grab);
                const QImage shot = old->centralWidget()->grab().toImage();
                EXPECT_EQ(shot.pixelColor(2, shot.height() / 2).rgb(), Plate::alarm().rgb());
            }
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return !app->rebuildStaged; }));
        EXPECT_TRUE(app->enabled);
        EXPECT_EQ(app->enableButton->text(), "ENABLED");
        EXPECT_FALSE(app->disabledBorder->isVisibleTo(app->window));
        EXPECT_TRUE(testsupport::waitUntil([&] { return !old; }));
    }
}

// A click on the old window whose button is still down when the new window
// is made ends there: the swap waits for it.
TEST_F(StagedRebuild, TheSwapWaitsForAClickOnTheOldWindowToEnd) {
    showAliasPage("Lighting");
    QCoreApplication::processEvents();
    QPointer<QMainWindow> old = app->window.data();
    QPointer<PlateButton> oldGate = app->enableButton.data();
    app->addDMXAlias();
    ASSERT_TRUE(app->rebuildStaged);
    ASSERT_FALSE(app->enabled);

    QTest::mousePress(oldGate, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->stagedSwapWaiting; }));
    EXPECT_EQ(app->window.data(), old.data());
    EXPECT_TRUE(old->isVisible());
    QTest::mouseRelease(oldGate, Qt::LeftButton);
    EXPECT_TRUE(app->enabled) << "the click on the gate was lost";
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app->rebuildStaged; }));
    EXPECT_NE(app->window.data(), old.data());
    EXPECT_EQ(app->enableButton->text(), "ENABLED");
}

// Menu keys act while the new main window is made, typed on the old window
// as on another window of the program (a Universe window): the gate's keys
// switch the gate from either.
TEST_F(StagedRebuild, MenuKeysActOnEveryWindowWhileTheNewOneIsMade) {
    // The main menu, as the program's launch makes it.
    app->setupMenu();
    app->installMenus(app->window);
    showAliasPage("Lighting");
    app->showUniverseWindow();
    ASSERT_FALSE(app->universeWindows.empty());
    QWidget* universe = app->universeWindows.back()->window.get();
    ASSERT_TRUE(universe);
    // A menu key acts while one of the program's windows is active: the
    // Universe window is, as when the operator works in it.
    universe->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(universe));
    QPointer<PlateField> oldName = app->dmxNameFields.front().data();
    QCoreApplication::processEvents();
    ASSERT_FALSE(app->enabled);
    QWidget* typedIn = QApplication::focusWidget() ? QApplication::focusWidget() : universe;

    app->addDMXAliasButton->click();
    ASSERT_TRUE(app->rebuildStaged);
    QTest::keyClick(oldName, Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(app->enabled) << "Ctrl+E on the old window was dropped";
    QTest::keyClick(typedIn, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(app->enabled) << "Shift+Ctrl+E on another window was dropped";
    QTest::keyClick(typedIn, Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(app->enabled) << "Ctrl+E on another window was dropped";
    QTest::keyClick(oldName, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(app->enabled) << "Shift+Ctrl+E on the old window was dropped";
    EXPECT_TRUE(app->rebuildStaged);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app->rebuildStaged; }));
    EXPECT_FALSE(app->enabled);
}

// A second rebuild while the new window is half made gives that up (what
// it made goes with it: the sanitizer's leak check sees to that) and makes
// its own from the start, behind the same window on screen.
TEST_F(StagedRebuild, ARebuildMidWayStartsAfresh) {
    showAliasPage("Lighting");
    QCoreApplication::processEvents();
    QPointer<QMainWindow> old = app->window.data();
    app->addDMXAliasButton->click();
    ASSERT_TRUE(app->rebuildStaged);
    // Until the alias rows are on their way.
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->stagedStep >= 4 && !app->dmxNameFields.empty(); }));
    QPointer<QWidget> halfMonitor = app->monitorView.data();
    QPointer<QWidget> halfRow = app->dmxNameFields.front().data();
    ASSERT_TRUE(halfMonitor && halfRow);
    ASSERT_NE(halfMonitor->window(), old.data());

    app->addDMXAlias();  // as a second command would
    EXPECT_TRUE(app->rebuildStaged);
    EXPECT_LE(app->stagedStep, 1);
    EXPECT_FALSE(halfMonitor) << "the half-made window was kept";
    EXPECT_FALSE(halfRow);
    EXPECT_EQ(app->window.data(), old.data());
    EXPECT_TRUE(old->isVisible());

    const Turns turns = turnsUntilSwapped(old);
    EXPECT_LE(turns.mostRows, app->kAliasRowsPerTurn);
    ASSERT_NE(app->window.data(), old.data());
    EXPECT_EQ(app->window->findChildren<QWidget*>("settingsView").size(), 1);
    EXPECT_EQ(app->dmxNameFields.size(), std::size_t(kDMXAliases + 2));
    EXPECT_EQ(app->window->findChildren<PlateField*>("dmxname").size(), kDMXAliases + 2);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !old; }));
}

// The window hidden (closed to the tray) is built whole, as before.
TEST_F(StagedRebuild, AHiddenWindowIsBuiltWhole) {
    showAliasPage("Lighting");
    app->window->hide();
    QMainWindow* old = app->window;
    app->addDMXAlias();
    EXPECT_FALSE(app->rebuildStaged);
    EXPECT_NE(app->window.data(), old);
    EXPECT_EQ(app->dmxNameFields.size(), std::size_t(kDMXAliases + 1));
}

}  // namespace window_rebuild_staged_test
