#include "net/Utf8Repair.h"

#include <cstddef>
#include <cstdint>

namespace utf8 {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at s[i], or 0 when the bytes there are
// ill-formed. `consumed` is set to the length of the maximal ill-formed
// subpart in that case (at least 1), so the caller skips exactly that much.
std::size_t sequenceAt(std::string_view s, std::size_t i, std::size_t& consumed) {
    const auto b0 = static_cast<std::uint8_t>(s[i]);
    consumed = 1;
    if (b0 < 0x80) return 1;
    std::size_t need;
    std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 3;
        if (b0 == 0xE0) lo = 0xA0;        // no overlong forms
        else if (b0 == 0xED) hi = 0x9F;   // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 4;
        if (b0 == 0xF0) lo = 0x90;        // no overlong forms
        else if (b0 == 0xF4) hi = 0x8F;   // nothing above U+10FFFF
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < need; ++k) {
        if (i + k >= s.size()) return 0;
        const auto b = static_cast<std::uint8_t>(s[i + k]);
        const std::uint8_t l = k == 1 ? lo : 0x80;
        const std::uint8_t h = k == 1 ? hi : 0xBF;
        if (b < l || b > h) return 0;
        consumed = k + 1;
    }
    return need;
}

} // namespace

std::string repaired(std::string_view bytes) {
    std::size_t i = 0;
    std::size_t consumed = 0;
    // Fast path: most wire text is well-formed; copy it once.
    while (i < bytes.size()) {
        if (static_cast<std::uint8_t>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t n = sequenceAt(bytes, i, consumed);
        if (n == 0) break;
        i += n;
    }
    if (i == bytes.size()) return std::string(bytes);

    std::string out(bytes.substr(0, i));
    out.reserve(bytes.size() + 8);
    while (i < bytes.size()) {
        std::size_t n = sequenceAt(bytes, i, consumed);
        if (n == 0) {
            out += replacement;
            i += consumed;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

} // namespace utf8
