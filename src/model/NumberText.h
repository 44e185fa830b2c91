#pragma once
// Numbers as text, the same on every machine: nothing here looks at the
// process locale (Qt sets it from the environment, where 2.5 may print as
// "2,5"). Used by the JSON writer, the summaries and the display texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace NumberText {

// An integer in decimal, "-" for negatives, no grouping.
std::string integer(std::int64_t v);

// The shortest text that reads back as the same value. Plain decimal for
// magnitudes from 1e-4 up to (not including) 1e16, with ".0" appended to a
// whole value ("5.0", "0.1", "-2.5"); outside that, exponent form with a sign
// and at least two exponent digits ("1e+16", "1.5e-07"). Zero is "0.0" or
// "-0.0". Non-finite values give "nan", "inf" or "-inf" (never valid JSON:
// the JSON writer refuses them before they get here).
std::string shortest(double v);
std::string shortest(float v);

// The value as an integer when it is whole and fits a signed 64-bit
// integer ("5", "-3"), else shortest() ("5.5", "1e+20", "inf").
std::string wholeOrShortest(double v);

// True when the whole text is an optional "+" or "-" followed by one or more
// ASCII digits whose value fits a signed 32-bit integer.
bool readsAsInt32(std::string_view text);

// True when the whole text reads as a 32-bit float in the C library's syntax
// (decimal or hexadecimal, optional sign and exponent, "inf", "infinity",
// "nan" in any letter case), an overflow included. A text that starts with
// white space or NUL never counts.
bool readsAsFloat32(std::string_view text);

// The value of a text that reads as above, only when it is finite: the
// places that turn an operator's text into a number refuse NaN and infinity,
// which no show file can hold.
std::optional<float> parseFloat32(std::string_view text);

// The value of a text that is an optional "-" and ASCII digits, within the
// signed 64-bit range; nothing for anything else ("+5", " 5", "5x", "").
std::optional<std::int64_t> parseInt64(std::string_view text);

} // namespace NumberText
