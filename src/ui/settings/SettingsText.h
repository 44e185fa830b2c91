#pragma once
// How the Settings tab reads what the operator typed, the same in every
// locale. Each setting says whether its text is trimmed first; these rules
// never trim on their own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace SettingsText {

// The text without spaces and tabs at either end (line breaks stay).
std::string trimmed(std::string_view text);

// Decimal digits with an optional leading "+" or "-", nothing else, within
// the signed 64-bit range.
std::optional<std::int64_t> wholeNumber(std::string_view text);

// Decimal digits only (no sign), within the signed 64-bit range.
std::optional<std::int64_t> digits(std::string_view text);

// A finite decimal number: an optional sign, digits with a point, an
// exponent. "inf" and "nan" are no numbers here: a time that is never
// reached raises no alarm, and the show file cannot hold it.
std::optional<double> number(std::string_view text);

// A UDP port a listener or sender can use: a whole number 1-65535. Port 0
// would be any free port, where no sender would find it.
std::optional<std::uint16_t> port(std::string_view text);

}  // namespace SettingsText
