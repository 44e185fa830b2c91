// The Universe window and the GPIO window at the largest text scale on the
// 1920 × 1080 test screen: each opens inside the screen's available area,
// its pickers on show and answering the keys, the grid or the tables
// scrolling inside where the screen is too small for them. Grabs under the
// build folder.
#include "shell/WindowTestSupport.h"

#include <QComboBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

struct LiveOnScreen : shelltest::Window {
    LiveOnScreen() { look(Plate::Mode::night, 2.0); }

    static std::string text(const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "×" +
               std::to_string(r.height());
    }
    static void expectInside(const QWidget* w, const std::string& what) {
        ASSERT_TRUE(w->isVisible()) << what;
        const QRect available = w->screen()->availableGeometry();
        EXPECT_TRUE(available.contains(w->frameGeometry()))
            << what << " frame " << text(w->frameGeometry()) << " on " << text(available);
    }
    static void expectReachable(const QWidget* control, const std::string& what) {
        ASSERT_TRUE(control && control->isVisible()) << what;
        const QRect global(control->mapToGlobal(QPoint(0, 0)), control->size());
        EXPECT_TRUE(control->window()->geometry().contains(global)) << what << " at " << text(global);
        EXPECT_EQ(control->visibleRegion().boundingRect(), control->rect()) << what << " is cut";
    }
    // Everything of the contents can be scrolled to: the scroll area shows
    // all of it, or has the bars to reach the rest.
    static void expectReachableByScrolling(const QScrollArea* scroll, const std::string& what) {
        ASSERT_TRUE(scroll) << what;
        const QSize whole = scroll->widget()->size(), seen = scroll->viewport()->size();
        if (whole.width() > seen.width()) EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible()) << what;
        if (whole.height() > seen.height()) EXPECT_TRUE(scroll->verticalScrollBar()->isVisible()) << what;
    }
};

TEST_F(LiveOnScreen, TheUniverseWindowsOpenInsideTheScreen) {
    for (int i = 0; i < 3; ++i) app->showUniverseWindow();
    for (const auto& c : app->universeWindows) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c->window.get()));
        expectInside(c->window.get(), "Universe window");
        expectReachable(c->picker, "the universe picker");
        expectReachable(c->unitsPicker, "the units picker");
        expectReachable(c->sourceLabel, "the status line");
        expectReachableByScrolling(c->window->findChild<QScrollArea*>("universeScroll"), "the grid");
    }
    saveGrab(app->universeWindows.front()->window.get(), "onscreen-universe-2.0.png");
    // The units picker answers: hex from the keys.
    auto& first = *app->universeWindows.front();
    first.unitsPicker->setFocus();
    QTest::keyClick(first.unitsPicker, Qt::Key_Up);
    EXPECT_EQ(first.unitsPicker->currentIndex(), 2);
}

TEST_F(LiveOnScreen, TheGPIOWindowOpensInsideTheScreen) {
    GPIOBoxDef box;
    box.name = "Stage";
    box.host = "127.0.0.1:1502";
    box.inputs = 8;
    box.relays = 8;
    GPIOBoxDef pit = box;
    pit.name = "Pit";
    app->doc.settings.gpioBoxes = std::vector<GPIOBoxDef>{box, pit};
    app->showGPIOView();
    ASSERT_TRUE(app->gpioWindow);
    QWidget* w = app->gpioWindow->window.get();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    expectInside(w, "GPIO window");
    expectReachable(app->gpioWindow->boxPicker, "the box picker");
    expectReachableByScrolling(w->findChild<QScrollArea*>("gpioTables"), "the tables");
    saveGrab(w, "onscreen-gpio-2.0.png");
}

}  // namespace
