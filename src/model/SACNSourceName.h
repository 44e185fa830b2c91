#pragma once
// The name this machine announces as an sACN source, and the fixed 64-byte
// source-name field of every sACN packet it sends. The field holds at most
// 63 bytes of UTF-8 and always ends in a zero byte; it is cut only between
// user-perceived characters, and the cut comes at the first character that
// does not fit, even when a later, shorter one would.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace SACNSourceName {

inline constexpr std::string_view fallback = "Parlane";
inline constexpr std::size_t capacity = 64;

// The name without white space or line breaks around it; the product name
// when nothing is left (or no name is set).
std::string clean(const std::optional<std::string>& name);

// The cleaned name as the zero-padded source-name field.
std::array<std::uint8_t, capacity> bytes(const std::optional<std::string>& name);

} // namespace SACNSourceName
