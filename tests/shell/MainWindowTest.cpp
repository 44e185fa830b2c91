#include "shell/ShellTestSupport.h"

#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

TEST(ApplicationObject, ShellFieldsStartEmpty) {
    testsupport::TempHome home;
    MachineConfig::loadFailed = false;
    platform::UserDefaults defaults(platform::UserDefaults::standardPath());
    AppDelegate app(defaults);
    EXPECT_EQ(app.machine, MachineConfig{});
    EXPECT_FALSE(MachineConfig::loadFailed);
    EXPECT_FALSE(app.docURL);
    EXPECT_FALSE(app.window);  // windows are built by start-up only
    EXPECT_FALSE(app.midiOut);
    EXPECT_FALSE(app.documentRetryURL);
    EXPECT_FALSE(app.launchLoadError);
    EXPECT_FALSE(app.launched);
    EXPECT_EQ(app.instanceLockFD, -1);
    EXPECT_EQ(app.instanceLockPort, 55057);
    EXPECT_EQ(app.tickIntervals.supervision, std::chrono::seconds(10));
    EXPECT_EQ(app.tickIntervals.display, std::chrono::seconds(1));
    EXPECT_FALSE(app.applicationShouldTerminateAfterLastWindowClosed());
}

namespace {
struct PlainWindow : shelltest::Home {};
}  // namespace

TEST_F(PlainWindow, FourTabsAndTheMonitorRows) {
    auto app = makeApp();
    CueEntry cue;
    ParlaneDocument d;
    d.entries = {cue};
    lastDocument(d);
    app->applicationDidFinishLaunching();

    auto* tabs = app->window->findChild<QTabWidget*>("tabs");
    ASSERT_TRUE(tabs);
    std::vector<std::string> titles;
    for (int i = 0; i < tabs->count(); ++i) titles.push_back(tabs->tabText(i).toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"Settings", "Cues", "Recall", "Monitor"}));
    EXPECT_EQ(tabs->tabToolTip(3).toStdString(), "everything received and sent, live");
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()).toStdString(), "Monitor");

    // The operator picks a tab: the application follows.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(app->selectedTab, 1);
    // The program picks one: the window follows.
    app->selectedTab = 3;
    app->tabChanged();
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()).toStdString(), "Recall");

    // The Monitor tab shows the rows in its table, one cell per field.
    auto* table = app->window->findChild<QTableView*>("monitorTable");
    ASSERT_TRUE(table);
    EXPECT_EQ(tabs->widget(3), app->monitorView);
    app->addRow("desk", "OSC", "/cue/1/go\n");
    // Rows of the DMX side, configured at start-up, may come after it.
    int shown = -1;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const auto* m = table->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 3).data().toString() == "/cue/1/go\n") shown = r;
        return shown >= 0;
    }));
    const auto* m = table->model();
    EXPECT_EQ(m->index(shown, 1).data().toString().toStdString(), "desk");
    EXPECT_EQ(m->index(shown, 2).data().toString().toStdString(), "OSC");
}
