/*
 * Works in two layers: luminance is the weighted sum of linearized sRGB channels, and ratio
 * compares two luminances in either argument order. readableOn first flattens its colour with
 * over, since luminance ignores alpha.
 */
#include "ui/plate/Contrast.h"

#include <algorithm>
#include <cmath>

namespace Contrast {

namespace {

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

}  // namespace

double luminance(const QColor& color) {
    const QColor c = color.toRgb();
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double ratio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor over(const QColor& top, const QColor& bottom) {
    const QColor t = top.toRgb(), b = bottom.toRgb();
    return mix(b, QColor::fromRgbF(t.redF(), t.greenF(), t.blueF()), t.alphaF());
}

// Tries 21 mixes, from the flattened colour itself (step 0) to toward (step 20), and returns the
// first that passes. When none does, toward comes back even though it misses least, so the caller
// must pick one that contrasts with the ground.
QColor readableOn(const QColor& color, const QColor& ground, const QColor& toward, double least) {
    const QColor opaque = over(color, ground);
    for (int step = 0; step <= 20; ++step) {
        const QColor c = mix(opaque, toward, step / 20.0);
        if (ratio(c, ground) >= least) return c;
    }
    return toward;
}

}  // namespace Contrast
