#pragma once
// Unicode helpers for the model and the codecs, in std::string (UTF-8) terms:
// user-perceived characters (grapheme clusters), canonical equivalence,
// lowercase, and the numeric and letter-or-digit classes.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

// The grapheme clusters of the text, each as its UTF-8 bytes.
std::vector<std::string> graphemes(std::string_view utf8);
std::size_t graphemeCount(std::string_view utf8);
// The first n grapheme clusters (the whole text when it has fewer).
std::string firstGraphemes(std::string_view utf8, std::size_t n);
// The longest prefix of whole grapheme clusters that fits in maxBytes.
std::string prefixWithinBytes(std::string_view utf8, std::size_t maxBytes);

// True when both texts are the same under Unicode canonical equivalence
// ("é" precomposed equals "e" + combining acute).
bool canonicallyEqual(std::string_view a, std::string_view b);
// Canonical decomposition, for use as a comparison key.
std::string canonicalKey(std::string_view utf8);

std::string lowercase(std::string_view utf8);

// Classes of one code point.
bool isNumeric(char32_t c);
bool isLetterOrDigit(char32_t c);
// Code points of a UTF-8 text (invalid bytes become U+FFFD).
std::u32string codePoints(std::string_view utf8);

// A text from outside kept to one line and free of control characters:
// line breaks and tabs as "\n", "\r", "\t", other controls below 0x80 as
// "\xNN", the controls U+0080 to U+009F as "\u0080" to "\u009F" (U+0085
// ends a line, U+009B starts a terminal's escape sequence), and the line and
// paragraph separators U+2028 and U+2029 as "\u2028" and "\u2029".
std::string escapeControls(std::string_view text);

}  // namespace platform::text
