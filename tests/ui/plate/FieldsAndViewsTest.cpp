/*
 * Exercises the grid ground, the edit field, the labels and text views, the ruled table, the
 * nested scroll area and the click-through cover. Drawn results are grabbed as images and compared
 * with colours taken from Plate, whose mode and scale are shared state, so a test that depends on
 * them sets them before it makes its widget. The field tests drive focus inside an active window,
 * because focus events reach a widget only there. The scroll and cover tests send wheel and mouse
 * events and check who took them.
 */
#include "PlateTestSupport.h"

#include "ui/plate/GridView.h"
#include "ui/plate/NestedScrollView.h"
#include "ui/plate/PassThroughView.h"
#include "ui/plate/PlateClipView.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateHeaderView.h"
#include "ui/plate/PlateLabels.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace platetest;

TEST_F(Plated, GridLinesEveryStepFromTheCorner) {
    // The end is inclusive: a length of 48 still lists a line at 48, one past its last pixel 47,
    // which a widget of that size clips away.
    EXPECT_EQ(GridView::lines(100, 24), (std::vector<int>{0, 24, 48, 72, 96}));
    EXPECT_EQ(GridView::lines(50, 24), (std::vector<int>{0, 24, 48}));
    EXPECT_EQ(GridView::lines(48, 24), (std::vector<int>{0, 24, 48}));
    GridView view;
    view.resize(100, 50);
    const QImage image = grabOf(view);
    // The grid colour is translucent, so the expected line colour is its blend over the ground.
    const QColor line = over(Plate::grid(), Plate::ground());
    // Row 10 lies between the lines at 0 and 24, so only the vertical lines can colour it; column
    // 10 does the same for the horizontal ones below.
    for (int x = 0; x < 100; ++x) {
        const bool on = x % 24 == 0;
        EXPECT_TRUE(near(image.pixelColor(x, 10), on ? line : Plate::ground())) << "x " << x;
    }
    for (int y = 0; y < 50; ++y) {
        const bool on = y % 24 == 0;
        EXPECT_TRUE(near(image.pixelColor(10, y), on ? line : Plate::ground())) << "y " << y;
    }
    EXPECT_TRUE(near(image.pixelColor(24, 24), line));  // a crossing is not darker
    EXPECT_TRUE(near(image.pixelColor(96, 48), line));
}

// The ground as it was first drawn: one shape of every line across the
// whole widget, filled at every repaint. The tiled ground must match it
// pixel for pixel, over the whole widget and over any part repainted.
static QImage groundByWholeShape(QSize size, const QRegion& region, QColor under) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(under);
    QPainter p(&image);
    // The clip keeps the fill of the bounding rectangle inside the region: where the region has
    // gaps, the colour under it stays.
    p.setClipRegion(region);
    p.fillRect(region.boundingRect(), Plate::ground());
    const int step = static_cast<int>(Plate::gridStep());
    QPainterPath grid;
    // With the default odd-even rule a crossing, covered by two rectangles, would be left
    // unfilled. Winding fills it, and since all lines go down in one fillPath the translucent
    // colour is blended there once, not twice.
    grid.setFillRule(Qt::WindingFill);
    for (int x : GridView::lines(size.width(), step)) grid.addRect(x, 0, 1, size.height());
    for (int y : GridView::lines(size.height(), step)) grid.addRect(0, y, size.width(), 1);
    p.fillPath(grid, Plate::grid());
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

TEST_F(Plated, TiledGroundMatchesTheWholeShapePixelForPixel) {
    struct Case {
        Plate::Mode mode;
        double scale;  // 1.4 and above draws the large step
        QSize size;
        QRegion repainted;  // empty: the whole widget, grabbed
    };
    // The parts span x 13 to 62 and x 70 to 98, so the columns 63 to 69 between them lie inside
    // the bounding rectangle but must stay unpainted.
    const QRegion twoParts = QRegion(13, 7, 50, 30) + QRegion(70, 31, 29, 19);
    const std::vector<Case> cases = {
        {Plate::Mode::night, 1.0, {100, 50}, {}},
        {Plate::Mode::day, 1.0, {97, 73}, {}},
        {Plate::Mode::night, 1.5, {241, 130}, {}},
        {Plate::Mode::day, 1.5, {200, 96}, {}},
        {Plate::Mode::night, 1.0, {100, 50}, twoParts},
        {Plate::Mode::day, 1.5, {150, 120}, QRegion(47, 47, 55, 3) + QRegion(0, 95, 150, 25)},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The reference reads its ground, grid colour and step from Plate too, so this look must
        // stay in force until groundByWholeShape has run.
        look(c.mode, c.scale);
        GridView view;
        view.resize(c.size);
        QImage drawn;
        QRegion region = c.repainted;
        // A colour meant to stand out from the plate. It lies under the partial drawing and under
        // the reference alike, so a pixel painted outside the region, or missed inside it, counts
        // as a difference.
        const QColor marker(255, 0, 255);
        if (region.isEmpty()) {
            // An empty region would clip the reference down to nothing, so it is widened to the
            // whole widget here.
            region = QRegion(QRect(QPoint(0, 0), c.size));
            drawn = grabOf(view);
            saveGrab(view, "gridview-tiled-" + std::to_string(n) + ".png");
        } else {
            // The render below passes empty flags, so Qt adds neither the window background nor
            // children, and the marker is covered by the view's own painting alone.
            QImage image(c.size, QImage::Format_ARGB32_Premultiplied);
            image.fill(marker);
            // The part lands where it lies in the widget.
            view.render(&image, region.boundingRect().topLeft(), region, QWidget::RenderFlags());
            drawn = image.convertToFormat(QImage::Format_ARGB32);
        }
        const QImage expected = groundByWholeShape(c.size, region, marker);
        // Fatal, because the loop below reads both images by the expected size.
        ASSERT_EQ(drawn.size(), expected.size()) << "case " << n;
        // The count rises only for a pixel that differs, and the old count is compared with 0, so
        // the first difference in row order is kept while the counting goes on.
        int differing = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                if (drawn.pixel(x, y) != expected.pixel(x, y) && differing++ == 0) first = QPoint(x, y);
        EXPECT_EQ(differing, 0) << "case " << n << ": first at " << first.x() << "," << first.y();
        ++n;
    }
}

namespace {

// A window holding the field and a button, which gives the focus somewhere else to go. Adding both
// to the window's layout makes them its children, so the window deletes them and the tests must
// not.
struct Form : Plated {
    QWidget window;
    PlateField* field = new PlateField;
    QPushButton* other = new QPushButton("other");
    Form() {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(field);
        column->addWidget(other);
        PlateLabels::styleField(field);
        window.show();
        window.activateWindow();
        // Not fatal, since gtest's ASSERT macros cannot be used in a constructor. Without an
        // active window the setFocus calls in the tests would bring no focus events.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // How many pixels of the field show the placeholder's colour.
    int placeholderPixels() {
        const QImage image = grabOf(*field);
        // The same 65 % of the mute colour that PlateLabels::placeholderText is expected to use,
        // blended over the ground. Only pixels within 6 of it count, so the paler edges of the
        // strokes may be left out; callers ask for more than 3 rather than an exact number.
        const QColor ink = over(Plate::withAlpha(Plate::mute(), 0.65), Plate::ground());
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 1; x < image.width() - 1; ++x) n += near(image.pixelColor(x, y), ink, 6);
        return n;
    }
};

} // namespace

TEST_F(Form, ASuggestedValueGoesOnlyWhenItIsTheText) {
    // The focus starts on the button, because setFocus on a widget that already has it sends no
    // new focus event, and the clearing under test hangs on that event.
    other->setFocus();
    field->setText("10.0.0.5");
    field->suggestedValue = "10.0.0.5";
    field->setFocus();
    EXPECT_EQ(field->text(), "");
    other->setFocus();
    field->setText("10.0.0.50");
    field->setFocus();
    EXPECT_EQ(field->text(), "10.0.0.50");
}

TEST_F(Form, ThePlaceholderShowsOnlyWhileTheEmptyFieldIsNotEdited) {
    field->setPlaceholderText("name");
    other->setFocus();
    EXPECT_GT(placeholderPixels(), 3);
    // Gaining the focus moves the placeholder into the stash and blanks the field's own; losing it
    // to the button moves it back and empties the stash.
    field->setFocus();
    EXPECT_EQ(field->stashedPlaceholder(), "name");
    EXPECT_EQ(field->placeholderText(), "");
    EXPECT_EQ(placeholderPixels(), 0);
    // Focused again without leaving: the saved placeholder stays saved.
    QFocusEvent again(QEvent::FocusIn, Qt::OtherFocusReason);
    // By now the field's own placeholder is empty, so stashing it again without a check would
    // replace "name" with "" and lose it for good.
    QApplication::sendEvent(field, &again);
    EXPECT_EQ(field->stashedPlaceholder(), "name");
    other->setFocus();
    EXPECT_EQ(field->placeholderText(), "name");
    EXPECT_EQ(field->stashedPlaceholder(), std::nullopt);
    EXPECT_GT(placeholderPixels(), 3);
    // The placeholder is back in place and the field is unfocused, so it is the text alone that
    // hides it here.
    field->setText("x");
    EXPECT_EQ(placeholderPixels(), 0);

    const auto look = PlateLabels::placeholderText("name");
    EXPECT_TRUE(look.attributes.font.italic());
    EXPECT_EQ(look.attributes.color, Plate::withAlpha(Plate::mute(), 0.65));
}

// Losing the focus because another window became active differs from leaving the field: the stash
// has to survive the trip there and back, and only the move to the button puts the placeholder
// back.
TEST_F(Form, AnotherWindowInFrontKeepsTheFieldBeingEdited) {
    field->setPlaceholderText("host");
    other->setFocus();
    field->setFocus();
    QWidget front;
    front.show();
    front.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&front));
    EXPECT_EQ(field->stashedPlaceholder(), "host");
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(field->stashedPlaceholder(), "host");
    other->setFocus();
    EXPECT_EQ(field->placeholderText(), "host");
}

TEST_F(Plated, LabelsAndViews) {
    std::unique_ptr<QLabel> caption(PlateLabels::caption("document problem"));
    // The capitals come from the font, so text() still gives the words as they were passed in.
    EXPECT_EQ(caption->text(), "document problem");  // shown in capitals
    EXPECT_EQ(caption->font().capitalization(), QFont::AllUppercase);
    EXPECT_EQ(caption->textFormat(), Qt::PlainText);
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), Plate::inkFaint());
    // Qt keeps letter spacing in 64ths: 1.2 is 76.8 of them, so it reads back as 76/64 = 1.1875 or
    // 77/64 = 1.203, either within the tolerance.
    EXPECT_NEAR(caption->font().letterSpacing(), 1.2, 1 / 64.0);
    PlateLabels::recaption(caption.get(), "<b>two</b>");
    EXPECT_EQ(caption->text(), "<b>two</b>");
    EXPECT_EQ(caption->font().capitalization(), QFont::AllUppercase);

    std::unique_ptr<QLabel> body(PlateLabels::body("<i>a path</i>"));
    EXPECT_EQ(body->textFormat(), Qt::PlainText);
    EXPECT_EQ(body->palette().color(QPalette::WindowText), Plate::inkContext());
    EXPECT_EQ(body->font(), Plate::mono(11));
    std::unique_ptr<QLabel> faint(PlateLabels::body("x", 10, Plate::inkFaint()));
    EXPECT_EQ(faint->font(), Plate::mono(10));
    EXPECT_EQ(faint->palette().color(QPalette::WindowText), Plate::inkFaint());

    QPlainTextEdit text;
    text.setReadOnly(true);
    PlateLabels::styleTextView(&text);
    EXPECT_TRUE(text.isReadOnly());
    EXPECT_EQ(text.font(), Plate::mono(11.5));
    text.resize(100, 60);
    // Column 0 halfway down is the left side of the frame; the middle of the empty view shows its
    // ground.
    EXPECT_TRUE(near(grabOf(text).pixelColor(0, 30), Plate::frameLine()));
    EXPECT_TRUE(near(grabOf(text).pixelColor(50, 30), Plate::cell()));
}

// A view of styled text (the quick reference) in the same look: the plate's
// frame line and cell ground, links in the selection colour, and the text it
// holds keeping its own formats.
TEST_F(Plated, AViewOfStyledText) {
    QTextBrowser text;
    PlateLabels::styleTextView(&text);
    EXPECT_TRUE(text.isReadOnly());  // as it was
    // This setting governs what a user pastes or drops in, so text set from code can still carry
    // its formats.
    EXPECT_FALSE(text.acceptRichText());
    EXPECT_EQ(text.font(), Plate::mono(11.5));
    EXPECT_EQ(text.palette().color(QPalette::Text), Plate::ink());
    EXPECT_EQ(text.palette().color(QPalette::Link), Plate::selection());
    text.resize(100, 60);
    EXPECT_TRUE(near(grabOf(text).pixelColor(0, 30), Plate::frameLine()));
    EXPECT_TRUE(near(grabOf(text).pixelColor(50, 30), Plate::cell()));
}

TEST_F(Plated, ARuledTable) {
    // One scale on each side of the large layout, so both header heights, 24 and 48, are met.
    for (double scale : {1.25, 1.5}) {
        Plate::setScale(scale);
        QStandardItemModel model(2, 2);
        QTableView table;
        table.setModel(&model);
        // Read before ruleTable runs, so the check below compares with the table's own earlier
        // mode and not with a fixed one.
        const auto selection = table.selectionMode();
        PlateLabels::ruleTable(&table);
        auto* clip = qobject_cast<PlateClipView*>(table.viewport());
        // The cast gives null if the viewport was not replaced, and clip is dereferenced next.
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->ruledTable, &table);
        EXPECT_FALSE(table.showGrid());
        EXPECT_EQ(table.frameShape(), QFrame::NoFrame);
        EXPECT_EQ(table.selectionMode(), selection);  // the regular highlight stays
        EXPECT_EQ(table.verticalHeader()->defaultSectionSize(), Plate::rowPitch());
        EXPECT_TRUE(table.verticalHeader()->isHidden());
        auto* header = qobject_cast<PlateHeaderView*>(table.horizontalHeader());
        ASSERT_TRUE(header);
        EXPECT_EQ(header->height(), Plate::large() ? 48 : 24);
        table.resize(300, 200);
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
        const QImage image = grabOf(table);
        EXPECT_TRUE(near(image.pixelColor(150, 190), Plate::cell())) << hex(image.pixelColor(150, 190));
    }
}

TEST_F(Plated, TheHeaderIsDrawnInThePlate) {
    for (auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        look(mode, 1.25);
        // Applied after look, here and at the end, so that the palette follows the mode just set.
        Plate::applyPalette();
        QStandardItemModel model(2, 2);
        model.setHorizontalHeaderLabels({"TIME", "SOURCE"});
        QTableView table;
        table.setModel(&model);
        PlateLabels::ruleTable(&table);
        table.resize(300, 120);
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
        auto* header = table.horizontalHeader();
        const QImage image = grabOf(*header);
        // Right of the first title, and past the last column: the cells'
        // colour, never the style's light gradient; a rule along its foot.
        const int mid = header->height() / 2;
        for (int x : {header->sectionSize(0) - 12, header->width() - 4})
            EXPECT_TRUE(near(image.pixelColor(x, mid), Plate::cell())) << Plate::rawValue(mode) << " " << x << " "
                                                                        << hex(image.pixelColor(x, mid));
        EXPECT_TRUE(near(image.pixelColor(10, header->height() - 1), Plate::frameLine()))
            << hex(image.pixelColor(10, header->height() - 1));
        saveGrab(*header, "header-" + Plate::rawValue(mode) + ".png");
    }
    look(Plate::Mode::night, 1.25);  // later tests meet the usual palette
    Plate::applyPalette();
}

TEST_F(Plated, TheHeadersOwnTipComesBackAfterItWasCleared) {
    PlateHeaderView header;
    header.setHouseTip("drag a column to reorder");
    EXPECT_EQ(header.toolTip(), "drag a column to reorder");
    header.removeAllToolTips();
    EXPECT_EQ(header.toolTip(), "");
    // Clearing takes effect at once, but the house tip returns only when the event loop runs, so
    // the empty tip can be seen in between.
    QCoreApplication::processEvents();
    EXPECT_EQ(header.toolTip(), "drag a column to reorder");

    // A tip set by plain setToolTip is not a house tip, so nothing brings it back.
    PlateHeaderView plain;
    plain.setToolTip("old");
    plain.removeAllToolTips();
    QCoreApplication::processEvents();
    EXPECT_EQ(plain.toolTip(), "");
}

// If the content fits, every event passes, even one with no movement. Otherwise only movement past
// an end passes: 120 (up) at the top or -120 (down) at the bottom. At either end a delta of 0
// stays here.
TEST(NestedScroll, WhenTheWheelGoesOn) {
    struct Case {
        double deltaY;
        bool atTop, atBottom, fits, passes;
    };
    const Case cases[] = {
        {120, false, false, true, true},  {-120, false, false, true, true}, {0, true, true, true, true},
        {120, true, false, false, true},  {-120, true, false, false, false}, {120, false, true, false, false},
        {-120, false, true, false, true}, {0, true, false, false, false},   {0, false, true, false, false},
        {120, false, false, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NestedScrollView::passesUp(c.deltaY, c.atTop, c.atBottom, c.fits), c.passes)
            << c.deltaY << " top " << c.atTop << " bottom " << c.atBottom << " fits " << c.fits;
}

TEST(NestedScroll, AtItsTopTheWheelGoesOnUpAndTheOtherWayScrollsHere) {
    NestedScrollView inner;
    inner.resize(200, 60);
    auto* content = new QWidget;
    // Far taller than the 60 of the view, so there is a range to scroll through.
    content->setFixedSize(180, 300);
    inner.setWidget(content);
    inner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&inner));

    // An event this view leaves alone is left unaccepted, and Qt hands it
    // to the scroll area around it.
    auto wheel = [&](int dy) {
        const QPointF at(10, 10);
        QWheelEvent e(at, inner.viewport()->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        // sendEvent returns once the event is handled, so its accepted state can be read straight
        // away. The view has no parent here, so nothing around it could accept the event instead.
        QApplication::sendEvent(inner.viewport(), &e);
        return e.isAccepted();
    };
    EXPECT_FALSE(wheel(120));  // up, at the top
    EXPECT_EQ(inner.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(wheel(-120));  // down: this view scrolls
    EXPECT_GT(inner.verticalScrollBar()->value(), 0);
    inner.verticalScrollBar()->setValue(inner.verticalScrollBar()->maximum());
    EXPECT_FALSE(wheel(-120));  // down, at the bottom
    EXPECT_TRUE(wheel(120));
    EXPECT_LT(inner.verticalScrollBar()->value(), inner.verticalScrollBar()->maximum());

    content->setFixedSize(180, 40);  // all of it fits: every event goes on
    // Delivers pending layout requests, so the scroll range matches the new height of 40 before
    // the wheel turns again.
    QCoreApplication::processEvents();
    EXPECT_FALSE(wheel(-120));
    EXPECT_FALSE(wheel(120));
}

TEST(PassThrough, ClicksReachTheControlsBeneath) {
    QWidget window;
    window.resize(100, 60);
    auto* button = new QPushButton("under", &window);
    button->setGeometry(10, 10, 80, 30);
    // Made after the button, so it is stacked above it and covers the whole window.
    auto* cover = new PassThroughView(&window);
    cover->setGeometry(window.rect());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    // Sent to the native window rather than to the button, so Qt itself has to find the widget
    // under the point. (40, 20) lies within both the cover and the button, which spans 10 to 89 by
    // 10 to 39.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(40, 20));
    EXPECT_EQ(clicks, 1);
}
