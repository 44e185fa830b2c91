/*
 * Cuts a fixed-size field at its first zero byte and returns what precedes it as UTF-8, decoding
 * and re-encoding only when some byte is 0x80 or above.
 */
#include "dmx/WireText.h"

#include "platform/Text.h"

#include <algorithm>
#include <string_view>

namespace WireText {

namespace {

void append(std::string& out, char32_t c) {
    auto put = [&out](unsigned v) { out.push_back(static_cast<char>(v)); };
    const auto v = static_cast<unsigned>(c);
    if (v < 0x80) {
        put(v);
    } else if (v < 0x800) {
        put(0xC0 | (v >> 6));
        put(0x80 | (v & 0x3F));
    } else if (v < 0x10000) {
        // U+FFFD takes this branch: 0xF, 0x3F and 0x3D fill the three bytes, giving EF BF BD.
        put(0xE0 | (v >> 12));
        put(0x80 | ((v >> 6) & 0x3F));
        put(0x80 | (v & 0x3F));
    } else {
        put(0xF0 | (v >> 18));
        put(0x80 | ((v >> 12) & 0x3F));
        put(0x80 | ((v >> 6) & 0x3F));
        put(0x80 | (v & 0x3F));
    }
}

} // namespace

std::string zeroEnded(std::span<const std::uint8_t> field) {
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    const std::string_view raw(reinterpret_cast<const char*>(field.data()),
                               static_cast<std::size_t>(end - field.begin()));
    // Plain ASCII, the usual case, needs no decoding.
    if (std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(raw);
    std::string out;
    // Each bad byte grows to the three bytes of U+FFFD, so the result can be longer than the
    // field.
    for (char32_t c : platform::text::codePoints(raw)) append(out, c);
    return out;
}

} // namespace WireText
