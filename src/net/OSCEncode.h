#pragma once
// Writing OSC 1.0 messages: the address and the type-tag string as
// OSC-strings, then int, float and string arguments, all big-endian. No
// bundle, blob or other type is ever written. Pure functions.
//
// An OSC-string ends at its first zero byte, so a text holding one cannot be
// written: the receiver would read a shorter address and take the rest for
// type tags and arguments. Such an address or string argument is refused
// (nothing is returned) rather than sent as something else.
#include "model/OSCArg.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace OSCEncode {

using Bytes = std::vector<std::uint8_t>;

// One complete message. The address is written as given (no leading "/" is
// required); without arguments the type-tag string is "," alone.
std::optional<Bytes> message(std::string_view address, std::span<const OSCArg> args);

// One OSC-string: the text, a zero byte, then zero bytes up to a multiple of
// four (one to four zero bytes in all).
std::optional<Bytes> string(std::string_view text);

// Appends zero bytes until the length is a multiple of four.
void pad4(Bytes& bytes);

} // namespace OSCEncode
