#pragma once
// Names carried in fixed-size fields of DMX packets (the sACN source name,
// the Art-Net short name): the bytes up to the first zero byte, or the whole
// field when it has none, taken as UTF-8. A sender's bad bytes never refuse
// the packet; each one shows as U+FFFD instead.
#include <cstdint>
#include <span>
#include <string>

namespace WireText {

std::string zeroEnded(std::span<const std::uint8_t> field);

} // namespace WireText
