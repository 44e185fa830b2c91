/*
 * Drives the plate's cell and row views mostly outside a real table and checks them by their
 * pixels, their computed geometry and the callbacks they fire. Line drawing is read from a grabbed
 * image of a flat-coloured parent, so whatever differs from the ground was drawn by the cell under
 * test. Geometry helpers are called directly with sizes at the edge of what fits. The tests of
 * repainting and of window activation need windows that are really shown, and wait for the
 * platform before they measure.
 */
#include "PlateTestSupport.h"

#include "ui/plate/EmphasizedRowView.h"
#include "ui/plate/FlashRowView.h"
#include "ui/plate/FollowCellView.h"
#include "ui/plate/GridView.h"
#include "ui/plate/GroupHeaderCellView.h"
#include "ui/plate/LevelCellView.h"
#include "ui/plate/MonoCellView.h"
#include "ui/plate/OverrideCellView.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/RuleCellView.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QSlider>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <cmath>

using namespace platetest;

namespace {

// A row of plain ground, without the grid, to read the cells' lines from.
struct Ground : QWidget {
    // The window colour is filled in flat, so the ground under a cell is one known colour for
    // ruled() to blend with.
    Ground() {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Plate::ground());
        setPalette(p);
    }
};

// The columns of a row, at mid-height, drawn in the rule colour.
std::vector<int> ruled(QWidget& w, const QColor& rule) {
    // Reads a single line of pixels. A translucent rule mixes with the ground, so the colour
    // looked for is that mix, with a tolerance of 1 for rounding.
    const QImage image = grabOf(w);
    std::vector<int> xs;
    const int y = w.height() / 2;
    for (int x = 0; x < image.width(); ++x)
        if (near(image.pixelColor(x, y), over(rule, Plate::ground()), 1)) xs.push_back(x);
    return xs;
}

} // namespace

TEST_F(Plated, AGroupTitleTooWideForItsCellDrawsNoRule) {
    const QString title = "Lights";
    // Takes 14 off the rule's start and rounds up, so the rule begins at about text + 14. It ends
    // 5 before the cell's width: at text + 12 in a cell 17 wider, which is before its start, so
    // nothing is drawn; at text + 25 in one 30 wider.
    const int text = static_cast<int>(std::ceil(GroupHeaderCellView::ruleStart(title, true))) - 14;
    for (int extra : {17, 30}) {
        Ground row;
        auto* header = new GroupHeaderCellView(&row);
        header->setTitle(title);
        row.resize(text + extra, 22);
        header->resize(row.size());
        const auto xs = ruled(row, Plate::frameLine());
        if (extra <= 18) {
            EXPECT_TRUE(xs.empty()) << extra;
        } else {
            ASSERT_FALSE(xs.empty()) << extra;
            // One less than 14, because text was rounded up and the true start may lie a fraction
            // of a pixel earlier.
            EXPECT_GE(xs.front(), text + 13);
            EXPECT_EQ(xs.back(), row.width() - 5);  // up to 4 before the end
        }
    }
    EXPECT_EQ(GroupHeaderCellView::attrs(false).color, Plate::mute());
    EXPECT_EQ(GroupHeaderCellView::attrs(true).font.weight(), QFont::DemiBold);
}

TEST_F(Plated, ARuleStartsAfterTheHeaderTitleOfItsOwnRow) {
    // Two rows of cells side by side in one parent, as index widgets sit in
    // a table's viewport.
    GridView table;
    // Room for two rows of 24, each with a header 60 wide and a rule cell beside it. The table is
    // the parent of the cells and deletes them.
    table.resize(400, 48);
    const QString titles[] = {"Go", "A much longer group title"};
    RuleCellView* rules[2];
    for (int row = 0; row < 2; ++row) {
        auto* header = new GroupHeaderCellView(&table);
        header->setGeometry(0, row * 24, 60, 24);
        header->setTitle(titles[row]);
        header->setOn(row == 0);
        rules[row] = new RuleCellView(&table);
        rules[row]->setGeometry(60, row * 24, 340, 24);
        rules[row]->setStartX(100);  // not used beside a header
    }
    for (int row = 0; row < 2; ++row) {
        // ruleStart counts from the header's left edge and lineStart from the rule cell's, which
        // lies 60 further right; a title that ends sooner gives 0. The on flag must be the one the
        // header was given, as the title is measured with it.
        const double expected = std::max(0.0, GroupHeaderCellView::ruleStart(titles[row], row == 0) - 60);
        EXPECT_DOUBLE_EQ(rules[row]->lineStart(), expected) << row;
    }
    // Would fail if both rules took their start from the same header.
    EXPECT_GT(rules[1]->lineStart(), rules[0]->lineStart());

    // With no header beside it the cell falls back on its own start, and a negative one becomes 0.
    RuleCellView alone;
    alone.setStartX(30);
    EXPECT_EQ(alone.lineStart(), 30);
    alone.setStartX(-12);
    EXPECT_EQ(alone.lineStart(), 0);
    EXPECT_EQ(RuleCellView::lineStartFrom(std::nullopt, 50, -1), 0);
    // A header's start goes first: 40 - 60 is negative and becomes 0, and the 100 is ignored.
    EXPECT_EQ(RuleCellView::lineStartFrom(40.0, 60, 100), 0);
}

TEST_F(Plated, ARuleIsDrawnFromItsStartInItsOwnColour) {
    Ground row;
    row.resize(200, 22);
    auto* rule = new RuleCellView(&row);
    rule->resize(row.size());
    rule->setStartX(30);
    auto xs = ruled(row, Plate::frameLine());
    ASSERT_FALSE(xs.empty());
    EXPECT_EQ(xs.front(), 30);
    // The rule leaves the last four pixels free: 200 - 5 = 195.
    EXPECT_EQ(xs.back(), 195);
    rule->setOn(false);
    // Switched off, the rule changes colour but not extent: no pixel keeps the frame colour, and
    // as many as before show the muted one.
    EXPECT_TRUE(ruled(row, Plate::frameLine()).empty());
    EXPECT_EQ(ruled(row, Plate::withAlpha(Plate::mute(), 0.5)).size(), xs.size());
}

TEST_F(Plated, ALevelChipNeedsRoom) {
    // The chip is inset by 2 on each side. A height of 8 or a width of 8 would leave only 4, too
    // little; a width of 9 leaves 5, and a height of 22 leaves 18.
    EXPECT_EQ(LevelCellView::chipRect({100, 8}), std::nullopt);
    EXPECT_EQ(LevelCellView::chipRect({8, 22}), std::nullopt);
    EXPECT_EQ(LevelCellView::chipRect({9, 22}), QRectF(2, 2, 5, 18));
    // The same grid without a cell, as the picture to compare with. The level cell does get a
    // text, so an equal picture comes from the missing height and not from missing content.
    GridView under;
    under.resize(100, 8);
    GridView row;
    row.resize(100, 8);
    auto* level = new LevelCellView(&row);
    level->resize(row.size());
    level->setText("50% (128)");
    EXPECT_EQ(grabOf(row), grabOf(under));  // nothing drawn
}

TEST_F(Plated, MonoCellRedrawsOnlyOnChange) {
    // Counts paint events on their way to the cell. Returning false lets them through, so the cell
    // still paints as usual.
    struct Counter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    MonoCellView cell;
    EXPECT_EQ(cell.color(), Plate::ink());
    cell.resize(120, 22);
    cell.installEventFilter(&counter);
    cell.show();
    // An unexposed window gets no paint events, and the equal counts below would then prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cell));
    cell.setText("GO 1");
    QCoreApplication::processEvents();
    // Taken after the events are handled, so the paint for the first text is already counted.
    const int before = counter.paints;
    cell.setText("GO 1");
    cell.setIndent(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, before);
    cell.setText("GO 2");
    QCoreApplication::processEvents();
    // Greater, not one more: the platform may ask for further paints of its own.
    EXPECT_GT(counter.paints, before);
}

// A text that just fits its cell stands a space's width (less the glyphs'
// own sides) clear of the next column's text at every scale, so two
// columns never read as one word, indented or not.
TEST_F(Plated, AFittingCellTextStandsClearOfTheNextColumns) {
    for (const double scale : {1.0, 1.25, 1.5, 2.0})
        for (const double indent : {0.0, 12.0}) {
            look(Plate::Mode::night, scale);
            const QString name = QStringLiteral("House to half 0"), next = QStringLiteral("DMX desk ch1");
            // The smallest whole width that fits. The check below makes sure the name isn't
            // shortened there, or the gap would be measured on another text.
            const double width = std::ceil(MonoCellView::fittingWidth(name, indent));
            EXPECT_EQ(MonoCellView::shownText(name, width, indent), name) << scale;
            QImage image(int(width) + 300, 60, QImage::Format_ARGB32);
            image.fill(Qt::black);
            {
                // The painter lives in its own block so that it has finished before the image's
                // pixels are read.
                QPainter p(&image);
                MonoCellView::draw(p, QRectF(0, 0, width, 60), name, Qt::white, indent);
                MonoCellView::draw(p, QRectF(width, 0, 300, 60), next, Qt::white, 0);
            }
            // Whether a column holds any ink. White on black makes brightness the measure, and the
            // threshold of 60 leaves out the faint fringes of smoothed glyphs.
            const auto inked = [&](int x) {
                for (int y = 0; y < image.height(); ++y)
                    if (qGray(image.pixel(x, y)) > 60) return true;
                return false;
            };
            int lastOfName = -1, firstOfNext = -1;
            for (int x = 0; x < int(width); ++x)
                if (inked(x)) lastOfName = x;
            for (int x = int(width); x < image.width() && firstOfNext < 0; ++x)
                if (inked(x)) firstOfNext = x;
            // -1 means no ink was found; the gap worked out below would then mean nothing.
            ASSERT_GE(lastOfName, 0) << scale;
            ASSERT_GE(firstOfNext, 0) << scale;
            const double space = QFontMetricsF(Plate::rowFont()).horizontalAdvance(QChar(0x20));
            // Counts the empty columns between the two texts: last ink at 100 and first at 105
            // leave 4.
            EXPECT_GE(firstOfNext - lastOfName - 1, 0.75 * space)
                << "at " << scale << " indent " << indent << ": the texts are " << firstOfNext - lastOfName - 1
                << " apart, a space is " << space;
        }
}

TEST_F(Plated, OverrideCellReportsTheOperatorsMovesOnly) {
    OverrideCellView cell;
    std::vector<std::string> calls;
    // All three callbacks write into one list, so the test checks their order as well as their
    // content.
    cell.onLevel = [&](const Uuid& id, int level) { calls.push_back(id.text() + " level " + std::to_string(level)); };
    cell.onTake = [&](const Uuid& id) { calls.push_back(id.text() + " take"); };
    cell.onDragChanged = [&](const std::optional<Uuid>& id) { calls.push_back(id ? id->text() + " held" : "let go"); };
    EXPECT_EQ(cell.chip()->labelText(), "M");
    EXPECT_EQ(cell.slider()->maximum(), 255);

    // Before any link is shown, the slider calls nothing.
    cell.slider()->setSliderDown(true);
    cell.slider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    cell.slider()->setSliderDown(false);
    EXPECT_TRUE(calls.empty());

    const Uuid id = Uuid::random();
    const std::string n = id.text();
    cell.show(id, 40, true);
    EXPECT_EQ(cell.slider()->value(), 40);
    EXPECT_TRUE(cell.chip()->toggledOn());
    EXPECT_TRUE(cell.slider()->isEnabled());
    cell.slider()->setSliderDown(true);
    EXPECT_TRUE(cell.dragging());
    cell.slider()->setSliderPosition(77);  // dragged there
    // The third argument is still true, so the hand wins: the knob stays at 77 and the 200 is not
    // reported either.
    cell.show(id, 200, true);  // a refresh while the hand holds the knob
    EXPECT_EQ(cell.slider()->sliderPosition(), 77);
    cell.slider()->setSliderDown(false);
    EXPECT_FALSE(cell.dragging());
    // Taking hold reports the held link and its current level, the drag reports 77, and letting go
    // repeats the final level before the hold ends.
    EXPECT_EQ(calls, (std::vector<std::string>{n + " held", n + " level 40", n + " level 77", n + " level 77",
                                               "let go"}));

    // With the third argument false, the shown level wins over the hand: the slider jumps to 9 and
    // is disabled and faded, though it was still held down.
    calls.clear();
    cell.slider()->setSliderDown(true);
    cell.show(id, 9, false);  // given back to the desk: follows it even while held
    EXPECT_EQ(cell.slider()->value(), 9);
    EXPECT_FALSE(cell.slider()->isEnabled());
    EXPECT_EQ(static_cast<QGraphicsOpacityEffect*>(cell.slider()->graphicsEffect())->opacity(), 0.35);
    cell.slider()->setSliderDown(false);
    // Drops what the hold and release reported, so that only the click's call is left to compare.
    calls.clear();

    QTest::mouseClick(cell.chip(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, (std::vector<std::string>{n + " take"}));
    // The chip lights on the click itself, with no further show() to confirm it.
    EXPECT_TRUE(cell.chip()->toggledOn());
}

TEST_F(Plated, FollowCellCarriesItsColumnInTheChip) {
    FollowCellView cell("vh-follow");
    EXPECT_EQ(cell.chip()->objectName(), "vh-follow");
    EXPECT_EQ(cell.chip()->width(), 40);
    EXPECT_EQ(cell.chip()->labelText(), "");
    EXPECT_FALSE(cell.chip()->autoOnOff());
}

TEST(FlashRow, TheSweptPartOfTheWholeRow) {
    const QRectF row(0, 24, 300, 24);
    // No progress means the whole row. Otherwise progress is held to 0 to 1 and scales the width:
    // 1.4 gives all 300, 0.5 gives 150, and -0.2 gives 0.
    EXPECT_EQ(FlashRowView::flashRect(row, std::nullopt), row);
    EXPECT_EQ(FlashRowView::flashRect(row, 1.4), row);
    EXPECT_EQ(FlashRowView::flashRect(row, 0.5), QRectF(0, 24, 150, 24));
    EXPECT_EQ(FlashRowView::flashRect(row, -0.2).width(), 0);
}

TEST_F(Plated, AFlashIsPaintedAcrossTheRowNotEachCell) {
    FlashRowView row;
    int redraws = 0;
    row.onRedraw = [&] { ++redraws; };
    row.setFlashColor(Plate::alarm());
    row.setFlashProgress(0.25);
    row.setLeftRail(true);
    // One redraw for each of the three setters.
    EXPECT_EQ(redraws, 3);

    // Painted cell by cell, as a delegate would: two cells of 150.
    QImage image(300, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        row.paint(p, QRectF(0, 0, 300, 24), QRectF(0, 0, 150, 24));
        row.paint(p, QRectF(0, 0, 300, 24), QRectF(150, 0, 150, 24));
    }
    // A quarter of the 300 wide row is 75, so pixels 0 to 74 are painted and 75 is clear. The
    // sweep is measured on the row, the second argument, and not on the cell being painted, the
    // third.
    EXPECT_EQ(image.pixelColor(74, 12), Plate::alarm());
    EXPECT_EQ(image.pixelColor(75, 12).alpha(), 0);
    EXPECT_EQ(image.pixelColor(225, 12).alpha(), 0);  // not a quarter of the second cell
    EXPECT_EQ(image.pixelColor(7, 3), Plate::alarm());  // the flash lies over the rail

    row.setFlashColor(std::nullopt);
    // Cleared again, so that an alpha of 0 below means the pixel was not painted this time.
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        row.paint(p, QRectF(0, 0, 300, 24), QRectF(0, 0, 300, 24));
    }
    // Without a flash the rail shows: a single pixel wide, at x = 7.
    EXPECT_EQ(image.pixelColor(7, 3), Plate::frameLine());
    EXPECT_EQ(image.pixelColor(6, 3).alpha(), 0);
    EXPECT_EQ(image.pixelColor(8, 3).alpha(), 0);
}

TEST_F(Plated, EmphasizedRowsKeepTheActiveSelection) {
    EXPECT_TRUE(EmphasizedRowView::isEmphasized());
    // Declared before the table, so the model outlives the view that uses it. Its items have no
    // text, so the middle of a cell shows plain background.
    QStandardItemModel model(3, 2);
    QTableView table;
    table.setPalette(Plate::qtPalette(Plate::mode()));
    table.setModel(&model);
    table.resize(200, 120);
    table.selectRow(1);
    table.show();
    // A second window takes the activation, so the table paints with its inactive colours.
    // Activation arrives later, which is why the test waits for it before looking.
    QWidget front;
    front.show();
    front.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&front));
    ASSERT_FALSE(table.isActiveWindow());

    // visualRect counts from the viewport, while the grab covers the whole table with its headers,
    // hence the shift.
    const QRect cell = table.visualRect(model.index(1, 0)).translated(table.viewport()->pos());
    auto selected = [&] { return grabOf(table).pixelColor(cell.center()); };
    // Measured before apply(), to show that the full colour further down is its doing.
    EXPECT_FALSE(near(selected(), Plate::selection(), 3)) << hex(selected());  // dimmed by default
    EmphasizedRowView::apply(&table);
    EXPECT_EQ(table.palette().color(QPalette::Inactive, QPalette::Highlight), Plate::selection());
    EXPECT_TRUE(near(selected(), Plate::selection(), 3)) << hex(selected());
}
