// The GPIO strip's decisions as numbers and texts, both modes: where blocks
// and cells go, what fits, the switch's words, the tips under a point, what
// a click does, and that an unchanged list costs nothing. The contact glyph's
// size and strokes at two text scales.
#include "ui/mainwindow/ContactGlyph.h"
#include "ui/mainwindow/GPIOStripView.h"
#include "ui/mainwindow/GPIOView.h"
#include "ui/plate/PlateTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using Tone = GPIOStripBlock::Tone;

// A block of n inputs and m relays, the marked ones on the Monitor strip.
GPIOStripBlock stripViewBlock(const std::string& name, int inputs, int relays, std::vector<int> markedInputs = {},
                              std::vector<int> markedRelays = {}) {
    GPIOBoxDef box;
    box.name = name;
    box.host = "127.0.0.1";
    box.inputs = inputs;
    box.relays = relays;
    box.inputChannels = std::vector<GPIOChannel>(static_cast<std::size_t>(inputs));
    box.relayChannels = std::vector<GPIOChannel>(static_cast<std::size_t>(relays));
    for (int i : markedInputs) (*box.inputChannels)[static_cast<std::size_t>(i - 1)].onMonitor = true;
    for (int r : markedRelays) (*box.relayChannels)[static_cast<std::size_t>(r - 1)].onMonitor = true;
    return GPIOView::block(box,
                           GPIOLive{std::vector<bool>(static_cast<std::size_t>(inputs), true),
                                    std::vector<bool>(static_cast<std::size_t>(relays), false), "connected", true});
}

struct GPIOStripViewFixture : platetest::Plated {
    GPIOStripView view;
};

}  // namespace

using GPIOStripGeometry = GPIOStripViewFixture;

TEST_F(GPIOStripGeometry, MetricsScaleWithTheTextAndOverviewBlocksFillTheWidth) {
    for (const double scale : {1.25, 2.0}) {
        look(Plate::Mode::night, scale);
        const double u = scale / 1.25;
        EXPECT_DOUBLE_EQ(GPIOStripView::k(), u);
        EXPECT_DOUBLE_EQ(GPIOStripView::height(), 60 * u);
        EXPECT_DOUBLE_EQ(GPIOStripView::height(2), 128 * u);  // two rows and the gap between
        EXPECT_DOUBLE_EQ(GPIOStripView::height(0), 60 * u);
        EXPECT_EQ(GPIOStripView::switchRect(QRectF(10, 20, 400, 60 * u)),
                  QRectF(410 - 112 * u, 20 + 4 * u, 104 * u, 15 * u));
        EXPECT_GE(GPIOStripView::minCell(16), GPIOStripView::numberW(16) + GPIOStripView::ncW() + 14 * u);
    }

    look(Plate::Mode::night, 1.25);
    GPIOStripView v;
    v.resize(612, 200);
    v.setBlocks({stripViewBlock("A", 4, 4), stripViewBlock("B", 4, 4), stripViewBlock("C", 4, 4)});
    EXPECT_TRUE(v.blockRects().empty()) << "monitor mode has no grid";
    EXPECT_EQ(v.rowCount(), 1);
    v.columns = 2;
    EXPECT_EQ(v.rowCount(), 2);
    // Two equal columns 12 apart; the third block alone at the left of row 2.
    EXPECT_EQ(v.blockRects(),
              (std::vector<QRectF>{QRectF(0, 0, 300, 60), QRectF(312, 0, 300, 60), QRectF(0, 68, 300, 60)}));
    for (const int bad : {0, -1}) {
        v.columns = bad;
        EXPECT_TRUE(v.blockRects().empty()) << bad;
    }
}

TEST_F(GPIOStripGeometry, SwitchWordsAndOverviewPitch) {
    look(Plate::Mode::night, 1.25);
    struct Words {
        std::int64_t monitored, total;
        std::string words;
    };
    for (const auto& w : {Words{0, 16, "MONITOR"}, Words{16, 16, "MONITOR ALL"}, Words{17, 16, "MONITOR ALL"},
                          Words{5, 16, "MONITOR 5/16"}}) {
        GPIOStripBlock b;
        b.monitored = w.monitored;
        b.total = w.total;
        EXPECT_EQ(GPIOStripView::switchWords(b), w.words);
    }

    EXPECT_EQ(GPIOStripView::overviewPitch(300, 0), (GPIOStripView::Pitch{36, 0}));
    // Room for all: at most 36 apart, never narrower than a number, its lamp
    // and an "nc" mark.
    EXPECT_EQ(GPIOStripView::overviewPitch(1000, 4), (GPIOStripView::Pitch{36, 4}));
    EXPECT_EQ(GPIOStripView::overviewPitch(1000, 16),
              (GPIOStripView::Pitch{std::max(36.0, GPIOStripView::minCell(16)), 16}));
    // Sixteen that do not fit: one fewer than would fit, the last place for "+N".
    const double cell = GPIOStripView::minCell(16);
    const double w = 46 + cell * 10.5;  // room for ten cells and a half
    const auto p = GPIOStripView::overviewPitch(w, 16);
    EXPECT_DOUBLE_EQ(p.pitch, cell);
    EXPECT_EQ(p.shown, 9);
}

TEST_F(GPIOStripGeometry, MonitorLayoutLeavesOutUnmarkedBoxesAndWrapsWhatDoesNotFit) {
    look(Plate::Mode::night, 1.25);
    view.heightConstraint = GPIOStripView::height();
    view.resize(800, 60);

    // Nothing marked anywhere: no block, height 0, the view holds 60 units.
    view.setBlocks({stripViewBlock("Dock", 4, 4)});
    auto laid = view.monitorLayout(view.blocks(), 800);
    EXPECT_TRUE(laid.blocks.empty());
    EXPECT_EQ(laid.height, 0);
    EXPECT_DOUBLE_EQ(*view.heightConstraint, 60);

    // The unmarked box is skipped but keeps its index in the cells.
    const auto stage = stripViewBlock("Stage", 4, 2, {1, 3}, {2});
    view.setBlocks({stripViewBlock("Dock", 4, 4), stage});
    laid = view.monitorLayout(view.blocks(), 800);
    ASSERT_EQ(laid.blocks.size(), 1u);
    ASSERT_EQ(laid.cells.size(), 3u);
    for (const auto& c : laid.cells) EXPECT_EQ(c.block, 1);
    EXPECT_EQ(laid.cells[0].row, 0);
    EXPECT_EQ(laid.cells[0].rect.topLeft(), QPointF(42, 22));
    EXPECT_EQ(laid.cells[1].rect.top(), 22);
    // Relays begin a line of their own, below the inputs.
    EXPECT_EQ(laid.cells[2].row, 1);
    EXPECT_EQ(laid.cells[2].rect.topLeft(), QPointF(42, 40));
    EXPECT_EQ(laid.blocks[0].height(), 40 + 18 + 4);
    // Cell widths: 28 + the text, + 32 for a relay's contact, + 12 when NC.
    const double two = GPIOStripView::numberW(2);  // "2", as wide as any digit
    EXPECT_DOUBLE_EQ(laid.cells[0].rect.width(), 28 + two);
    EXPECT_DOUBLE_EQ(laid.cells[2].rect.width(), 28 + two + 32);
    EXPECT_EQ(laid.height, 62);
    EXPECT_DOUBLE_EQ(*view.heightConstraint, 62);

    // Narrow: a row that does not fit wraps onto more lines, and a second box
    // goes below the first.
    const auto many = stripViewBlock("Pit", 16, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    laid = view.monitorLayout({many, stage}, 260);
    ASSERT_EQ(laid.blocks.size(), 2u);
    std::set<double> lines;
    for (const auto& c : laid.cells)
        if (c.block == 0) {
            lines.insert(c.rect.top());
            EXPECT_LE(c.rect.right(), laid.blocks[0].right() - 8 + 0.001);
        }
    EXPECT_GT(lines.size(), 1u);
    EXPECT_EQ(laid.blocks[1].left(), 0);
    EXPECT_EQ(laid.blocks[1].top(), laid.blocks[0].bottom() + 8);
    EXPECT_EQ(laid.height, laid.blocks[1].bottom());

    // A header wider than the view: the block takes the view's width; one
    // cell wider than the room stays alone on its line.
    auto wide = stripViewBlock("A very long box name indeed", 1, 0, {1});
    wide.state = "no answer from this box for a very long while now";
    wide.inputs[0].name = std::string(80, 'x');
    laid = view.monitorLayout({wide}, 200);
    ASSERT_EQ(laid.blocks.size(), 1u);
    EXPECT_EQ(laid.blocks[0].width(), 200);
    ASSERT_EQ(laid.cells.size(), 1u);
    EXPECT_EQ(laid.cells[0].rect.left(), 42);
}

TEST_F(GPIOStripGeometry, TipsAreFoundByHitTestInBothModes) {
    look(Plate::Mode::night, 1.25);
    const auto stage = stripViewBlock("Stage", 4, 2, {2}, {1});
    view.resize(700, 60);
    view.setBlocks({stage});
    // Monitor mode: the placed cells.
    const auto laid = view.monitorLayout(view.blocks(), 700);
    ASSERT_EQ(laid.cells.size(), 2u);
    EXPECT_EQ(view.tipAt(laid.cells[0].rect.center()), "input 2 \u00B7 CLOSED");
    EXPECT_EQ(view.tipAt(laid.cells[1].rect.center()),
              "relay 1 \u00B7 NO, closes when active \u00B7 relay at rest, circuit open");
    EXPECT_EQ(view.tipAt(QPointF(2, 2)), "");  // the block's corner, no cell
    EXPECT_EQ(view.tipAt(QPointF(690, 50)), "");

    // Overview mode: every cell by its pitch.
    GPIOStripView grid;
    grid.columns = 2;
    grid.resize(612, 128);
    grid.setBlocks({stage, stripViewBlock("Pit", 3, 1)});
    const auto p = GPIOStripView::overviewPitch(300, 4);
    EXPECT_EQ(grid.tipAt(QPointF(42 + p.pitch * 3 + 1, 22 + 1)), "input 4 \u00B7 CLOSED");
    EXPECT_EQ(grid.tipAt(QPointF(312 + 42 + 1, 40 + 1)),
              "relay 1 \u00B7 NO, closes when active \u00B7 relay at rest, circuit open");
    EXPECT_EQ(grid.tipAt(QPointF(5, 5)), "");

    // The platform's tool-tip event asks the same hit test.
    grid.show();
    QHelpEvent help(QEvent::ToolTip, QPoint(42 + 1, 22 + 1), grid.mapToGlobal(QPoint(43, 23)));
    EXPECT_TRUE(QApplication::sendEvent(&grid, &help));
}

TEST_F(GPIOStripGeometry, AnEqualListOrSelectionCostsNothing) {
    look(Plate::Mode::night, 1.25);
    view.columns = 2;
    view.resize(612, 128);
    const std::vector<GPIOStripBlock> blocks{stripViewBlock("Stage", 4, 2), stripViewBlock("Pit", 3, 1)};
    view.setBlocks(blocks);
    view.tipAt(QPointF(0, 0));  // tips built once
    const int redraws = view.redrawsAsked, builds = view.tipBuilds;
    view.setBlocks(blocks);
    EXPECT_EQ(view.redrawsAsked, redraws);
    view.tipAt(QPointF(0, 0));
    EXPECT_EQ(view.tipBuilds, builds);

    view.setSelected("Stage");
    EXPECT_EQ(view.redrawsAsked, redraws + 1);
    view.setSelected("Stage");
    EXPECT_EQ(view.redrawsAsked, redraws + 1);
    view.tipAt(QPointF(0, 0));
    EXPECT_EQ(view.tipBuilds, builds) << "the selection does not rebuild tips";

    auto changed = blocks;
    changed[1].inputs[0].lit = false;
    view.setBlocks(changed);
    EXPECT_EQ(view.redrawsAsked, redraws + 2);
    view.tipAt(QPointF(0, 0));
    EXPECT_EQ(view.tipBuilds, builds + 1);
}

TEST_F(GPIOStripGeometry, AClickPicksABoxOrFlipsItsSwitchInOverviewOnly) {
    look(Plate::Mode::night, 1.25);
    view.resize(612, 128);
    view.setBlocks({stripViewBlock("Stage", 4, 2), stripViewBlock("Pit", 3, 1)});
    view.show();
    std::vector<std::string> picks, toggles;
    view.onPick = [&](const std::string& n) { picks.push_back(n); };
    view.onMonitorToggle = [&](const std::string& n) { toggles.push_back(n); };
    const QPoint inPit(312 + 20, 50);
    const QPoint pitSwitch = GPIOStripView::switchRect(QRectF(312, 0, 300, 60)).center().toPoint();

    // Monitor mode: clicks do nothing.
    QTest::mouseClick(&view, Qt::LeftButton, {}, inPit);
    EXPECT_TRUE(picks.empty() && toggles.empty());

    view.columns = 2;
    QTest::mouseClick(&view, Qt::LeftButton, {}, inPit);  // not pickable: nothing
    EXPECT_TRUE(picks.empty());
    view.pickable = true;
    view.showsMonitorSwitch = true;
    QTest::mouseClick(&view, Qt::LeftButton, {}, inPit);
    QTest::mouseClick(&view, Qt::LeftButton, {}, pitSwitch);        // the switch wins over a pick
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(306, 30));  // between blocks
    EXPECT_EQ(picks, std::vector<std::string>{"Pit"});
    EXPECT_EQ(toggles, std::vector<std::string>{"Pit"});
}

TEST_F(GPIOStripGeometry, ContactGlyphSizeAndStrokes) {
    struct Case {
        double scale;
        QSizeF size;
    };
    for (const auto& c : {Case{1.25, QSizeF(26, 12)}, Case{2.0, QSizeF(41.6, 19.2)}}) {
        look(Plate::Mode::night, c.scale);
        const QSizeF s = ContactGlyph::size();
        EXPECT_NEAR(s.width(), c.size.width(), 1e-9);
        EXPECT_NEAR(s.height(), c.size.height(), 1e-9);
        const double u = c.scale / 1.25;
        const auto closed = ContactGlyph::strokes(true, QPointF(10, 20));
        const auto open = ContactGlyph::strokes(false, QPointF(10, 20));
        // Closed: a bar level with both terminals, 3 units above the bottom.
        EXPECT_EQ(closed.left.y(), closed.tip.y());
        EXPECT_EQ(closed.tip, closed.right);
        EXPECT_NEAR(closed.left.y(), 20 + 9 * u, 1e-9);
        EXPECT_NEAR(closed.right.x() - closed.left.x(), 20 * u, 1e-9);
        // Open: the blade rises to the top of the box, short of the right terminal.
        EXPECT_NEAR(open.tip.y(), 20, 1e-9);
        EXPECT_NEAR(open.tip.x(), 10 + 21 * u, 1e-9);
    }
}
