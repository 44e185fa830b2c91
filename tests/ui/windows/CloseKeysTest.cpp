// The windows beside the main window close from the keyboard: the Universe
// window and the GPIO window opened with their menu keys, the Quick
// Reference from the Help menu, each closed by Escape and by Ctrl+W as its
// close button would.
#include "shell/MenuKeys.h"
#include "shell/ShellTestSupport.h"

#include "shell/HelpWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

struct CloseKeyed : shelltest::Home {
    std::unique_ptr<AppDelegate> app;
    CloseKeyed() {
        ParlaneDocument d;
        d.entries = {CueEntry{}};
        GPIOBoxDef box;
        box.name = "Stage";
        box.host = "127.0.0.1:1502";
        box.suspended = true;  // no client: the window needs only the show
        d.settings.gpioBoxes = std::vector<GPIOBoxDef>{box};
        app = launchWith(d);
    }

    QAction* item(const std::string& menu, const std::string& title) {
        for (QAction* bar : app->window->menuBar()->actions())
            if (bar->menu() && bar->menu()->title().toStdString() == menu)
                for (QAction* a : bar->menu()->actions())
                    if (a->text().toStdString() == title) return a;
        return nullptr;
    }

    // Makes the window the active one, as the operator's click on it does.
    static bool activate(QWidget* w) {
        w->raise();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    }
};

struct CloseKey {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
};
const CloseKey kCloseKeys[] = {{"Escape", Qt::Key_Escape, Qt::NoModifier}, {"Ctrl+W", Qt::Key_W, Qt::ControlModifier}};

}  // namespace

TEST_F(CloseKeyed, EscapeAndCtrlWCloseTheUniverseWindow) {
    for (const CloseKey& k : kCloseKeys) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(menukeys::activate(app->window));
        menukeys::press(Qt::Key_U, Qt::ControlModifier);
        ASSERT_EQ(app->universeWindows.size(), 1u) << "Ctrl+U opens one";
        std::weak_ptr<UniverseWindowController> opened = app->universeWindows.front();
        QWidget* w = app->universeWindows.front()->window.get();
        ASSERT_TRUE(activate(w));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, k.key, k.mods);
        EXPECT_TRUE(app->universeWindows.empty()) << "closed and let go";
        EXPECT_TRUE(testsupport::waitUntil([&] { return opened.expired(); }));
    }
}

TEST_F(CloseKeyed, EscapeAndCtrlWCloseTheGPIOWindow) {
    for (const CloseKey& k : kCloseKeys) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(menukeys::activate(app->window));
        menukeys::press(Qt::Key_G, Qt::ControlModifier);
        ASSERT_TRUE(app->gpioWindow) << "Ctrl+G opens it";
        QWidget* w = app->gpioWindow->window.get();
        ASSERT_TRUE(w->isVisible());
        ASSERT_TRUE(activate(w));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, k.key, k.mods);
        EXPECT_TRUE(!app->gpioWindow || !app->gpioWindow->window || !app->gpioWindow->window->isVisible());
    }
}

TEST_F(CloseKeyed, EscapeAndCtrlWCloseTheQuickReference) {
    QAction* quickReference = item("Help", "Quick Reference");
    ASSERT_TRUE(quickReference);
    for (const CloseKey& k : kCloseKeys) {
        SCOPED_TRACE(k.what);
        quickReference->trigger();
        ASSERT_TRUE(app->helpWindow);
        ASSERT_TRUE(app->helpWindow->isVisible());
        ASSERT_TRUE(activate(app->helpWindow.get()));
        // The text has the keyboard, as after the window comes forward.
        app->helpWindow->text()->setFocus();
        QTest::keyClick(app->helpWindow->text(), k.key, k.mods);
        EXPECT_FALSE(app->helpWindow->isVisible());
    }
}
