// The main window until its own tabs and chrome are built: the four tabs,
// the Monitor tab, and the few menu items that reach the gate and the quit
// path.
#include "shell/AppDelegate.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The tag is separate from the position in the window: Settings is shown first, at index 0, yet
// its tag is 2. Code that compares selectedTab, such as the test for 3 in tabChanged(), relies on
// these numbers, so tabs can be reordered but not renumbered freely.
struct Tab {
    int tag;  // the number selectedTab uses
    const char* title;
    const char* tip;
};

// In the order the window shows them.
const Tab kTabs[] = {
    {2, "Settings",
     "set up first: network, what to listen for, and the aliases cues aim at; then remote control and show settings"},
    {1, "Cues", "the cue table — what fires and what it sends"},
    {3, "Recall", "buttons you press to fire cues, and what they are doing now"},
    {0, "Monitor", "everything received and sent, live"},
};

// Finds the tab widget by the object name setupWindow() gives it; the two strings must stay the
// same. Null when there is no window yet, which callers have to check.
QTabWidget* tabsOf(QMainWindow* w) { return w ? w->findChild<QTabWidget*>("tabs") : nullptr; }

}  // namespace

// Builds a complete new window and only then stores it in window. It does not remove an earlier
// one; rebuildUI() does that. Everything made here is owned by w, and the connections use w as
// their context, so deleting the window ends them all.
void AppDelegate::setupWindow() {
    auto* w = new QMainWindow;
    w->setWindowTitle("Parlane");
    w->setMinimumSize(820, 440);
    w->resize(1040, 660);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }

    auto* tabs = new QTabWidget(w);
    tabs->setObjectName("tabs");
    // Sets monitorView, which the loop below puts in as the page with tag 0.
    buildMonitorView();
    QWidget* monitor = monitorView;
    // The pages go in before currentChanged is connected: adding the first one makes it current
    // and emits the signal, which would overwrite selectedTab with 2.
    for (const auto& t : kTabs) {
        QWidget* page = t.tag == 0 ? static_cast<QWidget*>(monitor) : new QWidget;
        int i = tabs->addTab(page, t.title);
        // The tag travels with the tab, so an index can be turned back into a tag: a click on the
        // first tab gives index 0, and its data gives 2.
        tabs->tabBar()->setTabData(i, t.tag);
        tabs->setTabToolTip(i, t.tip);
    }
    w->setCentralWidget(tabs);
    // Fired by the operator's clicks and keys; tabChanged() blocks it while
    // it switches the tab itself.
    QObject::connect(tabs, &QTabWidget::currentChanged, w, [this, alive = lifetime(), tabs](int index) {
        // Qt reports index -1 when no tab is current; there is no tag to read then.
        if (alive.expired() || index < 0) return;
        selectedTab = tabs->tabBar()->tabData(index).toInt();
        tabChanged();
    });

    auto* appMenu = w->menuBar()->addMenu("Parlane");
    auto* quit = appMenu->addAction("Quit Parlane");
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(quit, &QAction::triggered, w, [this, alive = lifetime()] {
        if (!alive.expired()) terminate();
    });
    auto* file = w->menuBar()->addMenu("File");
    const struct {
        const char* title;
        QKeySequence key;
        void (AppDelegate::*run)();
    } fileItems[] = {
        {"New", QKeySequence(Qt::CTRL | Qt::Key_N), &AppDelegate::newDoc},
        {"Open…", QKeySequence(Qt::CTRL | Qt::Key_O), &AppDelegate::openDoc},
        {"Save", QKeySequence(Qt::CTRL | Qt::Key_S), &AppDelegate::saveDoc},
        {"Save As…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &AppDelegate::saveDocAs},
    };
    for (const auto& item : fileItems) {
        auto* a = file->addAction(item.title);
        a->setShortcut(item.key);
        // The member pointer is copied into the closure because fileItems is gone once this
        // function returns.
        QObject::connect(a, &QAction::triggered, w, [this, alive = lifetime(), run = item.run] {
            if (!alive.expired()) (this->*run)();
        });
    }
    auto* control = w->menuBar()->addMenu("Control");
    auto* enable = control->addAction("Enable");
    enable->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    QObject::connect(enable, &QAction::triggered, w, [this, alive = lifetime()] {
        if (!alive.expired()) enableCmd();
    });
    auto* disable = control->addAction("Disable");
    disable->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    QObject::connect(disable, &QAction::triggered, w, [this, alive = lifetime()] {
        if (!alive.expired()) disableCmd();
    });

    // Must come before tabChanged(), which finds the tabs through window and brings forward the
    // one selectedTab names.
    window = w;
    tabChanged();
    if (showWindowOnSetup) {
        w->show();
        if (activateOnSetup) {
            w->raise();
            w->activateWindow();
        }
    }
    // Both flags hold for one build only. rebuildUI() may turn them off just before calling here,
    // and the next build shows and activates again unless told otherwise.
    showWindowOnSetup = true;
    activateOnSetup = true;
}

// Replaces the window with a fresh one while keeping its place, size, visibility and selected tab,
// then refills the views from the document.
void AppDelegate::rebuildUI() {
    QMainWindow* old = window;
    QRect frame;
    if (old) {
        frame = old->geometry();
        showWindowOnSetup = old->isVisible();
        activateOnSetup = false;  // a rebuild never takes the focus from another program
        old->hide();
        // Later, in case the rebuild was asked from inside one of its handlers.
        old->deleteLater();
    }
    int tab = selectedTab;
    setupWindow();
    // geometry() and setGeometry() both leave out the window frame, so repeated rebuilds do not
    // make the window creep or grow.
    if (old) window->setGeometry(frame);
    selectedTab = tab;
    tabChanged();
    reloadCues();
    refreshSettingsUI();
    refreshHeader();
}

// Brings the window into line with selectedTab, whether a click or other code set it; callers set
// selectedTab first. With no window the tab switch is skipped but the rest still runs.
void AppDelegate::tabChanged() {
    if (auto* tabs = tabsOf(window)) {
        // Only the tab widget's own signals are held back, until the end of this block. Its inner
        // tab bar still signals, so the page does change.
        QSignalBlocker quiet(tabs);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabBar()->tabData(i).toInt() == selectedTab) tabs->setCurrentIndex(i);
    }
    if (selectedTab == 3) refreshRecall();
    updateCameraDiscovery();
}

void AppDelegate::showWindow() {
    if (!window) return;
    window->show();
    window->raise();
    window->activateWindow();
}
