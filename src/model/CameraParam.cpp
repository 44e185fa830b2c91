/*
 * Interpolates a setting's value from a DMX level, bending the line at the neutral point where the
 * range allows it, and formats values with `to_chars`, which ignores the locale.
 */
#include "model/CameraParam.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

double CameraParam::value(int level, std::optional<double> givenLo, std::optional<double> givenHi) const {
    const double L = givenLo && std::isfinite(*givenLo) ? *givenLo : lo;
    const double H = givenHi && std::isfinite(*givenHi) ? *givenHi : hi;
    const double N = neutral;
    const double d = std::clamp(level, 0, 255);

    double v;
    // Positive only when N lies strictly between L and H, whichever is larger. Gain over -12 to 36
    // at level 64 gives -12 + 0.5 * 12 = -6.
    if ((N - L) * (H - N) > 0) {
        v = d <= 128 ? L + (d / 128.0) * (N - L) : N + ((d - 128.0) / 127.0) * (H - N);
    } else {
        v = L + (d / 255.0) * (H - L);
    }
    // Finite but huge bounds can overflow in the subtraction, and a NaN would pass through the
    // clamp below.
    if (!std::isfinite(v)) {
        v = N;
    } else {
        v = std::clamp(v, std::min(lo, hi), std::max(lo, hi));
    }
    // + 0.0 turns a rounded -0 into 0, so -0.09 dB reads "0 dB", not "-0 dB".
    if (integral) v = std::round(v) + 0.0;
    return v;
}

std::string CameraParam::text(double v) const {
    // Wide enough for any double in fixed notation.
    std::array<char, 400> buf{};
    auto res = integral ? std::to_chars(buf.data(), buf.data() + buf.size(), std::round(v) + 0.0,
                                        std::chars_format::fixed, 0)
                        : std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, 3);
    std::string out(buf.data(), res.ec == std::errc() ? res.ptr : buf.data());
    if (!unit.empty()) out += " " + unit;
    return out;
}
