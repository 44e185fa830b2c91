#pragma once
// How the cue editor reads what the operator typed: strictly, the same in
// every locale. Each rule of a row says whether a field is read as typed or
// trimmed of blanks first.
#include "model/OSCArg.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace FieldReading {

// An optional "+" or "-" and decimal digits, nothing else, within the
// signed 64-bit range.
std::optional<std::int64_t> wholeNumber(std::string_view text);

// The text without blanks, tabs and the other space separators at either
// end (line breaks stay).
std::string trimmed(std::string_view text);

// The arguments of an OSC send: a quoted word is a string; an unquoted one
// an integer when it fits 32 bits, else a float when it reads as a finite
// 32-bit float, else a string. Never fails: "nan", "inf" and "1e39" go out
// as the strings typed, since no show file can hold a float that is not
// finite.
std::vector<OSCArg> oscArgs(std::string_view text);

// A finite decimal number: optional sign, digits with at most one point,
// an optional exponent. No hexadecimal, no words, no blanks.
bool isFiniteDecimal(std::string_view text);

}  // namespace FieldReading
