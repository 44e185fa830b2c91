#pragma once
// Trimming names the operator typed: Unicode white space and line breaks at
// either end go (or, for names that never span lines, only the blanks);
// anything else, including bytes that are not valid UTF-8, stays.
#include <string_view>

namespace WhiteSpace {

bool isSpaceOrBreak(char32_t c);
std::string_view trimmed(std::string_view s);

// The blanks of one line: the tab and the Unicode space separators (the
// no-break space a pasted name can carry among them). Line breaks are not
// blanks.
bool isBlank(char32_t c);
// The text without the blanks at either end; a line break at an end stays.
std::string_view trimmedBlanks(std::string_view s);

}  // namespace WhiteSpace
