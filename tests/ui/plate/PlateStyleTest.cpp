// The plate's scroll bars: plain opaque fills the operator can find in the
// dark, still working as Fusion's do.
#include "PlateTestSupport.h"

#include "ui/plate/Contrast.h"
#include "ui/plate/PlateStyle.h"

#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QTest>

using namespace platetest;

namespace {

// A tall table, as the Monitor's: far more rows than it shows.
struct TallTable {
    // Declared before the table so that it is destroyed after it, as the view does not own its
    // model.
    QStandardItemModel model{400, 2};
    QTableView table;
    TallTable() {
        table.setModel(&model);
        // Keeps the bar present whatever the layout, so the tests can always grab it.
        table.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        table.resize(360, 420);
        table.show();
    }
    QScrollBar* bar() { return table.verticalScrollBar(); }
    // Asks the style where the handle is, using an option filled from the bar by hand because the
    // bar's own way of filling one is protected. The rectangle is in the bar's coordinates and
    // holds only for the present value, so it must be fetched again after each move.
    QRect handle() {
        QStyleOptionSlider option;
        option.initFrom(bar());
        option.orientation = bar()->orientation();
        option.minimum = bar()->minimum();
        option.maximum = bar()->maximum();
        option.sliderPosition = bar()->sliderPosition();
        option.sliderValue = bar()->value();
        option.singleStep = bar()->singleStep();
        option.pageStep = bar()->pageStep();
        option.upsideDown = bar()->invertedAppearance();
        return bar()->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar());
    }
};

}  // namespace

TEST(PlateStyle, ScrollBarInksAreOpaqueAndTheHandleReadsOnItsGroove) {
    // Opaque, so the painter fills each rectangle directly rather than
    // handing its spans to pool threads.
    for (auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        const auto inks = Plate::scrollBarInks(mode);
        SCOPED_TRACE(Plate::rawValue(mode));
        for (const QColor& c : {inks.groove, inks.edge, inks.handle, inks.handleActive}) EXPECT_EQ(c.alpha(), 255);
        EXPECT_GE(Contrast::ratio(inks.handle, inks.groove), 3.0);
        EXPECT_GE(Contrast::ratio(inks.handleActive, inks.groove), 3.0);
        // The sum of the differences over the three channels, so a held handle is clearly distinct
        // from one at rest.
        EXPECT_GE(apart(inks.handle, inks.handleActive), 60);
        EXPECT_NE(inks.edge, inks.groove);
    }
}

TEST_F(Plated, TallScrollBarGrabsShowTheHandleOnItsGroove) {
    for (auto mode : {Plate::Mode::night, Plate::Mode::day})
        for (double scale : {1.25, 2.0}) {
            look(mode, scale);
            // Setting the mode does not by itself promise new application colours, so they are
            // pushed out before the table is built.
            Plate::applyPalette();
            SCOPED_TRACE(Plate::rawValue(mode) + " " + std::to_string(scale));
            TallTable t;
            // The bar's range and handle depend on the table being laid out, so nothing is
            // measured before it is on screen.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.table));
            // A third of the way down keeps the handle off both ends and leaves groove below it
            // for the second probe.
            t.bar()->setValue(t.bar()->maximum() / 3);
            const QImage picture = grabOf(*t.bar());
            const auto inks = Plate::scrollBarInks(mode);
            const QRect handle = t.handle();
            ASSERT_TRUE(handle.isValid());
            // Exact equality works because the inks are opaque and so nothing behind them is
            // blended in.
            EXPECT_EQ(QColor(picture.pixel(handle.center())), inks.handle) << hex(picture.pixel(handle.center()));
            const QPoint below(handle.center().x(), handle.bottom() + 20);
            EXPECT_EQ(QColor(picture.pixel(below)), inks.groove) << hex(picture.pixel(below));
            // The scale goes into the name as 125 or 200, so the four grabs do not overwrite one
            // another.
            saveGrab(t.table, "scrollbar-" + Plate::rawValue(mode) + "-" + std::to_string(int(scale * 100)) + ".png");
        }
}

TEST_F(Plated, TheScrollBarPagesDragsAndLightsItsHandle) {
    look(Plate::Mode::night, 1.25);
    Plate::applyPalette();
    TallTable t;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.table));
    QScrollBar* bar = t.bar();
    ASSERT_EQ(bar->value(), 0);

    // A click in the groove below the handle pages down.
    const QRect handle = t.handle();
    // 30 pixels below the handle is groove. As the bar starts at 0, one page down leaves it at
    // exactly pageStep.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(handle.center().x(), handle.bottom() + 30));
    EXPECT_EQ(bar->value(), bar->pageStep());

    // The handle dragged down takes the rows with it, and lights while held.
    const QRect from = t.handle();
    // Fetched again, because paging has moved the handle and a press on the old spot could hit the
    // groove.
    QTest::mousePress(bar, Qt::LeftButton, {}, from.center());
    QTest::mouseMove(bar, from.center() + QPoint(0, 40));
    // The bar stood at pageStep, so anything above it comes from the drag.
    ASSERT_TRUE(testsupport::waitUntil([&] { return bar->value() > bar->pageStep(); }));
    const QRect held = t.handle();
    // Grabbed before the release, since the active ink applies only while the handle is held.
    EXPECT_EQ(QColor(grabOf(*bar).pixel(held.center())), Plate::scrollBarInks(Plate::Mode::night).handleActive);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, from.center() + QPoint(0, 40));
    // The row at the top of the view is no longer the first, so the table itself has scrolled and
    // not just the bar.
    EXPECT_GT(t.table.rowAt(0), 0);
}
