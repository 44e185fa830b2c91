#pragma once
// Trimming names the operator typed: Unicode white space and line breaks at
// either end go; anything else, including bytes that are not valid UTF-8,
// stays.
#include <string_view>

namespace WhiteSpace {

bool isSpaceOrBreak(char32_t c);
std::string_view trimmed(std::string_view s);

} // namespace WhiteSpace
