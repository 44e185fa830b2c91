/*
 * Checks menu rows drawn by their own widgets, and a menu filled at the moment it opens. Picking
 * is tested in real open menus, where the order of closing and calling back matters, while looks
 * are read from grabs of a row that need no menu. Distances are found by scanning a grab for
 * pixels of the title's ink or for pixels that differ from the ground.
 */
#include "PlateTestSupport.h"

#include "ui/plate/MenuBuilder.h"
#include "ui/plate/PlateMenuItemView.h"
#include "ui/plate/PlateMenuSeparator.h"

#include <QEnterEvent>
#include <QMenu>
#include <QTest>

using namespace platetest;

namespace {

// The first column, from the left, where the row's title colour shows.
int firstInkColumn(QWidget* row) {
    // Scans column by column, so the first hit is the leftmost. The wide tolerance of 40 lets
    // softened stroke edges count; a row without such ink gives -1.
    const QImage image = grabOf(*row);
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (near(image.pixelColor(x, y), Plate::ink(), 40)) return x;
    return -1;
}

void openAt(QMenu& menu) {
    // popup returns at once, unlike exec, so the wait is what makes the menu ready for clicks. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    menu.popup(QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
}

} // namespace

TEST_F(Plated, APickClosesTheMenusFirstAndCallsOnPickOnce) {
    QMenu top;
    QMenu* sub = top.addMenu("found");
    auto* item = new PlateMenuItemView("Videohub 12×12", QString("10.0.0.5"), Plate::ok(), 240, sub);
    sub->addAction(item);
    EXPECT_EQ(item->row()->size(), QSize(240, 26));
    int picks = 0;
    bool closedFirst = false;
    item->onPick = [&] {
        ++picks;
        // Both menus are looked at from inside the callback, since afterwards they would be closed
        // whichever came first.
        closedFirst = !sub->isVisible() && !top.isVisible();
    };
    openAt(top);
    sub->popup(QPoint(60, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sub));
    QTest::mouseClick(item->row(), Qt::LeftButton);
    // Lets queued work run, so a second call waiting in the queue would be counted too.
    QCoreApplication::processEvents();
    EXPECT_EQ(picks, 1);
    EXPECT_TRUE(closedFirst);

    // A release outside the row picks nothing.
    openAt(*sub);
    QTest::mousePress(item->row(), Qt::LeftButton);
    QTest::mouseRelease(item->row(), Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_EQ(picks, 1);
}

TEST_F(Plated, TheRowHighlightsUnderThePointerAndClearsOnLeaving) {
    PlateMenuItemView item("Camera A");
    EXPECT_EQ(item.row()->size(), QSize(208, 26));
    QWidget* row = item.row();
    // (200, 2) is near the top right corner, clear of the title, so it shows the row's background
    // alone.
    const QColor rest = grabOf(*row).pixelColor(200, 2);
    EXPECT_EQ(rest, Plate::ground());
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(row, &enter);
    EXPECT_TRUE(item.hovering());
    EXPECT_TRUE(near(grabOf(*row).pixelColor(200, 2), over(Plate::withAlpha(Plate::selection(), 0.22), Plate::ground())));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row, &leave);
    EXPECT_FALSE(item.hovering());
    EXPECT_EQ(grabOf(*row).pixelColor(200, 2), Plate::ground());
}

TEST_F(Plated, AMarkMovesTheTitleFifteenPointsAndADetailEndsTwelveFromTheEdge) {
    PlateMenuItemView plain("Camera A");
    PlateMenuItemView marked("Camera A", std::nullopt, Plate::warn());
    // Both rows have the same title, so its left margin and the shape of its first letter cancel
    // out, leaving the shift made by the mark.
    EXPECT_EQ(firstInkColumn(marked.row()) - firstInkColumn(plain.row()), 15);
    EXPECT_TRUE(near(grabOf(*marked.row()).pixelColor(15, 13), Plate::warn(), 8));

    PlateMenuItemView detailed("Camera A", QString("10.0.0.7"));
    const QImage image = grabOf(*detailed.row());
    auto faintIn = [&](int from, int to) {
        int n = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < image.height(); ++y) n += image.pixelColor(x, y) != Plate::ground();
        return n;
    };
    // The row is 208 wide, so a detail ending 12 from the edge stops at 196. Column 196 itself is
    // left out of both counts, as a softened edge may touch it.
    EXPECT_GT(faintIn(150, 196), 0);
    EXPECT_EQ(faintIn(197, 208), 0);
    const QImage bare = grabOf(*plain.row());
    int right = 0;
    for (int x = 150; x < 208; ++x)
        for (int y = 0; y < bare.height(); ++y) right += bare.pixelColor(x, y) != Plate::ground();
    EXPECT_EQ(right, 0);  // no detail: the title only
}

TEST_F(Plated, TheSeparatorRow) {
    PlateMenuSeparator separator;
    QWidget* row = separator.defaultWidget();
    EXPECT_EQ(row->size(), QSize(208, 9));
    const QImage image = grabOf(*row);
    const QColor line = over(Plate::withAlpha(Plate::frameLine(), 0.6), Plate::ground());
    // The line is inset by 10 on both sides of the 208 wide row, so it runs from 10 to 197, on the
    // middle one of 9 pixel rows.
    EXPECT_EQ(image.pixelColor(9, 4), Plate::ground());
    EXPECT_TRUE(near(image.pixelColor(10, 4), line));
    EXPECT_TRUE(near(image.pixelColor(197, 4), line));
    EXPECT_EQ(image.pixelColor(198, 4), Plate::ground());
    EXPECT_EQ(image.pixelColor(100, 3), Plate::ground());
}

TEST(MenuBuilder, FillsTheMenuAnewEachTimeItOpens) {
    QMenu menu;
    int opened = 0;
    // Held by pointer so that the test can end its life while the menu lives on. The callback
    // clears the menu itself; without that the actions would pile up.
    auto builder = std::make_unique<MenuBuilder>([&](QMenu* m) {
        m->clear();
        m->addAction(QString("seen %1").arg(++opened));
    });
    builder->attach(&menu);
    for (int n = 1; n <= 2; ++n) {
        openAt(menu);
        ASSERT_EQ(menu.actions().size(), 1);
        EXPECT_EQ(menu.actions()[0]->text(), QString("seen %1").arg(n));
        menu.close();
    }
    builder.reset();  // its maker let it go: the menu is no longer filled
    openAt(menu);
    // Still the action from the second opening: a builder at work would have made it "seen 3".
    EXPECT_EQ(menu.actions()[0]->text(), "seen 2");
    menu.close();
}
