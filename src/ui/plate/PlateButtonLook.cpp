/*
 * Maps a button's state and the palette to plain look values, first by kind and then, for the
 * normal kind alone, by toggle state.
 */
#include "ui/plate/PlateButtonLook.h"

PlateButtonLook PlateButtonLook::of(const PlateButtonState& s, const Plate::Palette& p) {
    const QColor clear = Qt::transparent;
    const QColor tint = s.stateTint.value_or(p.ink);
    const QColor border = s.stateTint.value_or(p.frameLine);
    const double size = s.titleSize.value_or(10);
    switch (s.kind) {
    case PlateButtonKind::prominent:
        // Always the filled look: neither a tint nor the pointer changes it.
        return {p.ink, p.ink, 1, size, p.ground, 1.4};
    case PlateButtonKind::quiet:
        return {clear, std::nullopt, 0, 9, s.hovering ? p.ink : p.inkFaint, 1.2};
    case PlateButtonKind::normal:
        break;
    }
    // A toggle ignores hovering and titleSize: with titleSize 14 its title is still 9 points,
    // while a normal button that is no toggle gets 14.
    if (s.isToggle) {
        if (s.toggledOn) return {p.cell, border, 1, 9, tint, 1.2};
        return {clear, Plate::withAlpha(p.mute, 0.5), 1, 9, p.mute, 1.2};
    }
    return {s.hovering ? p.cell : clear, border, 1, size, tint, 1.4};
}

PlateButtonMeasure PlateButtonMeasure::of(PlateButtonKind kind, std::optional<double> titleSize) {
    if (kind == PlateButtonKind::quiet) return {9, 1.2, 8, 20};
    return {titleSize.value_or(10), 1.4, 30, 26};
}
