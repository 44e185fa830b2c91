/*
 * Converts numbers to and from text independently of the process locale, using to_chars and
 * from_chars, or strtof_l with a C locale for reading floats. Shortest output has two stages:
 * shortestDigits extracts digits and exponent, then layout places the point or writes the
 * exponent. shortestOf handles NaN, infinities and zero before either stage. The readers accept a
 * text only as a whole, never a valid beginning of it.
 */
#include "model/NumberText.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace NumberText {

namespace {

// The digits and decimal exponent of the shortest round-trip form:
// value = d.ddd × 10^exponent.
struct Digits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// Needs a finite value: "nan" and "inf" contain no 'e', and the parsing below relies on finding
// one. F stays the caller's type because 0.1f has shorter digits as a float than after widening to
// double.
template <class F>
Digits shortestDigits(F v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    Digits d;
    if (!s.empty() && s.front() == '-') {
        d.negative = true;
        s.remove_prefix(1);
    }
    auto e = s.find('e');
    for (char c : s.substr(0, e))
        if (c != '.') d.digits.push_back(c);
    std::string_view exp = s.substr(e + 1);
    bool expNeg = !exp.empty() && exp.front() == '-';
    // from_chars does not accept a leading '+', so the sign is taken off and applied afterwards.
    if (!exp.empty() && (exp.front() == '-' || exp.front() == '+')) exp.remove_prefix(1);
    int x = 0;
    std::from_chars(exp.data(), exp.data() + exp.size(), x);
    d.exponent = expNeg ? -x : x;
    return d;
}

std::string layout(const Digits& d, bool fixed) {
    std::string out = d.negative ? "-" : "";
    const std::string& g = d.digits;
    if (fixed) {
        if (d.exponent >= 0) {
            std::size_t intLen = static_cast<std::size_t>(d.exponent) + 1;
            // 500 has digits "5" and exponent 2, so intLen is 3 and two zeros are added: "500.0".
            // For 1234.5, "12345" with intLen 4 splits into "1234" and "5".
            if (g.size() <= intLen) {
                out += g;
                out.append(intLen - g.size(), '0');
                out += ".0";
            } else {
                out += g.substr(0, intLen);
                out += '.';
                out += g.substr(intLen);
            }
        } else {
            out += "0.";
            // 0.00025 has digits "25" and exponent -4, so three zeros follow the point.
            out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
            out += g;
        }
        return out;
    }
    out += g.substr(0, 1);
    if (g.size() > 1) {
        out += '.';
        out += g.substr(1);
    }
    out += 'e';
    out += d.exponent < 0 ? '-' : '+';
    int x = d.exponent < 0 ? -d.exponent : d.exponent;
    if (x < 10) out += '0';
    out += std::to_string(x);
    return out;
}

template <class F>
std::string shortestOf(F v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    // -0.0 compares equal to 0, so only signbit can tell the two apart.
    if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
    F mag = std::fabs(v);
    // The bounds are converted to F so that 1e-4f equals its own bound and stays in plain decimal.
    bool fixed = mag >= F(1e-4) && mag < F(1e16);
    return layout(shortestDigits(v), fixed);
}

locale_t cLocale() {
    // Created once on first use and kept for the life of the process.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

bool startsWithSpaceOrNul(std::string_view t) {
    if (t.empty()) return false;
    switch (t.front()) {
    case ' ': case '\t': case '\n': case '\v': case '\f': case '\r': case '\0':
        return true;
    default:
        return false;
    }
}

// strtof over the whole text, in the C locale.
std::optional<float> strtofWhole(std::string_view text) {
    // strtof_l skips leading white space by itself, so " 5" has to be refused here.
    if (text.empty() || startsWithSpaceOrNul(text)) return std::nullopt;
    std::string s(text);  // a NUL inside stops strtof short of the end: refused
    char* end = nullptr;
    errno = 0;
    float v = strtof_l(s.c_str(), &end, cLocale());
    // The first test catches text with no number at all, the second anything left over, as in
    // "5x". Overflow is not refused: "1e99" returns infinity, which readsAsFloat32 accepts and
    // parseFloat32 rejects.
    if (end == s.c_str() || end != s.c_str() + s.size()) return std::nullopt;
    return v;
}

} // namespace

std::string integer(std::int64_t v) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string shortest(double v) { return shortestOf(v); }
std::string shortest(float v) { return shortestOf(v); }

// Negative zero counts as whole and gives "0", whereas shortest gives "-0.0".
std::string wholeOrShortest(double v) {
    // ±2^63 are exactly representable; every whole double in [-2^63, 2^63)
    // converts without overflow.
    if (std::isfinite(v) && v == std::trunc(v) && v >= -9223372036854775808.0 && v < 9223372036854775808.0)
        return integer(static_cast<std::int64_t>(v));
    return shortest(v);
}

bool readsAsInt32(std::string_view text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    // Leading zeros do not change the value; compare the rest by length.
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    // 2147483647 has ten digits, so anything longer cannot fit. The cap also guarantees that
    // from_chars below stays within 64 bits, as its result is not checked.
    if (digits.size() > 10) return false;
    std::int64_t v = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // Negated in 64 bits, so "-2147483648" passes while "2147483648" does not.
    if (negative) v = -v;
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

bool readsAsFloat32(std::string_view text) { return strtofWhole(text).has_value(); }

std::optional<float> parseFloat32(std::string_view text) {
    auto v = strtofWhole(text);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

std::optional<std::int64_t> parseInt64(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    std::int64_t v = 0;
    // Reads the original text with its sign, so the lowest 64-bit value is accepted; a value out
    // of range sets res.ec.
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

} // namespace NumberText
