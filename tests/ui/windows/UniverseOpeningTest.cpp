// Where the application object opens its Universe windows: each 28 points
// right of and below the last one still open, so a closed window's place is
// taken again by the next.
#include "shell/ShellTestSupport.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using UniverseOpening = shelltest::Home;

TEST_F(UniverseOpening, WindowsStepDownAndRightOfTheOpenOnes) {
    auto app = makeApp();
    std::vector<QPoint> at;
    for (int i = 0; i < 3; ++i) {
        app->showUniverseWindow();
        at.push_back(app->universeWindows.back()->window->pos());
    }
    EXPECT_EQ(at, (std::vector<QPoint>{{120, 120}, {148, 148}, {176, 176}}));
    for (const auto& c : app->universeWindows) EXPECT_TRUE(c->window->isVisible());

    // The second closes: dropped from the list; the next takes the third's place.
    std::weak_ptr<UniverseWindowController> second = app->universeWindows[1];
    EXPECT_TRUE(app->universeWindows[1]->window->close());
    EXPECT_EQ(app->universeWindows.size(), 2u);
    EXPECT_TRUE(testsupport::waitUntil([&] { return second.expired(); })) << "the closed window is let go";
    auto next = app->newUniverseWindow();
    EXPECT_EQ(next->window->pos(), QPoint(176, 176));
    EXPECT_EQ(app->universeWindows.size(), 3u);
    EXPECT_FALSE(next->window->isVisible()) << "made, not shown";
    // Without frames the window says so.
    next->renderOnce();
    EXPECT_EQ(next->sourceLabel->text().toStdString(), "no frames yet");
}
