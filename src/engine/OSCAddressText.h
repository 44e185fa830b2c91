#pragma once
// An OSC address as the rows tell it and as the row throttle keys it. A
// peer may send addresses of tens of kilobytes: a row quotes the first few
// hundred bytes of one and says its whole length, so no peer sets how many
// bytes the log takes a second, and the throttle keeps no more of it than
// that. Cues still match the whole address.
#include <cstddef>
#include <string>
#include <string_view>

namespace OSCAddressText {

// The most bytes of an address a row quotes.
inline constexpr std::size_t quotedBytes = 200;
// The longest address a row offers as the trigger of a new cue: the
// Monitor keeps thousands of rows, each with its offer whole.
inline constexpr std::size_t offeredBytes = 1024;

// The address whole when it has at most quotedBytes; else its first bytes,
// cut between characters, then "…" and its whole length:
// "/huge/xxxx… (65,499 bytes)".
std::string quoted(std::string_view address);

// The key the rows of this address fold under in the row throttle: "osc/"
// and the address whole when it is quoted whole; else its quote and a hash
// of all of it, so long addresses that begin alike stay apart.
std::string throttleKey(std::string_view address);

// A count in decimal with a comma between each three digits: "65,499".
std::string grouped(std::size_t count);

}  // namespace OSCAddressText
