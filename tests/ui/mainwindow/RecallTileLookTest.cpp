// What a recall tile draws, read as values: its measures, the worked tiles
// 120 and 60 high, title fitting, the ink on a band, the flash thresholds,
// the frame by the lamp's role, and the tally dot.
#include "RecallTestSupport.h"

#include "ui/mainwindow/RecallColourBar.h"
#include "ui/mainwindow/RecallTileLook.h"
#include "ui/mainwindow/RecallTileText.h"
#include "ui/mainwindow/RecallTileView.h"

#include <QFontMetricsF>

#include <cmath>

using platetest::Plated;
using Tint = RecallFace::Tint;

namespace {

RecallFace lit(std::string word, Tint tint, bool pulse = false) {
    RecallFace f;
    f.title = "House";
    f.word = std::move(word);
    f.tint = tint;
    f.pulse = pulse;
    return f;
}

}  // namespace

struct RecallTileLookTest : Plated {
    void SetUp() override { look(Plate::Mode::night, 1.25); }
};

TEST_F(RecallTileLookTest, WorkedTilesOf120And60High) {
    struct Case {
        double height, reserve, lampSize, rowTop, rowHeight, start, glyph, margin;
    };
    const Case cases[] = {
        {120, 24, 11, 99.4, 17.6, 14, 30, 120.0 / 18},
        {60, 12, 10, 41, 16, 60 / 4.5, 18.75, 60.0 / 18},
    };
    RecallFace face = lit("LIVE", Tint::ok);
    face.glyph = "\u2605";
    face.colour = "blue";
    for (const auto& c : cases) {
        const auto k = RecallTileLook::of(face, {}, QSizeF(124, c.height));
        EXPECT_DOUBLE_EQ(k.lampReserve, c.reserve) << c.height;
        ASSERT_TRUE(k.lamp);
        EXPECT_DOUBLE_EQ(k.lamp->size, c.lampSize) << c.height;
        EXPECT_NEAR(k.lamp->row.top(), c.rowTop, 1e-9) << c.height;
        EXPECT_NEAR(k.lamp->row.height(), c.rowHeight, 1e-9) << c.height;
        EXPECT_EQ(k.lamp->row.left(), 3);
        EXPECT_EQ(k.lamp->row.width(), 118);
        EXPECT_NEAR(k.titleStart, c.start, 1e-9) << c.height;
        ASSERT_TRUE(k.glyph);
        EXPECT_NEAR(k.glyph->font.pointSizeF(), Plate::qtPoints(c.glyph), 1e-6) << c.height;
        EXPECT_NEAR(k.bandMargin, c.margin, 1e-9) << c.height;
        EXPECT_EQ(RecallTileView::lampRow(QRectF(50, 50, 124, c.height)), k.lamp->row) << "origin ignored";
    }
}

TEST_F(RecallTileLookTest, TheGlyphKeepsItsSizeAtEveryTextScaleWhileTheTitleGrows) {
    RecallFace face = lit("", Tint::inkContext);
    face.glyph = "\u2605";
    look(Plate::Mode::night, 1.0);
    const auto small = RecallTileLook::of(face, {}, QSizeF(124, 120));
    look(Plate::Mode::night, 2.0);
    const auto large = RecallTileLook::of(face, {}, QSizeF(124, 120));
    EXPECT_EQ(small.glyph->font.pointSizeF(), large.glyph->font.pointSizeF());
    EXPECT_NEAR(large.glyph->font.pointSizeF(), Plate::qtPoints(30), 1e-6);
    EXPECT_EQ(small.titleStart, large.titleStart);
    EXPECT_GT(large.titleFont.pointSizeF(), small.titleFont.pointSizeF());
}

TEST_F(RecallTileLookTest, TitleFitStepsDownByHalvesAndMayEndBelowEight) {
    const QString title = QStringLiteral("A TITLE FAR TOO LONG FOR THIS BOX");
    // From 9.3 the sizes tried are 9.3, 8.8, 8.3 and 7.8.
    auto fit = RecallTileView::titleFit(title, 60, 1, 9.3);
    EXPECT_DOUBLE_EQ(fit.size, 7.8);
    EXPECT_TRUE(fit.truncated);
    EXPECT_GT(fit.height, 1);
    // From the tile's largest start the last size tried is 8.
    EXPECT_DOUBLE_EQ(RecallTileView::titleFit(title, 60, 1, 14).size, 8);
    // A start below 8 is raised to 8.
    EXPECT_DOUBLE_EQ(RecallTileView::titleFit(QStringLiteral("A"), 60, 1000, 5).size, 8);

    // Room enough: the start size, not truncated.
    fit = RecallTileView::titleFit(title, 60, 1000, 9.3);
    EXPECT_DOUBLE_EQ(fit.size, 9.3);
    EXPECT_FALSE(fit.truncated);

    // Room for what 10 needs: the largest size that fits, at least 10 (a
    // larger one may lay out in the same lines), and the next size up does not.
    const double at10 = RecallTileView::titleFit(title, 60, 1000, 10).height;
    fit = RecallTileView::titleFit(title, 60, at10, 14);
    EXPECT_GE(fit.size, 10);
    EXPECT_LT(fit.size, 14);
    EXPECT_LE(fit.height, at10);
    EXPECT_FALSE(fit.truncated);
    EXPECT_GT(RecallTileView::titleFit(title, 60, 1000, fit.size + 0.5).height, at10);

    // A single word wider than the box wraps inside the word rather than
    // spilling past the sides.
    const double oneLine = RecallTileView::titleFit(QStringLiteral("M"), 40, 1000, 9).height;
    EXPECT_GT(RecallTileView::titleFit(QStringLiteral("MMMMMMMMMMMMMMMMMMMM"), 40, 1000, 9).height, oneLine);
}

TEST_F(RecallTileLookTest, InkOnABandIsBlackOnBrightColoursAndWhiteOnDarkOnes) {
    const QColor black = QColor::fromRgbF(0, 0, 0, 0.85f);
    EXPECT_EQ(RecallTileView::inkOn(QColor::fromRgbF(1, 1, 0.6f)), black);  // a pale yellow
    EXPECT_EQ(RecallTileView::inkOn(QColor::fromRgbF(0.55f, 0.7f, 0.55f)), black);
    for (const char* dark : {"blue", "red", "violet", "green", "grey", "amber"})
        EXPECT_EQ(RecallTileView::inkOn(*RecallColour::bar(std::string(dark))), QColor(Qt::white)) << dark;
    // Colours in other models are compared by their RGB.
    EXPECT_EQ(RecallTileView::inkOn(QColor::fromHsvF(0.16f, 0.4f, 1.0f)), black);
}

TEST_F(RecallTileLookTest, FlashLevelsDecidePlateFillTextColourAndBand) {
    struct Case {
        double flash;
        bool hovering, editing, live;
        QColor fill;
        QColor text;
        bool band;
    };
    const QColor ok = Plate::ok();
    const QColor restingCell = Plate::withAlpha(Plate::cell(), 0.4);
    const Case cases[] = {
        {0, false, false, true, restingCell, Plate::ink(), true},
        {0.02, false, false, true, restingCell, Plate::ink(), true},
        {0.03, false, false, true, Plate::withAlpha(ok, 0.03 * 0.85), Plate::ink(), true},
        {0.45, false, false, true, Plate::withAlpha(ok, 0.45 * 0.85), Plate::ink(), true},
        {0.46, false, false, true, Plate::withAlpha(ok, 0.46 * 0.85), Plate::ground(), false},
        {1.0, false, false, true, Plate::withAlpha(ok, 0.85), Plate::ground(), false},
        {0.3, false, false, false, Plate::withAlpha(Plate::mute(), 0.3 * 0.85), Plate::mute(), true},
        // Hover lights the plate only at rest, outside edit mode, on a live tile.
        {0, true, false, true, Plate::cell(), Plate::ink(), true},
        {0.02, true, false, true, Plate::cell(), Plate::ink(), true},
        {0.03, true, false, true, Plate::withAlpha(ok, 0.03 * 0.85), Plate::ink(), true},
        {0, true, true, true, restingCell, Plate::ink(), true},
        {0, true, false, false, restingCell, Plate::mute(), true},
    };
    RecallFace face = lit("LIVE", Tint::ok);
    face.colour = "blue";
    face.glyph = "\u2605";
    for (const auto& c : cases) {
        face.live = c.live;
        const auto k = RecallTileLook::of(face, {c.editing, c.hovering, c.flash, 1}, QSizeF(124, 115));
        const auto why = ::testing::Message() << "flash " << c.flash << " hover " << c.hovering << " edit " << c.editing
                                              << " live " << c.live;
        EXPECT_EQ(k.fill.rgb(), c.fill.rgb()) << why;
        EXPECT_NEAR(k.fill.alphaF(), c.fill.alphaF(), 1e-4) << why;
        EXPECT_EQ(k.text, c.text) << why;
        EXPECT_EQ(k.band.has_value(), c.band) << why;
        // Over a band the title takes the band's ink; without one, the text colour.
        EXPECT_EQ(k.titleInk, c.band ? QColor(Qt::white) : c.text) << why;
        // A bright flash takes the glyph and the lamp word to the ground colour too.
        EXPECT_EQ(k.glyph->colour, c.flash > 0.45 ? Plate::ground() : *RecallColour::bar("blue")) << why;
        EXPECT_EQ(k.lamp->colour, c.flash > 0.45 ? Plate::ground() : ok) << why;
    }
    // Without a bar the glyph is drawn in the text colour.
    face.colour.reset();
    face.live = false;
    EXPECT_EQ(RecallTileLook::of(face, {}, QSizeF(124, 115)).glyph->colour, Plate::mute());
}

TEST_F(RecallTileLookTest, TheFrameFollowsTheLampRoleThePulseAndEditMode) {
    struct Case {
        const char* what;
        RecallFace face;
        RecallTileState state;
        QColor frame;
        double width;
        bool dashed;
        QColor lamp;
        bool dot;
    };
    const Case cases[] = {
        {"no lamp word", lit("", Tint::ok), {}, Plate::frameLine(), 1, false, {}, false},
        {"context tint with a word",
         lit("IDLE", Tint::inkContext),
         {},
         Plate::frameLine(),
         1,
         false,
         Plate::inkContext(),
         false},
        {"ok", lit("LIVE", Tint::ok), {}, Plate::ok(), 1, false, Plate::ok(), false},
        {"warn", lit("ON 2/3", Tint::warn), {}, Plate::warn(), 1, false, Plate::warn(), false},
        {"pulsing",
         lit("REC", Tint::alarm, true),
         {.pulsePhase = 0.7},
         Plate::withAlpha(Plate::tally(), 0.7),
         2,
         false,
         Plate::withAlpha(Plate::tally(), 0.7),
         true},
        {"pulsing in edit mode",
         lit("REC", Tint::alarm, true),
         {.editing = true, .pulsePhase = 0.7},
         Plate::withAlpha(Plate::ink(), 0.6),
         1,
         true,
         Plate::tally(),
         true},
        {"edit mode",
         lit("LIVE", Tint::ok),
         {.editing = true},
         Plate::withAlpha(Plate::ink(), 0.6),
         1,
         true,
         Plate::ok(),
         false},
    };
    for (const auto& c : cases) {
        const auto k = RecallTileLook::of(c.face, c.state, QSizeF(124, 115));
        EXPECT_EQ(k.frame, c.frame) << c.what;
        EXPECT_EQ(k.frameWidth, c.width) << c.what;
        EXPECT_EQ(k.dashed, c.dashed) << c.what;
        EXPECT_EQ(k.removeMark.has_value(), c.state.editing) << c.what;
        if (c.face.word.empty()) {
            EXPECT_FALSE(k.lamp) << c.what;
            continue;
        }
        ASSERT_TRUE(k.lamp) << c.what;
        EXPECT_EQ(k.lamp->colour, c.lamp) << c.what;
        EXPECT_EQ(k.lamp->dot.has_value(), c.dot) << c.what;
        EXPECT_EQ(k.lamp->centred, !c.dot) << c.what;
    }
    // The remove mark sits in the remove box, inset by 4 across.
    EXPECT_EQ(RecallTileLook::of(lit("", Tint::ok), {.editing = true}, QSizeF(124, 115)).removeMark,
              QRectF(108, 2, 10, 18));
}

TEST_F(RecallTileLookTest, TitleTextAndItsBoxComeFromLinesTitleAndLamp) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::string title;
        QString text;
        bool truncated;
    };
    const Case cases[] = {
        {"one line", {"a"}, "House", "A", false},
        {"two lines", {"a", "b"}, "House", "A\nB", true},
        {"title", {}, "house lights", "HOUSE LIGHTS", false},
        {"nothing", {}, "", " ", false},
    };
    for (const auto& c : cases) {
        RecallFace face;
        face.lines = c.lines;
        face.title = c.title;
        const auto k = RecallTileLook::of(face, {}, QSizeF(124, 115));
        EXPECT_EQ(k.title, c.text) << c.what;
        EXPECT_EQ(k.truncated, c.truncated) << c.what;
        EXPECT_GT(k.titleBox.height(), 0) << c.what;
    }
    // Without a lamp word the title is centred in the room down to 2 above
    // the bottom; with one, above the lamp's reserve.
    const double top = 3.5;
    for (const auto& [word, reserve] : {std::pair{std::string(), 0.0}, std::pair{std::string("LIVE"), 23.0}}) {
        const auto k = RecallTileLook::of(lit(word, Tint::ok), {}, QSizeF(124, 115));
        EXPECT_DOUBLE_EQ(k.lampReserve, reserve);
        EXPECT_NEAR(k.titleBox.center().y(), top + (115 - reserve - top - 2) / 2, 1e-9) << word;
        EXPECT_EQ(k.titleBox.left(), 5);
        EXPECT_EQ(k.titleBox.width(), 114);
    }
}

TEST_F(RecallTileLookTest, TheBandTakesTheActiveColourAndStopsAboveTheLampRow) {
    RecallFace face = lit("LIVE", Tint::ok);
    face.colour = "blue";
    face.activeColour = "amber";
    EXPECT_EQ(RecallTileView::barColour(face), RecallColour::bar("blue"));
    face.active = true;
    EXPECT_EQ(RecallTileView::barColour(face), RecallColour::bar("amber"));
    face.activeColour = "none";
    EXPECT_EQ(RecallTileView::barColour(face), RecallColour::bar("blue"));

    for (const double h : {120.0, 60.0}) {
        const auto k = RecallTileLook::of(face, {}, QSizeF(124, h));
        ASSERT_TRUE(k.band) << h;
        EXPECT_EQ(k.band->left(), 1.5);
        EXPECT_EQ(k.band->width(), 121);
        EXPECT_GE(k.band->top(), 1.5);
        EXPECT_LE(k.band->bottom(), RecallTileView::lampRow(QRectF(0, 0, 124, h)).top() - 1 + 1e-9) << h;
    }
    // The band is three lines of the start size, or the text, and its margins.
    const double three = RecallTileView::bandHeight(14, 0, 5);
    EXPECT_GT(three, 10);
    EXPECT_DOUBLE_EQ(RecallTileView::bandHeight(14, 1000, 5), 1010);
}

TEST_F(RecallTileLookTest, TheTallyDotAndWordAreCentredTogether) {
    const QRectF row(3, 41, 118, 16);
    struct Case {
        double size, wordWidth, d, g, w;
    };
    const Case cases[] = {
        {11, 40, 8, 5, 40},
        {8, 40, 6, 4, 40},
        {10, 200, 7, 5, 106},  // a word wider than the row is cut to what is left
    };
    for (const auto& c : cases) {
        const auto t = RecallTileView::tallyDot(row, c.wordWidth, 12, 8, c.size);
        const double x0 = row.center().x() - (c.d + c.g + c.w) / 2;
        EXPECT_EQ(t.dot, QRectF(x0, 41 + 12 - 4 - c.d / 2, c.d, c.d)) << c.size;
        EXPECT_EQ(t.word, QRectF(x0 + c.d + c.g, 41, row.right() - (x0 + c.d + c.g), 16)) << c.size;
    }
}

// The band starts below the glyph (drawn in the bar's colour, a glyph under
// the band vanishes) and holds the whole title, above the lamp row: a white
// title below its band vanishes on the day plate. Where a tile is short the
// band's margins give way, then the glyph shrinks or goes; the title keeps
// at least one whole line.
TEST_F(RecallTileLookTest, TheBandStartsBelowTheGlyphAndHoldsTheTitle) {
    struct Face {
        const char* what;
        bool glyph, lamp;
        std::vector<std::string> lines;
        std::string title;
    };
    const Face faces[] = {
        {"glyph, title and lamp", true, true, {}, "House"},
        {"glyph and title", true, false, {}, "House lights"},
        {"glyph, three lines and lamp", true, true, {"Act 1", "Scene 2", "Cue 40"}, ""},
        {"long title and lamp", false, true, {}, "A title far too long to fit in any tile of this grid"},
        {"title alone", false, false, {}, "House"},
    };
    for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
        look(Plate::Mode::day, scale);
        for (const double height : {45.0, 60.0, 90.0, 120.0}) {
            // (At the largest scales a tile 45 high has not the room for a
            // line of the title and the lamp's capitals one above the other.)
            if (height < 60 && scale > 1.5) continue;
            for (const auto& f : faces) {
                RecallFace face;
                face.title = f.title;
                face.lines = f.lines;
                face.colour = "red";
                if (f.glyph) face.glyph = "\u2605";
                if (f.lamp) {
                    face.word = "LIVE";
                    face.tint = Tint::ok;
                }
                const QSizeF size(124, height);
                const auto k = RecallTileLook::of(face, {}, size);
                const auto why = ::testing::Message() << f.what << " at " << height << " high, scale " << scale;
                ASSERT_TRUE(k.band) << why;
                const double foot =
                    (f.lamp ? RecallTileView::lampRow(QRectF(QPointF(), size)).top() : k.plate.bottom()) - 1;
                EXPECT_LE(k.band->bottom(), foot + 1e-9) << why;
                if (k.glyph) EXPECT_GE(k.band->top(), k.glyph->ink.bottom() - 1e-9) << why;
                // On the tiles of a grid an operator sees, the glyph stays.
                if (height >= 60 && scale <= 1.25) EXPECT_TRUE(k.glyph.has_value() == f.glyph) << why;
                EXPECT_LE(k.band->top(), k.titleBox.top() + 1e-9) << why;
                EXPECT_GE(k.band->bottom(), k.titleBox.bottom() - 1e-9) << why;
                // The lines drawn lie in the title box, the first one whole.
                const double firstLine = RecallTileText(QStringLiteral("M"), k.titleFont, k.titleBox.width(),
                                                        RecallTileText::Break::wrap, Qt::AlignHCenter)
                                             .height();
                EXPECT_GE(k.titleBox.height(), firstLine - 1e-9) << why;
            }
        }
    }
}

// The remove mark is the alarm's red, which vanishes on a red band: over a
// band it takes the band's own ink.
TEST_F(RecallTileLookTest, TheRemoveMarkOverABandTakesTheBandsInk) {
    struct Case {
        const char* what;
        std::optional<std::string> colour;
        std::optional<std::string> glyph;
        double height;
        bool overBand;
    };
    const Case cases[] = {
        {"red band up to the top", "red", std::nullopt, 60, true},
        {"blue band up to the top", "blue", std::nullopt, 60, true},
        {"band below a glyph", "red", "\u2605", 200, false},
        {"no band", std::nullopt, std::nullopt, 60, false},
    };
    for (const auto& c : cases) {
        RecallFace face;
        face.title = "Record both decks";
        face.colour = c.colour;
        face.glyph = c.glyph;
        const auto k = RecallTileLook::of(face, {.editing = true}, QSizeF(124, c.height));
        ASSERT_TRUE(k.removeMark) << c.what;
        EXPECT_EQ(k.band && k.band->intersects(*k.removeMark), c.overBand) << c.what;
        EXPECT_EQ(k.removeInk, c.overBand ? RecallTileView::inkOn(*RecallColour::bar(c.colour)) : Plate::alarm())
            << c.what;
    }
}

// A long lamp word ("STUDIO A OFFLINE") is set smaller, step by step down
// to 8, before its tail is cut; a short one keeps the tile's size.
TEST_F(RecallTileLookTest, ALongLampWordShrinksToEightBeforeItIsCut) {
    const QString word = QStringLiteral("STUDIO A OFFLINE");
    const auto wide = [&](double size) {
        return QFontMetricsF(Plate::capsAttributes(size, Qt::black, 1.2).font).horizontalAdvance(word);
    };
    for (const double scale : {1.25, 2.0}) {
        look(Plate::Mode::night, scale);
        for (const double height : {60.0, 120.0}) {
            for (const bool pulse : {false, true}) {
                const double start = RecallTileView::lampWordSize(height);
                const auto why = ::testing::Message() << height << " high, scale " << scale << " pulse " << pulse;
                RecallFace face = lit("Studio A offline", Tint::alarm, pulse);
                // A tile whose lamp row holds the word at 9 but not at its own size.
                // (The dot and its gap at 9, centred with an empty word in a row from 0 to 1000.)
                const QRectF dotted = RecallTileView::tallyDot(QRectF(0, 0, 1000, 10), 0, 0, 0, 9).word;
                const double dotRoom = pulse ? 2 * (dotted.left() - 500) : 0;
                const double width = std::ceil(wide(9) + dotRoom) + 6 + 1;
                ASSERT_GT(wide(start), width - 6 - dotRoom) << why;
                const auto k = RecallTileLook::of(face, {}, QSizeF(width, height));
                ASSERT_TRUE(k.lamp) << why;
                EXPECT_LT(k.lamp->size, start) << why;
                EXPECT_GE(k.lamp->size, 8) << why;
                // The word shows whole at the size chosen, the largest that does.
                const QFontMetricsF m(k.lamp->font);
                EXPECT_EQ(m.elidedText(word, Qt::ElideRight, k.lamp->wordBox.width()), word) << why;
                EXPECT_GT(wide(k.lamp->size + 0.5), width - 6 - dotRoom) << why;
                EXPECT_EQ(k.lamp->centred, !pulse) << why;
                // Its line keeps the middle of the lamp row.
                EXPECT_GE(k.lamp->wordBox.top(), k.lamp->row.top()) << why;

                // Too long even at 8: cut at 8.
                const auto narrow = RecallTileLook::of(face, {}, QSizeF(40, height));
                EXPECT_EQ(narrow.lamp->size, 8) << why;
                // A short word keeps the tile's own size.
                EXPECT_EQ(RecallTileLook::of(lit("LIVE", Tint::ok, pulse), {}, QSizeF(124, height)).lamp->size, start)
                    << why;
            }
        }
    }
}

// The lamp word is drawn from its row's top in the text scale's size: at
// every scale its capitals stand inside the row, above the tile's foot, and
// the title's room ends above the row.
TEST_F(RecallTileLookTest, TheLampRowHoldsItsCapitalsAtEveryTextScale) {
    for (const double scale : {1.0, 1.25, 1.5, 1.75, 2.0}) {
        look(Plate::Mode::night, scale);
        for (const double height : {60.0, 120.0}) {
            const auto k = RecallTileLook::of(lit("NO DECK", Tint::alarm), {}, QSizeF(140, height));
            const auto why = ::testing::Message() << height << " high, scale " << scale;
            ASSERT_TRUE(k.lamp) << why;
            EXPECT_NEAR(k.lamp->row.bottom(), height - 3, 1e-9) << why;
            EXPECT_LE(k.lamp->wordBox.top() + QFontMetricsF(k.lamp->font).ascent(), k.lamp->row.bottom() + 1e-9) << why;
            // The title's room ends where it ends at the usual scale, from the row's top.
            EXPECT_NEAR(height - k.lampReserve - 2 - k.lamp->row.top(), height == 60 ? 5 : -5.4, 1e-9) << why;
        }
    }
}
