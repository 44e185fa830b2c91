// The main window's frame as built: the header's title, tabs and gate, the
// bottom bar, the red border, tab switching, the plate and text-scale
// switches and what a rebuild keeps.
#include "shell/WindowTestSupport.h"

#include "shell/BuildInfo.h"
#include "ui/plate/PlateField.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QTableView>

using shelltest::Window;

// Builds the main window through AppDelegate and checks what it holds, after one test that makes
// the application object alone and reads its starting values. The window tests share a fixture
// whose app owns the state. They call setupWindow, then either click widgets or set fields on app
// and call tabChanged or rebuildUI, and read the result from the widgets that app points to.
// Fields set directly reach the widgets only through those calls. A rebuild replaces the window,
// so buttons are looked up again by their text after it.
TEST(ApplicationObject, ShellFieldsStartEmpty) {
    testsupport::TempHome home;
    // A static member outlives each test, so a value left by another test in the same process is
    // cleared before the object is made.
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

// Helpers that find widgets by object name or through app at the time of the call, so they still
// work after a rebuild. They need setupWindow to have run first.
struct MainWindow : Window {
    // The bottom bar's widgets in their row's order, by text ("" for the
    // spacer, "status" for the status line).
    std::vector<std::string> bottomBar() const {
        std::vector<std::string> out;
        auto* bar = app->window->findChild<QWidget*>("bottomBar");
        auto* row = qobject_cast<QBoxLayout*>(bar->layout());
        for (int i = 0; i < row->count(); ++i) {
            // Null for a spacer item; the cast below then gives null as well and the entry becomes
            // "". The status line is compared first because it is not a PlateButton and would also
            // end up as "".
            QWidget* w = row->itemAt(i)->widget();
            if (w == app->statusLabel) out.push_back("status");
            else if (auto* b = qobject_cast<PlateButton*>(w)) out.push_back(b->text().toStdString());
            else out.push_back("");
        }
        return out;
    }
    QWidget* content() const { return app->window->centralWidget(); }
    // Clicks the window where the widget's centre is, as the pointer would:
    // whatever lies on top there takes it.
    void clickThrough(QWidget* w) const {
        // The click is sent to the native window, so Qt does its own search for the widget under
        // the point. Clicking the widget directly would skip that search and pass even if
        // something covered it. The native window must exist by then.
        const QPoint at = w->mapTo(app->window, w->rect().center());
        QTest::mouseClick(app->window->windowHandle(), Qt::LeftButton, {}, at);
    }
};

} // namespace

TEST_F(MainWindow, HeaderTabsCaptionAndGate) {
    app->setupWindow();
    ASSERT_TRUE(app->window);
    EXPECT_EQ(tabTitles(), (std::vector<std::string>{"Settings", "Cues", "Recall", "Monitor"}));
    // Buttons stand in reading order, but a tag is the tab's number in selectedTab: the first
    // button, Settings, selects tab 2, and the last, Monitor, selects tab 0.
    const int tags[] = {2, 1, 3, 0};
    const char* tips[] = {
        "set up first: network, what to listen for, and the aliases cues aim at; then remote control and show settings",
        "the cue table — what fires and what it sends",
        "buttons you press to fire cues, and what they are doing now",
        "everything received and sent, live",
    };
    for (std::size_t i = 0; i < app->tabButtons.size(); ++i) {
        PlateButton* b = app->tabButtons[i];
        EXPECT_EQ(b->property("tag").toInt(), tags[i]);
        EXPECT_EQ(b->toolTip().toStdString(), tips[i]);
        EXPECT_EQ(b->titleSize(), 13);
        // A fresh window starts on tab 0, so only the Monitor button is prominent.
        EXPECT_EQ(b->kind(), tags[i] == 0 ? PlateButton::Kind::prominent : PlateButton::Kind::normal) << i;
        EXPECT_EQ(b->height(), Plate::ctrlH() + 10);
        // Rounded up to whole pixels: at scale 1.25 the limit is 187.5, so 188.
        EXPECT_EQ(b->maximumWidth(), static_cast<int>(std::ceil(150 * Plate::scale())));
        // Never under the kit's floor, nor under its title.
        EXPECT_GE(b->minimumWidth(), 110);
        EXPECT_GE(b->minimumWidth(), b->sizeHint().width());
    }

    auto* caption = app->window->findChild<QLabel*>("caption");
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text().toStdString(), "cue translator · v" + BuildInfo::shortVersion());
    const std::string tip = caption->toolTip().toStdString();
    EXPECT_EQ(tip, "Parlane " + BuildInfo::shortVersion() + " (build " + BuildInfo::buildNumber() + ")\n" +
                       QCoreApplication::applicationFilePath().toStdString());

    // The gate says the state in its colour, and the red border goes with
    // DISABLED.
    app->refreshHeader();
    // Nothing has enabled the show yet, so this is the starting state of the gate.
    EXPECT_EQ(app->enableButton->labelText(), "DISABLED");
    EXPECT_EQ(app->enableButton->stateTint(), Plate::alarm());
    EXPECT_FALSE(app->disabledBorder->isHidden());
    EXPECT_EQ(app->disabledBorder->borderColor(), Plate::alarm());
    EXPECT_EQ(app->disabledBorder->borderWidth(), 6);
    EXPECT_TRUE(app->enableButton->toolTip().startsWith("master switch (Ctrl+E / Shift+Ctrl+E) — DISABLED:"));
    // There is no second refreshHeader: the click itself has to update the label, the tint and the
    // border.
    app->enableButton->click();
    EXPECT_TRUE(app->enabled);
    EXPECT_EQ(app->enableButton->labelText(), "ENABLED");
    EXPECT_EQ(app->enableButton->stateTint(), Plate::ok());
    EXPECT_TRUE(app->disabledBorder->isHidden());
    EXPECT_EQ(app->enableButton->width(), static_cast<int>(std::lround(150 * Plate::scale())));
}

TEST_F(MainWindow, BottomBarAndWhatOnlyTheMonitorShows) {
    app->setupWindow();
    EXPECT_EQ(bottomBar(), (std::vector<std::string>{"status", "", "Universe…", "Clear log", "Newest ⤓", "Now ⤓",
                                                     "Pause", "Night", "A−", "A+", "View Log", "Log Folder"}));
    const std::pair<const char*, const char*> tips[] = {
        {"Log Folder", "open the log folder in the file manager"},
        {"View Log", "open today's persistent log file"},
        {"A−", "smaller drawing text"},
        {"A+", "larger drawing text"},
        {"Night", "switch plate: night (cyanotype) / day (drafting paper)"},
    };
    // The titles are also the lookup keys, so they must match the button text exactly; "A−" has a
    // true minus sign, not a hyphen.
    for (const auto& [title, tip] : tips) {
        ASSERT_TRUE(button(title)) << title;
        EXPECT_EQ(button(title)->toolTip().toStdString(), tip);
        EXPECT_EQ(button(title)->kind(), PlateButton::Kind::quiet);
    }
    EXPECT_EQ(button("Night")->width(), 64);
    std::vector<std::string> chrome;
    for (QWidget* w : app->logChrome) chrome.push_back(qobject_cast<PlateButton*>(w)->text().toStdString());
    // The list has its own order, which differs from the order in the bar. Night, A−, A+ and the
    // status line are absent from it, which is why they stay on other tabs.
    EXPECT_EQ(chrome, (std::vector<std::string>{"Pause", "Now ⤓", "Clear log", "Newest ⤓", "Universe…", "View Log",
                                                "Log Folder"}));

    const std::vector<QWidget*> always = {app->statusLabel, button("Night"), button("A−"), button("A+")};
    // Monitor comes last, so the final pass proves that controls hidden on the three other tabs
    // come back.
    for (int tab : {1, 2, 3, 0}) {
        app->selectedTab = tab;
        app->tabChanged();
        // isHidden reads the widget's own hidden flag, so the result does not depend on whether
        // the window itself is on screen.
        for (QWidget* w : app->logChrome) EXPECT_EQ(w->isHidden(), tab != 0) << tab;
        for (QWidget* w : always) EXPECT_FALSE(w->isHidden()) << tab;
        EXPECT_EQ(app->monitorView->isHidden(), tab != 0);
        EXPECT_EQ(app->cuesView->isHidden(), tab != 1);
        EXPECT_EQ(app->settingsView->isHidden(), tab != 2);
        EXPECT_EQ(app->recallView->isHidden(), tab != 3);
        for (const auto& b : app->tabButtons)
            EXPECT_EQ(b->kind(),
                      b->property("tag").toInt() == tab ? PlateButton::Kind::prominent : PlateButton::Kind::normal);
    }
}

TEST_F(MainWindow, ClicksReachTheControlsUnderTheRedBorder) {
    app->setupWindow();
    app->refreshHeader();
    // Clicks through the native window need it shown and laid out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    // With the border hidden, the clicks below would prove nothing about it.
    ASSERT_FALSE(app->disabledBorder->isHidden());
    // The border lies over the whole window, above every row.
    EXPECT_EQ(app->disabledBorder->geometry(), content()->rect());

    clickThrough(button("Cues"));
    EXPECT_EQ(app->selectedTab, 1);
    EXPECT_EQ(button("Cues")->kind(), PlateButton::Kind::prominent);
    clickThrough(button("Monitor"));
    EXPECT_EQ(app->selectedTab, 0);
    clickThrough(app->enableButton);
    EXPECT_TRUE(app->enabled);
    EXPECT_TRUE(app->disabledBorder->isHidden());
    // The first click on the gate went through the visible border; this one is made with the
    // border gone.
    clickThrough(app->enableButton);
    EXPECT_FALSE(app->enabled);
}

TEST_F(MainWindow, PlateSwitchAndTextScaleRebuildTheWindow) {
    // The log is set up before the window so that the scale lines read at the end of the test are
    // there.
    app->setupLog();
    look(Plate::Mode::night, 1.25);
    app->setupWindow();

    // The button is named after the plate in use, so after this click it must be looked up as
    // "Day".
    button("Night")->click();
    EXPECT_EQ(Plate::mode(), Plate::Mode::day);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              Plate::qtPalette(Plate::Mode::day).color(QPalette::Window));
    ASSERT_TRUE(button("Day"));
    EXPECT_FALSE(button("Night"));
    button("Day")->click();
    EXPECT_EQ(Plate::mode(), Plate::Mode::night);
    ASSERT_TRUE(button("Night"));

    // A− from 1.3 goes to the step below the nearest one.
    Plate::setScale(1.3);
    // Kept only to compare addresses; it must not be followed after the click, which replaces the
    // window.
    QMainWindow* before = app->window;
    // The step nearest to 1.3 is 1.25, and the one below that is 1.0.
    button("A−")->click();
    EXPECT_EQ(Plate::scale(), 1.0);
    EXPECT_NE(app->window.data(), before);
    // A+ at the largest step does nothing at all.
    Plate::setScale(2.0);
    // setScale only changes the value; the rebuild brings the window to 2.0 and gives a new window
    // to compare with.
    app->rebuildUI();
    before = app->window;
    button("A+")->click();
    EXPECT_EQ(Plate::scale(), 2.0);
    EXPECT_EQ(app->window.data(), before);

    std::vector<std::string> scaleLines;
    for (const auto& line : logLines(*app))
        if (line.rfind("text scale -> ", 0) == 0) scaleLines.push_back(line);
    // One line for each rebuild, none for the first setupWindow: two plate switches at 1.25, A− to
    // 1.0, then the direct rebuild at 2.0. The A+ click adds no line, which confirms that it
    // rebuilt nothing.
    EXPECT_EQ(scaleLines, (std::vector<std::string>{"text scale -> 1.25", "text scale -> 1.25", "text scale -> 1.0",
                                                    "text scale -> 2.0"}));
}

TEST_F(MainWindow, ARebuildKeepsTheOperatorsState) {
    app->setupWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    // Lower than the window starts; as narrow as its rows allow.
    const QRect frame(60, 80, app->window->minimumWidth(), 620);
    app->window->setGeometry(frame);
    app->selectedTab = 1;
    app->tabChanged();
    // These fields are set on app without touching the widgets, so the new window can show them
    // only if the build reads them back.
    app->filterText = "desk";
    app->testMode = true;
    app->logPaused = true;

    app->rebuildUI();
    EXPECT_EQ(app->window->geometry(), frame);
    EXPECT_TRUE(app->window->isVisible());
    EXPECT_EQ(app->selectedTab, 1);
    EXPECT_FALSE(app->cuesView->isHidden());
    EXPECT_TRUE(app->monitorView->isHidden());
    EXPECT_EQ(button("Cues")->kind(), PlateButton::Kind::prominent);
    EXPECT_EQ(app->filterField->text(), "desk");
    EXPECT_TRUE(app->testModeButton->toggledOn());
    EXPECT_FALSE(app->testLogScroll->isHidden());
    EXPECT_EQ(app->holdButton->text(), "Paused");
    EXPECT_EQ(app->holdButton->stateTint(), Plate::warn());

    app->testMode = false;
    app->logPaused = false;
    // A rebuild must not bring up a window that was hidden, so visibility is carried over just
    // like the geometry.
    app->window->hide();
    app->rebuildUI();
    EXPECT_FALSE(app->window->isVisible());
    EXPECT_TRUE(app->testLogScroll->isHidden());
    EXPECT_EQ(app->holdButton->text(), "Pause");
    EXPECT_EQ(app->holdButton->stateTint(), std::nullopt);
    // The next build after a rebuild shows the window again.
    EXPECT_TRUE(app->showWindowOnSetup);
    EXPECT_TRUE(app->activateOnSetup);

    // Brought back from elsewhere: on screen and in front.
    EXPECT_TRUE(app->applicationShouldHandleReopen(false));
    EXPECT_TRUE(app->window->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(app->window));
}

TEST_F(MainWindow, AWindowOffItsScreenIsPutBackOnATabSwitch) {
    app->setupWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    const QRect visible = app->window->screen()->availableGeometry();
    // Beyond the bottom right corner by 500 pixels each way, so no part of the window is left in
    // the available area.
    app->window->move(visible.right() + 500, visible.bottom() + 500);
    app->selectedTab = 1;
    app->tabChanged();
    // frameGeometry includes the title bar and borders, so these must fit on the screen too.
    EXPECT_TRUE(visible.contains(app->window->frameGeometry())) << app->window->frameGeometry().x();
    const QPoint off = app->window->frameGeometry().center() - visible.center();
    // Centres are whole pixels, so halving an odd size can shift each axis by one; one in x plus
    // one in y gives the 2 allowed.
    EXPECT_LE(off.manhattanLength(), 2) << off.x() << "," << off.y();
}

TEST_F(MainWindow, TheMonitorTabShowsTheRowsInItsTable) {
    app->setupWindow();
    auto* table = app->window->findChild<QTableView*>("monitorTable");
    ASSERT_TRUE(table);
    // The trailing line break is part of the message and must come through to the table unchanged,
    // as the comparison below includes it.
    app->addRow("desk", "OSC", "/cue/1/go\n");
    // Rows of the DMX side, configured at start-up, may come after it.
    int shown = -1;
    // The row may not be in the model as soon as addRow returns, so the table is polled. The row
    // is found by its message in column 3, not by position, and shown stays -1 until a match.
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
