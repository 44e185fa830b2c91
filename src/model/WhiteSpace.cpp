#include "model/WhiteSpace.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace WhiteSpace {

namespace {

// The code point at s[i] and its length in bytes; a byte that does not start
// a well-formed sequence stands for itself (and is never white space).
std::pair<char32_t, std::size_t> decodeAt(std::string_view s, std::size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return {b, 1};
    std::size_t len = b >= 0xF8 ? 0 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    if (len == 0 || i + len > s.size()) return {0xFFFD, 1};
    char32_t c = b & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        auto cont = static_cast<unsigned char>(s[i + k]);
        if ((cont & 0xC0) != 0x80) return {0xFFFD, 1};
        c = (c << 6) | (cont & 0x3F);
    }
    // An over-long form (C0 A0 for a space), a surrogate or a value past
    // U+10FFFF is malformed too: it must not pass for the character it
    // spells, or a trim would drop bytes the rest of the program keeps.
    static constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < shortest[len] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return {0xFFFD, 1};
    return {c, len};
}

}  // namespace

// The blanks of one line: the tab, the space and the other Unicode space
// separators.
bool isBlank(char32_t c) {
    if (c >= 0x2000 && c <= 0x200A) return true;
    switch (c) {
        case 0x09:
        case 0x20:
        case 0xA0:
        case 0x1680:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return false;
    }
}

// Unicode white space and line breaks: the blanks, line feed through
// carriage return, next line, and the line and paragraph separators.
bool isSpaceOrBreak(char32_t c) {
    if (isBlank(c)) return true;
    if (c >= 0x0A && c <= 0x0D) return true;
    return c == 0x85 || c == 0x2028 || c == 0x2029;
}

namespace {

template <class Drop>
std::string_view trimmedOf(std::string_view s, Drop drop) {
    std::size_t start = s.size();
    std::size_t end = 0;
    for (std::size_t i = 0; i < s.size();) {
        auto [c, len] = decodeAt(s, i);
        if (!drop(c)) {
            start = std::min(start, i);
            end = i + len;
        }
        i += len;
    }
    return start < end ? s.substr(start, end - start) : std::string_view{};
}

}  // namespace

std::string_view trimmed(std::string_view s) { return trimmedOf(s, isSpaceOrBreak); }

std::string_view trimmedBlanks(std::string_view s) { return trimmedOf(s, isBlank); }

}  // namespace WhiteSpace
