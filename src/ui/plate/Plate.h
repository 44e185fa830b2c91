#pragma once
// The program's look: the night and day palettes, the operator's text scale
// and the sizes that follow from it, the fonts, the text styles of captions
// and plain text, and the clock formats. Every window asks here at the
// moment it builds or draws, so a new mode or scale shows on whatever is
// built or drawn next; nothing here refreshes a window.
//
// Sizes are the program's points, which here are device-independent pixels:
// widget geometry takes them as they are, and a font's Qt point size is
// derived from them through the screen's logical DPI (qtPoints).
//
// Main thread only.
#include "platform/Clock.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {
class UserDefaults;
}

namespace Plate {

enum class Mode { night, day };
// "night", "day".
std::string rawValue(Mode mode);

inline constexpr const char* modeKey = "Parlane.plateMode";
inline constexpr const char* scaleKey = "Parlane.textScale";
// The text scales the operator is offered.
inline constexpr std::array<double, 5> scaleSteps{1.0, 1.25, 1.5, 1.75, 2.0};
inline constexpr double defaultScale = 1.25;
// A scale outside these bounds (a defaults file edited by hand) is held to
// them, so no width or font size grows without limit.
inline constexpr double minScale = 1.0;
inline constexpr double maxScale = 2.0;

// ---- The rules, apart from the store.

// "day" only on an exact match; anything else, or nothing, is night.
Mode modeFromStored(const std::optional<nlohmann::json>& stored);
// The number stored, or 0 for anything that is not a number (as an absent
// key reads).
double scaleFromStored(const std::optional<nlohmann::json>& stored);
// The scale in force for a held value: 1.25 when it is not finite or not
// above 0, else the value held to minScale…maxScale.
double effectiveScale(double held);
bool isLarge(double scale);
// points × scale when that is finite and at least 1, capped at 200; else 12.
double fontSizeAt(double points, double scale);
// A column width at a scale: unchanged unless large; when large, the width
// × 1.4 in whole grid steps of 48 (halves away from zero), at least 48.
double colWAt(double width, double scale);

// ---- The store and the cached mode and scale.

// Points the plate at a defaults store's file and forgets the mode and scale
// read so far, so the next read comes from that file as it is then. The
// store itself may go before the plate does. The program's own store is used
// when nothing else was given.
void useDefaults(platform::UserDefaults& store);

// Read once from the store on first use, then held for the process.
Mode mode();
// Stores the mode and holds it; nothing is redrawn.
void setMode(Mode mode);
double scale();
// Stores the value as given and holds it; every read applies effectiveScale.
void setScale(double value);
bool large();

double fontSize(double points);
double gridStep();  // 48 when large, else 24
double rowPitch();  // 48 when large, else 24
double ctrlH();     // control height: 36 when large, else 26
double chipH();     // on/off chip height: 30 when large, else 22
double colW(double width);

// ---- Colours.

struct Palette {
    QColor ground, grid, ink, inkContext, inkFaint, cell, frameLine, ok, warn, alarm, mute, selection;
};
// A colour from 0xRRGGBB in sRGB.
QColor srgbHex(std::uint32_t rgb, double alpha = 1.0);
QColor withAlpha(QColor color, double alpha);
const Palette& palette(Mode mode);
const Palette& palette();  // of the current mode

QColor ground();
QColor grid();
QColor ink();
QColor inkContext();
QColor inkFaint();
QColor cell();
QColor frameLine();
QColor ok();
QColor warn();
QColor alarm();
QColor tally();  // the alarm colour under its other name
QColor mute();
QColor selection();

// The application palette of a mode, for the Fusion style: every widget the
// kit does not draw itself (tabs, menus, scroll bars, pop-ups) in the same
// colours. A selection in a window that is not active is drawn dimmed.
QPalette qtPalette(Mode mode);

// ---- Fonts.

// The Qt point size of a size in points of this program (pixels).
double qtPoints(double pixels);
// Whether asking for the family gets that family, not a substitute.
bool familyMatches(const QString& family);
// Probed once each.
bool hasPlexMono();
bool hasPlexSans();
// IBM Plex Mono: SemiBold for semibold and bold, Medium for medium, Regular
// for every other weight; the system's fixed font at the weight asked for
// when Plex Mono or that face is missing. The size goes through fontSize.
QFont mono(double size, QFont::Weight weight = QFont::Normal);
// IBM Plex Sans: Regular for the regular weight, SemiBold for any other; the
// system's general font when missing.
QFont sans(double size, QFont::Weight weight = QFont::Normal);
// The italic face of a font (the system's fixed font, slanted, when the
// plate's own italic face is missing).
QFont italic(const QFont& font);
// The font of table rows: mono regular at 15 when large, else 11.5.
QFont rowFont();
// A sentence for the operator when a built-in face could not be loaded and
// system fonts stand in; nothing when every face is there.
std::optional<std::string> fontProblem();

// ---- Text styles.

struct TextAttributes {
    QFont font;
    QColor color;
    Qt::TextElideMode elide = Qt::ElideNone;
};
// Caps labels: mono at the size and weight, the colour, and the letter
// spacing (kern, in points) added after every character.
TextAttributes capsAttributes(double size, const QColor& color, double kern = 1.4,
                              QFont::Weight weight = QFont::DemiBold);
// `extra` with the font and colour set; no font is the system's fixed font
// at 12 points (not scaled), no colour the palette's text colour.
TextAttributes textAttributes(const std::optional<QFont>& font, const std::optional<QColor>& color,
                              TextAttributes extra = {});

// ---- Clocks (local time).

std::string clockFull(platform::WallTime t);   // "yyyy-MM-dd HH:mm:ss.SSS": log lines
std::string clockRow(platform::WallTime t);    // "HH:mm:ss.SSS": monitor rows
std::string clockShort(platform::WallTime t);  // "HH:mm:ss": the test log

// ---- Start-up.

// Points the plate at the program's defaults, loads the built-in faces and
// gives the application the Fusion style (with the plate's scroll bars,
// PlateStyle.h) in the plate mode's palette.
// Returns fontProblem(), to be said once to the operator.
std::optional<std::string> applyAppearance(platform::UserDefaults& store);
// The current mode's palette on the application (after setMode).
void applyPalette();

} // namespace Plate
