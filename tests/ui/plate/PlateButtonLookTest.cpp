/*
 * Checks how a button's kind, toggle state, pointer and tint become the colours, border and title
 * size it is drawn with, and what measures each kind gets. One table pairs hand-built states with
 * the full look expected and runs once against each palette, so a single wrong field fails its
 * row. The palette is passed in and no widget is built, so the stored mode and scale play no part.
 */
#include "ui/plate/PlateButtonLook.h"

#include <gtest/gtest.h>

namespace {

using Kind = PlateButtonKind;
const QColor clear = Qt::transparent;

std::string describe(const PlateButtonState& s) {
    const char* kinds[] = {"normal", "prominent", "quiet"};
    // The names are indexed by the enum's value, so their order has to follow PlateButtonKind. A
    // mismatch would mislabel failures without changing a result.
    return std::string(kinds[static_cast<int>(s.kind)]) + (s.isToggle ? " toggle" : "") +
           (s.toggledOn ? " on" : " off") + (s.hovering ? " inside" : " outside") +
           (s.stateTint ? " tinted" : "") + (s.titleSize ? " sized" : "");
}

PlateButtonState state(Kind kind, bool toggle, bool on, bool inside, std::optional<QColor> tint = std::nullopt,
                       std::optional<double> size = std::nullopt) {
    return {kind, toggle, on, inside, tint, size};
}

} // namespace

TEST(PlateButtonLook, EveryKindAndState) {
    for (auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        const Plate::Palette& p = Plate::palette(mode);
        // None of the untinted looks below uses warn, so a tint applied where it should be ignored
        // cannot pass unnoticed.
        const QColor tint = p.warn;
        // A normal toggle that is off has a border of mute at half strength, while its title keeps
        // the full mute.
        const QColor halfMute = Plate::withAlpha(p.mute, 0.5);
        struct Case {
            PlateButtonState state;
            PlateButtonLook look;
        };
        // A given title size replaces the usual 10 on prominent buttons and on normal ones that
        // are no toggle, as 13 and 12 do here. Normal toggles and quiet buttons stay at 9.
        const Case cases[] = {
            // normal, not a toggle
            {state(Kind::normal, false, true, true), {p.cell, p.frameLine, 1, 10, p.ink, 1.4}},
            {state(Kind::normal, false, true, false), {clear, p.frameLine, 1, 10, p.ink, 1.4}},
            {state(Kind::normal, false, true, false, tint), {clear, tint, 1, 10, tint, 1.4}},
            {state(Kind::normal, false, true, true, tint, 13), {p.cell, tint, 1, 13, tint, 1.4}},
            {state(Kind::normal, false, false, false), {clear, p.frameLine, 1, 10, p.ink, 1.4}},  // on/off means nothing
            // normal toggle: the pointer changes nothing, nor a title size
            {state(Kind::normal, true, true, false), {p.cell, p.frameLine, 1, 9, p.ink, 1.2}},
            {state(Kind::normal, true, true, true, tint, 13), {p.cell, tint, 1, 9, tint, 1.2}},
            {state(Kind::normal, true, false, false), {clear, halfMute, 1, 9, p.mute, 1.2}},
            {state(Kind::normal, true, false, true, tint), {clear, halfMute, 1, 9, p.mute, 1.2}},
            // prominent: neither tint nor pointer
            {state(Kind::prominent, false, true, false), {p.ink, p.ink, 1, 10, p.ground, 1.4}},
            {state(Kind::prominent, false, true, true, tint), {p.ink, p.ink, 1, 10, p.ground, 1.4}},
            {state(Kind::prominent, true, false, true, tint, 12), {p.ink, p.ink, 1, 12, p.ground, 1.4}},
            // quiet: no border, only the pointer lights the title
            {state(Kind::quiet, false, true, true), {clear, std::nullopt, 0, 9, p.ink, 1.2}},
            {state(Kind::quiet, false, true, false), {clear, std::nullopt, 0, 9, p.inkFaint, 1.2}},
            {state(Kind::quiet, true, false, false, tint, 14), {clear, std::nullopt, 0, 9, p.inkFaint, 1.2}},
        };
        // The rows have no names, so the mode and the described state are what identify a failing
        // one.
        for (const auto& c : cases)
            EXPECT_EQ(PlateButtonLook::of(c.state, p), c.look) << Plate::rawValue(mode) << ": " << describe(c.state);
    }
}

TEST(PlateButtonLook, NaturalSizeIsMeasuredPerKind) {
    // Quiet drops the 14 asked for and stays at 9, whereas prominent below takes its 13. With no
    // size given, normal falls back to 10.
    EXPECT_EQ(PlateButtonMeasure::of(Kind::quiet, 14), (PlateButtonMeasure{9, 1.2, 8, 20}));
    EXPECT_EQ(PlateButtonMeasure::of(Kind::normal, std::nullopt), (PlateButtonMeasure{10, 1.4, 30, 26}));
    EXPECT_EQ(PlateButtonMeasure::of(Kind::prominent, 13), (PlateButtonMeasure{13, 1.4, 30, 26}));
}
