// A selected row reads: the contrast measure itself, and every text colour
// of the plate on the selection's ground in both modes.
#include "PlateTestSupport.h"

#include "ui/plate/Contrast.h"
#include "ui/plate/RowSelection.h"

using namespace platetest;

TEST(Contrast, RatiosOfKnownPairs) {
    struct Case {
        QColor a, b;
        double ratio;
    };
    const Case cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::black, 21.0},  // either way round
        {QColor(0x77, 0x77, 0x77), Qt::white, 4.48},
        {QColor(0x10, 0x1C, 0x30), QColor(0x10, 0x1C, 0x30), 1.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(Contrast::ratio(c.a, c.b), c.ratio, 0.01) << hex(c.a) << hex(c.b);
    // A colour with an alpha is what it makes over the ground.
    EXPECT_TRUE(near(Contrast::over(QColor(255, 255, 255, 128), Qt::black), QColor(128, 128, 128)));
}

TEST(Contrast, AColourThatDoesNotReadIsTakenTowardsTheInkJustEnough) {
    const QColor ground(0x10, 0x1C, 0x30), faint(0x3E, 0x6A, 0x94), bright(0xD7, 0xE8, 0xF4);
    ASSERT_LT(Contrast::ratio(faint, ground), 4.5);
    const QColor lifted = Contrast::readableOn(faint, ground, bright);
    EXPECT_GE(Contrast::ratio(lifted, ground), 4.5);
    EXPECT_LT(Contrast::ratio(lifted, ground), Contrast::ratio(bright, ground));  // not all the way
    EXPECT_EQ(Contrast::readableOn(bright, ground, faint), bright);             // reads already
}

TEST_F(Plated, EveryTextColourOfASelectedRowReadsOnIt) {
    for (auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        look(mode, 1.25);
        const auto& p = Plate::palette(mode);
        // The selection is drawn lightly, so the row still looks like a row.
        EXPECT_LT(RowSelection::fill().alphaF(), 0.5);
        const QColor ground = RowSelection::ground();
        const std::pair<const char*, QColor> roles[] = {
            {"ink", p.ink}, {"inkContext", p.inkContext}, {"inkFaint", p.inkFaint}, {"ok", p.ok},
            {"warn", p.warn}, {"alarm", p.alarm}, {"mute", p.mute},
        };
        for (const auto& [name, colour] : roles)
            EXPECT_GE(Contrast::ratio(RowSelection::ink(colour), ground), 4.5) << Plate::rawValue(mode) << " " << name;
        // The plate's ink reads as it is.
        EXPECT_EQ(RowSelection::ink(p.ink), p.ink);
    }
}
