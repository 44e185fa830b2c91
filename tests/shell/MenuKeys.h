#pragma once
// Pressing the main menu's keys as the operator does: on whatever has the
// focus in the active main window.
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace menukeys {

// Brings the window up as the active window, with the focus on its tab bar.
inline bool activate(QMainWindow* w) {
    w->show();
    w->raise();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w)) return false;
    if (auto* tabs = w->findChild<QTabWidget*>("tabs")) tabs->tabBar()->setFocus();
    return true;
}

inline void press(int key, Qt::KeyboardModifiers mods) {
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    ASSERT_TRUE(target);
    QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
}

// Ctrl+E switches the show ENABLED and Shift+Ctrl+E DISABLED on every tab.
inline void expectGateKeysOnEveryTab(AppDelegate& app) {
    ASSERT_TRUE(activate(app.window));
    for (int tab : {0, 1, 2, 3}) {
        SCOPED_TRACE("tab " + std::to_string(tab));
        app.selectedTab = tab;
        app.tabChanged();
        press(Qt::Key_E, Qt::ControlModifier);
        EXPECT_TRUE(app.enabled);
        press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_FALSE(app.enabled);
    }
}

}  // namespace menukeys
