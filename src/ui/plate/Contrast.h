#pragma once
// How well one colour reads on another, by the relative luminance of sRGB
// colours: 1 : 1 for the same colour, 21 : 1 for black on white. Body text
// the operator must read at a glance wants 4.5 : 1 or better.
#include <QColor>

namespace Contrast {

inline constexpr double readable = 4.5;

// The relative luminance of an opaque colour, 0…1.
double luminance(const QColor& color);
// The lighter colour's luminance + 0.05 over the darker one's + 0.05.
double ratio(const QColor& a, const QColor& b);
// A colour with an alpha laid over an opaque one: what the eye sees.
QColor over(const QColor& top, const QColor& bottom);
// The colour itself when it reads on the ground at `least`; else the first
// mix of it with `toward` (in steps of a twentieth) that does, keeping as
// much of its own hue as it can; `toward` itself when no mix does.
QColor readableOn(const QColor& color, const QColor& ground, const QColor& toward, double least = readable);

}  // namespace Contrast
