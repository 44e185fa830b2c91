/*
 * Launches a real window for each fixture test and works its menu bar both ways, by triggering
 * actions and by pressing keys. The menus are read back as flat rows and compared with one full
 * table, then followed across window rebuilds, where the same actions must survive. The remaining
 * tests check that quitting asks first while the gate is open, that the Edit items reach the
 * focused field, and that About does not block. Key presses need an active window, so activation
 * comes before them.
 */
#include "shell/MenuKeys.h"
#include "shell/ShellTestSupport.h"

#include "shell/BuildInfo.h"
#include "shell/MainMenuPlan.h"
#include "ui/plate/PlateField.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

using shelltest::AlertSeen;
using shelltest::answerNextAlert;

namespace {

struct MainMenu : shelltest::Home {
    // Destroyed before the Home base, so the app is gone by the time its surroundings are taken
    // down.
    std::unique_ptr<AppDelegate> app;
    MainMenu() {
        // A show with a cue opens on the Monitor.
        ParlaneDocument d;
        d.entries = {CueEntry{}};
        app = launchWith(d);
    }

    // Keeps the menu bar's order, which both the table of rows and the before-and-after comparison
    // depend on.
    static std::vector<QMenu*> menusOf(QMainWindow* w) {
        std::vector<QMenu*> out;
        for (QAction* a : w->menuBar()->actions())
            if (a->menu()) out.push_back(a->menu());
        return out;
    }
    // Titles match exactly, including the "…" character; a title that is not found gives null, and
    // most callers trigger the result directly.
    QAction* item(const std::string& menu, const std::string& title) {
        for (QMenu* m : menusOf(app->window))
            if (m->title().toStdString() == menu)
                for (QAction* a : m->actions())
                    if (a->text().toStdString() == title) return a;
        return nullptr;
    }
};

struct Shown {
    std::string menu;
    std::string title;  // "-" for a separator
    std::string key;    // as the menu shows it here
    bool enabled;
    bool operator==(const Shown&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and prints readable rows when the vectors
// differ.
void PrintTo(const Shown& s, std::ostream* os) {
    *os << s.menu << " | " << s.title << " | " << s.key << " | " << (s.enabled ? "on" : "off");
}

}  // namespace

TEST_F(MainMenu, FiveMenusWithCtrlKeysAndNoUpdateItem) {
    std::vector<Shown> shown;
    for (QMenu* m : menusOf(app->window)) {
        for (QAction* a : m->actions()) {
            shown.push_back({m->title().toStdString(), a->isSeparator() ? "-" : a->text().toStdString(),
                             a->shortcut().toString(QKeySequence::NativeText).toStdString(), a->isEnabled()});
            // An application-wide shortcut also works while another of the program's windows is
            // active.
            if (!a->shortcut().isEmpty())
                EXPECT_EQ(a->shortcutContext(), Qt::ApplicationShortcut) << shown.back().title;
        }
    }
    const std::vector<Shown> expected{
        {"Parlane", "About Parlane", "", true},
        {"Parlane", "-", "", true},
        {"Parlane", "Quit Parlane", "Ctrl+Q", true},
        {"File", "New", "Ctrl+N", true},
        {"File", "Universe Window…", "Ctrl+U", true},
        {"File", "GPIO Window…", "Ctrl+G", true},
        {"File", "-", "", true},
        {"File", "Open…", "Ctrl+O", true},
        {"File", "-", "", true},
        {"File", "Save", "Ctrl+S", true},
        {"File", "Save As…", "Ctrl+Shift+S", true},
        {"Control", "Enable", "Ctrl+E", true},
        {"Control", "Disable", "Ctrl+Shift+E", true},
        {"Edit", "Cut", "Ctrl+X", true},
        {"Edit", "Copy", "Ctrl+C", true},
        {"Edit", "Paste", "Ctrl+V", true},
        {"Edit", "Select All", "Ctrl+A", true},
        {"Edit", "-", "", true},
        {"Edit", "Find in Monitor", "Ctrl+F", true},
        {"Help", "Parlane Manual", "Ctrl+?", true},
        {"Help", "Quick Reference", "", true},
        {"Help", "-", "", true},
        {"Help", "Collect Support Report…", "", true},
    };
    // Order, separators and length all count, so an added item, such as one for updates, fails
    // here.
    EXPECT_EQ(shown, expected);
}

TEST(MainMenuPlan, OnlyTheGateKeysGoBeforeAFocusedField) {
    EXPECT_EQ(MainMenuPlan::keysBeforeFields(), (std::vector<std::string>{"Ctrl+E", "Ctrl+Shift+E"}));
}

TEST_F(MainMenu, TheGateKeysActOnEveryTabAndOnceAfterTwoRebuilds) {
    menukeys::expectGateKeysOnEveryTab(*app);

    const auto before = menusOf(app->window);
    QAction* enable = item("Control", "Enable");
    ASSERT_TRUE(enable);
    int fired = 0;
    // Connected after the first helper run, so its presses are not counted, and before the
    // rebuilds, so the count proves this very action survives them.
    QObject::connect(enable, &QAction::triggered, [&fired] { ++fired; });
    app->rebuildUI();
    app->rebuildUI();
    // The same menus, not copies: one action per key.
    EXPECT_EQ(menusOf(app->window), before);
    // The rebuilds replaced the window, so the new one must be made active before it gets keys.
    // Two live actions sharing a key would be ambiguous to Qt, and neither would trigger.
    ASSERT_TRUE(menukeys::activate(app->window));
    menukeys::press(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(app->enabled);
    // Once the windows the rebuilds replaced are gone, too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    menukeys::expectGateKeysOnEveryTab(*app);
    // One press above plus four Enable presses in the helper's run make five.
    EXPECT_EQ(fired, 5);
}

TEST_F(MainMenu, QuitAsksWhileEnabled) {
    ASSERT_TRUE(menukeys::activate(app->window));
    menukeys::press(Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(app->enabled);
    AlertSeen seen;
    // Set up before the key press, since the alert has to be answered while that press is still
    // being handled.
    answerNextAlert("Cancel", &seen);
    menukeys::press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(seen.text, "Parlane is ENABLED. Are you sure you want to quit?");
    EXPECT_FALSE(app->terminating);
    EXPECT_TRUE(app->enabled);
}

TEST_F(MainMenu, FindInMonitorTheEditItemsAndAbout) {
    ASSERT_TRUE(menukeys::activate(app->window));
    // Starts from a tab other than the Monitor, so that the find item has to switch to it.
    app->selectedTab = 2;
    app->tabChanged();
    item("Edit", "Find in Monitor")->trigger();
    EXPECT_EQ(app->selectedTab, 0);
    EXPECT_FALSE(app->monitorView->isHidden());
    // The cursor in the find field, ready to type.
    EXPECT_TRUE(testsupport::waitUntil([&] { return app->filterField->hasFocus(); }));

    // The Edit items act on the field being edited.
    auto* field = new QLineEdit("House", app->window);
    // Qt does not show a child added to a window that is already visible until it is told to.
    field->show();
    ASSERT_TRUE(menukeys::activate(app->window));
    field->setFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return field->hasFocus(); }));
    item("Edit", "Select All")->trigger();
    EXPECT_EQ(field->selectedText(), "House");
    // Cut needs the selection made just before, and leaves "House" on the clipboard for Paste to
    // bring back.
    item("Edit", "Cut")->trigger();
    EXPECT_EQ(field->text(), "");
    item("Edit", "Paste")->trigger();
    EXPECT_EQ(field->text(), "House");
    // Where nothing answers, nothing happens.
    field->clearFocus();
    auto* away = new QPushButton("away", app->window);  // takes focus, answers no edit item
    away->show();
    away->setFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return away->hasFocus(); }));
    item("Edit", "Select All")->trigger();
    // Had the item still acted on the field edited last, this would read "House".
    EXPECT_EQ(field->selectedText(), "");

    // About: a plain box with the name, version and build; the program goes
    // on while it is open.
    item("Parlane", "About Parlane")->trigger();
    ASSERT_TRUE(app->aboutBox);
    EXPECT_TRUE(app->aboutBox->isVisible());
    EXPECT_FALSE(app->aboutBox->isModal());
    EXPECT_EQ(app->aboutBox->windowTitle(), "About Parlane");
    EXPECT_EQ(app->aboutBox->text(), "Parlane");
    EXPECT_EQ(app->aboutBox->informativeText().toStdString(),
              "Version " + BuildInfo::shortVersion() + " (build " + BuildInfo::buildNumber() + ")");
    // The open box is not counted as a modal one.
    EXPECT_EQ(app->modalDepth, 0);
}
