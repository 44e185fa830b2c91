#pragma once
// A device's own words as a monitor row may show them. A device can send
// anything: binary noise, control bytes that would break a log line, a
// "line" a kilobyte long. Pure, for every client that puts what a device
// said into a row.
#include <cstddef>
#include <string>
#include <string_view>

namespace DeviceText {

// The most characters of a device's text a row keeps.
inline constexpr std::size_t maxChars = 120;

// The text with ill-formed UTF-8 shown as U+FFFD, control bytes escaped
// ("\r", "\n", "\t", "\xNN") and, when longer than `limit` characters
// (user-perceived ones), its first `limit` followed by "…".
std::string shown(std::string_view text, std::size_t limit = maxChars);

}  // namespace DeviceText
