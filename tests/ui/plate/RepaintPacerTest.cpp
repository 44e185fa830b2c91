// A window's repaints held to the display's pace.
#include "ui/plate/RepaintPacer.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

// A part of a window that shows a number and counts its paints.
struct NumberView : QWidget {
    int value = 0;
    int paintedValue = -1;
    int paints = 0;
    void show(int v) {
        value = v;
        update();
    }
    void paintEvent(QPaintEvent*) override {
        ++paints;
        paintedValue = value;
    }
};

}  // namespace

TEST(RepaintPacer, AskingFasterThanAFramePaintsOncePerFrameAndTheLastAskShows) {
    QWidget window;
    window.resize(200, 100);
    auto* first = new NumberView;
    auto* second = new NumberView;
    first->setParent(&window);
    second->setParent(&window);
    first->setGeometry(0, 0, 100, 100);
    second->setGeometry(100, 0, 100, 100);
    RepaintPacer::pace(&window);
    RepaintPacer::pace(&window);  // once per window, however often asked
    EXPECT_EQ(window.findChildren<RepaintPacer*>().size(), 1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(testsupport::waitUntil([&] { return first->paints > 0 && second->paints > 0; }));

    // Two parts changing out of step, far faster than the display: each ask
    // alone would be a pass of its own.
    const int paintsBefore = first->paints + second->paints;
    const auto began = platform::monoNow();
    constexpr int asks = 300;
    for (int i = 1; i <= asks; ++i) {
        (i % 2 ? first : second)->show(i);
        QCoreApplication::processEvents();
    }
    const auto frames = (platform::monoNow() - began) / DisplayPace::frame;
    // Both parts paint in the same pass at most once a frame, plus the pass
    // right after the quiet frame before the burst.
    const int passes = first->paints + second->paints - paintsBefore;
    EXPECT_LE(passes, 2 * (frames + 1));
    EXPECT_LT(passes, asks / 2);

    // Nothing asked is lost: the last of each part shows within a frame.
    EXPECT_TRUE(testsupport::waitUntil([&] { return first->paintedValue == asks - 1 && second->paintedValue == asks; }))
        << first->paintedValue << " " << second->paintedValue;
}

TEST(RepaintPacer, AnAskAfterAQuietFramePaintsAtOnce) {
    QWidget window;
    window.resize(100, 100);
    auto* view = new NumberView;
    view->setParent(&window);
    view->setGeometry(0, 0, 100, 100);
    RepaintPacer::pace(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->paints > 0; }));
    // Let a quiet frame pass, as an operator's edit after a still moment.
    const auto quietFrom = platform::monoNow();
    ASSERT_TRUE(testsupport::waitUntil([&] { return platform::monoNow() - quietFrom > 2 * DisplayPace::frame; }));
    view->show(7);
    // One turn of the event loop paints it: no frame's wait.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view->paintedValue, 7);
}
