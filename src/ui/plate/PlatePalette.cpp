// The night and day palettes and the application palette made from them.
#include "ui/plate/Plate.h"

#include <QApplication>

namespace Plate {

// Takes red, green and blue from the low 24 bits, so 0x0A1220 gives 10, 18 and 32; alpha runs from
// 0 to 1.
QColor srgbHex(std::uint32_t rgb, double alpha) {
    QColor c = QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// Both palettes are built on the first call and live until the program ends, so the reference
// stays valid. It does not follow a change of mode: ask again after one. Colours are given by
// position, so their order must match Palette's fields.
const Palette& palette(Mode mode) {
    static const Palette night{
        srgbHex(0x0A1220), srgbHex(0x5A8CBE, 0.1), srgbHex(0xD7E8F4), srgbHex(0x9DBDD6),
        srgbHex(0x6D90AD), srgbHex(0x101C30), srgbHex(0x3E6A94), srgbHex(0x57D693),
        srgbHex(0xF0A94E), srgbHex(0xFF4F33), srgbHex(0x5A7D9C), srgbHex(0x6FB1E8),
    };
    static const Palette day{
        srgbHex(0xF4F1E8), srgbHex(0x26291F, 0.055), srgbHex(0x26291F), srgbHex(0x4C4F42),
        srgbHex(0x7A7D6E), srgbHex(0xFAF8F1), srgbHex(0x26291F), srgbHex(0x1A7A3F),
        srgbHex(0x96600F), srgbHex(0xC8351C), srgbHex(0x8A8E80), srgbHex(0x2456A6),
    };
    return mode == Mode::day ? day : night;
}

const Palette& palette() { return palette(mode()); }

// These shorthands look up the current mode at each call and return a copy.
QColor ground() { return palette().ground; }
QColor grid() { return palette().grid; }
QColor ink() { return palette().ink; }
QColor inkContext() { return palette().inkContext; }
QColor inkFaint() { return palette().inkFaint; }
QColor cell() { return palette().cell; }
QColor frameLine() { return palette().frameLine; }
QColor ok() { return palette().ok; }
QColor warn() { return palette().warn; }
QColor alarm() { return palette().alarm; }
// Shares the alarm colour, so a change to alarm changes the tally too.
QColor tally() { return palette().alarm; }
QColor mute() { return palette().mute; }
QColor selection() { return palette().selection; }

// Setting a role without a group fills the active, inactive and disabled groups, so the exceptions
// for disabled and inactive must come after the general roles or they would be overwritten.
QPalette qtPalette(Mode mode) {
    const Palette& p = palette(mode);
    QPalette q;
    q.setColor(QPalette::Window, p.ground);
    q.setColor(QPalette::WindowText, p.ink);
    q.setColor(QPalette::Base, p.ground);
    q.setColor(QPalette::AlternateBase, p.cell);
    q.setColor(QPalette::ToolTipBase, p.cell);
    q.setColor(QPalette::ToolTipText, p.ink);
    q.setColor(QPalette::PlaceholderText, withAlpha(p.mute, 0.65));
    q.setColor(QPalette::Text, p.ink);
    q.setColor(QPalette::Button, p.cell);
    q.setColor(QPalette::ButtonText, p.ink);
    q.setColor(QPalette::BrightText, p.alarm);
    q.setColor(QPalette::Light, p.cell);
    q.setColor(QPalette::Midlight, p.cell);
    q.setColor(QPalette::Mid, p.frameLine);
    q.setColor(QPalette::Dark, p.frameLine);
    // A factor of 160 divides the brightness by 1.6: the night ground goes from 32 to 20.
    q.setColor(QPalette::Shadow, p.ground.darker(160));
    q.setColor(QPalette::Highlight, p.selection);
    q.setColor(QPalette::HighlightedText, p.ground);
    q.setColor(QPalette::Link, p.selection);
    q.setColor(QPalette::LinkVisited, p.selection);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        q.setColor(QPalette::Disabled, role, p.mute);
    // The selection of a window the operator is not working in steps back.
    q.setColor(QPalette::Inactive, QPalette::Highlight, withAlpha(p.selection, 0.35));
    // The faint highlight lets the ground show through, where ground-coloured text would be lost,
    // so the text goes back to ink.
    q.setColor(QPalette::Inactive, QPalette::HighlightedText, p.ink);
    return q;
}

// Has to run again after a change of mode, since the application keeps the colours it was given.
void applyPalette() { QApplication::setPalette(qtPalette(mode())); }

} // namespace Plate
