// The main window until its own tabs and chrome are built: the four tabs,
// the Monitor's rows as a read-only list, and the main menu.
#include "shell/AppDelegate.h"

#include "ui/mainwindow/MonitorListStep.h"

#include <QApplication>
#include <QFontDatabase>
#include <QListWidget>
#include <QMainWindow>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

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

constexpr auto kMonitorRefresh = std::chrono::milliseconds(250);

QTabWidget* tabsOf(QMainWindow* w) { return w ? w->findChild<QTabWidget*>("tabs") : nullptr; }

// The rows the list shows, oldest first, and which way up.
struct ShownRows {
    std::vector<Uuid> uids;
    bool newestOnTop = false;
};

} // namespace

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
    auto* monitor = new QListWidget;
    monitor->setObjectName("monitorRows");
    monitor->setSelectionMode(QAbstractItemView::NoSelection);
    monitor->setUniformItemSizes(true);
    monitor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    for (const auto& t : kTabs) {
        QWidget* page = t.tag == 0 ? static_cast<QWidget*>(monitor) : new QWidget;
        int i = tabs->addTab(page, t.title);
        tabs->tabBar()->setTabData(i, t.tag);
        tabs->setTabToolTip(i, t.tip);
    }
    w->setCentralWidget(tabs);
    // Fired by the operator's clicks and keys; tabChanged() blocks it while
    // it switches the tab itself.
    QObject::connect(tabs, &QTabWidget::currentChanged, w, [this, alive = lifetime(), tabs](int index) {
        if (alive.expired() || index < 0) return;
        selectedTab = tabs->tabBar()->tabData(index).toInt();
        tabChanged();
    });

    // The Monitor follows the rows it is given to display. New rows are
    // added and trimmed ones taken away; the rows already shown are never
    // made again, so a long list costs nothing while nothing changes.
    auto* refresh = new QTimer(w);
    auto shown = std::make_shared<ShownRows>();
    QObject::connect(refresh, &QTimer::timeout, monitor, [this, alive = lifetime(), monitor, shown] {
        if (alive.expired()) return;
        // Oldest first, whichever way up the list is drawn.
        std::vector<const MonRow*> rows;
        rows.reserve(displayedRows.size());
        for (const auto& r : displayedRows) rows.push_back(&r);
        if (newestOnTop) std::reverse(rows.begin(), rows.end());
        std::vector<Uuid> uids;
        uids.reserve(rows.size());
        for (const auto* r : rows) uids.push_back(r->uid);
        if (uids == shown->uids && newestOnTop == shown->newestOnTop) return;

        auto step = MonitorListStep::between(shown->uids, uids);
        if (newestOnTop != shown->newestOnTop) step = MonitorListStep{.refill = true};
        if (step.refill) {
            monitor->clear();
            step.addFrom = 0;
        }
        for (std::size_t i = 0; i < step.dropOldest; ++i)
            delete monitor->takeItem(newestOnTop ? monitor->count() - 1 : 0);
        for (std::size_t i = step.addFrom; i < rows.size(); ++i) {
            const auto line = QString::fromStdString(rows[i]->time + "  " + MonitorText::logLine(*rows[i]));
            if (newestOnTop) monitor->insertItem(0, line);
            else monitor->addItem(line);
        }
        shown->uids = std::move(uids);
        shown->newestOnTop = newestOnTop;
        if (!newestOnTop) monitor->scrollToBottom();
    });
    refresh->start(kMonitorRefresh);

    window = w;
    tabChanged();
    installMenus(w);
    if (showWindowOnSetup) {
        w->show();
        if (activateOnSetup) {
            w->raise();
            w->activateWindow();
        }
    }
    showWindowOnSetup = true;
    activateOnSetup = true;
}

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
    if (old) window->setGeometry(frame);
    selectedTab = tab;
    tabChanged();
    reloadCues();
    refreshSettingsUI();
    refreshHeader();
}

void AppDelegate::tabChanged() {
    if (auto* tabs = tabsOf(window)) {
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
