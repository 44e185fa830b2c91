// A rebuild away from the Settings tab puts the window back at once with
// the tab on screen whole, and makes the Settings tab in the turns of the
// event loop after, a step a turn: messages arriving meanwhile are handled
// between the steps. The window ends as a whole build makes it, and the
// Settings tab asked for before its steps are done is made at once.
#include "shell/WindowTestSupport.h"

#include <QTableView>

using shelltest::Window;

namespace {

constexpr int kStepsCues = 40;

struct WindowRebuildSteps : Window {
    WindowRebuildSteps() {
        for (int i = 0; i < kStepsCues; ++i) {
            CueEntry e;
            e.name = "cue " + std::to_string(i);
            e.trigger = trigger::OscAddress{"/cue/" + std::to_string(i) + "/go"};
            app->doc.entries.push_back(std::move(e));
        }
    }

    // Turns of the event loop until the Settings tab is made; how many.
    int turnsUntilSettingsMade() {
        int turns = 0;
        EXPECT_TRUE(testsupport::waitUntil(
            [&] {
                if (!app->settingsLater) return true;
                ++turns;
                return false;
            },
            std::chrono::seconds(20)));
        return turns;
    }
};

}  // namespace

TEST_F(WindowRebuildSteps, TheTabOnScreenComesBackWholeAndSettingsFollowsTurnByTurn) {
    struct Look {
        Plate::Mode mode;
        double scale;
    };
    for (const Look& l : {Look{Plate::Mode::night, 1.0}, Look{Plate::Mode::day, 1.25}, Look{Plate::Mode::night, 2.0}}) {
        SCOPED_TRACE(l.scale);
        look(l.mode == Plate::Mode::day ? Plate::Mode::night : Plate::Mode::day, l.scale);
        app->setupWindow();
        app->reloadCues();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
        app->selectedTab = 1;
        app->tabChanged();
        QPointer<QMainWindow> old = app->window.data();

        // The plate switched from its button, as the operator does.
        button(l.mode == Plate::Mode::day ? "Night" : "Day")->click();
        ASSERT_EQ(Plate::mode(), l.mode);
        ASSERT_NE(app->window.data(), old.data());
        EXPECT_TRUE(app->window->isVisible());
        EXPECT_FALSE(old->isVisible());
        // The Cues tab on screen is whole; the Settings tab is still to come.
        ASSERT_TRUE(app->cuesTable);
        EXPECT_FALSE(app->cuesView->isHidden());
        EXPECT_EQ(app->cuesTable->model()->rowCount(), kStepsCues);
        EXPECT_TRUE(app->settingsLater);
        EXPECT_FALSE(app->settingsView);

        EXPECT_GE(turnsUntilSettingsMade(), 2) << "the Settings tab was made in one turn";
        ASSERT_TRUE(app->settingsView);
        EXPECT_EQ(app->settingsView->window(), app->window.data());
        EXPECT_TRUE(app->settingsView->isHidden());
        EXPECT_TRUE(app->settingsUIReady);
        // The window replaced goes once the tab is made.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !old; }, std::chrono::seconds(20)));

        // As large at least as a whole build of the same window asks.
        const QSize least = app->window->minimumSize();
        QMainWindow* stepped = app->window;
        app->setupWindow();
        delete stepped;
        EXPECT_EQ(least, app->window->minimumSize());
    }
}

TEST_F(WindowRebuildSteps, SettingsAskedForBeforeItsStepsAreDoneIsMadeAtOnce) {
    look(Plate::Mode::night, 1.25);
    app->setupWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    button("A+")->click();
    ASSERT_TRUE(app->settingsLater);

    app->showSettings("listen");
    EXPECT_FALSE(app->settingsLater);
    ASSERT_TRUE(app->settingsView);
    EXPECT_TRUE(app->settingsView->isVisible());
    EXPECT_TRUE(app->monitorView->isHidden());
    ASSERT_EQ(app->settingsSubTabNames.size(), app->settingsGroupViews.size());
    for (std::size_t i = 0; i < app->settingsSubTabNames.size(); ++i)
        EXPECT_EQ(app->settingsGroupViews[i]->isVisible(), app->settingsSubTabNames[i] == "listen")
            << app->settingsSubTabNames[i];
    EXPECT_TRUE(app->settingsUIReady);
    // No step left on its way makes the tab a second time.
    QPointer<QWidget> made = app->settingsView.data();
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(app->settingsView.data(), made.data());
}

// A second rebuild while the first one's Settings tab is half made gives
// that up (what it made goes with it: the sanitizer's leak check sees to
// that) and makes its own, once.
TEST_F(WindowRebuildSteps, ARebuildWhileSettingsIsBeingMadeMakesItAfresh) {
    look(Plate::Mode::night, 1.25);
    app->setupWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    QPointer<QMainWindow> first = app->window.data();
    button("Night")->click();
    QPointer<QMainWindow> second = app->window.data();
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->settingsViewBegun(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(app->settingsLater);

    button("Day")->click();
    ASSERT_EQ(Plate::mode(), Plate::Mode::night);
    EXPECT_TRUE(app->settingsLater);
    EXPECT_FALSE(app->settingsViewBegun());
    EXPECT_TRUE(testsupport::waitUntil([&] { return !app->settingsLater; }, std::chrono::seconds(20)));
    ASSERT_TRUE(app->settingsView);
    EXPECT_EQ(app->settingsView->window(), app->window.data());
    EXPECT_EQ(app->window->findChildren<QWidget*>("settingsView").size(), 1);
    // Both windows before it go.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !first && !second; }, std::chrono::seconds(20)));
}
