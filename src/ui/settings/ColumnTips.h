#pragma once
// The tool tip of an editable cell of the Settings tables, by its column
// identifier (a table prefix, a hyphen and a field word). The rules are
// tried in order and the first that matches wins; a column no rule names
// has no tip (the empty text).
#include <string>
#include <string_view>

namespace ColumnTips {

std::string columnTip(std::string_view column);

}  // namespace ColumnTips
