#pragma once
// Writing a JSON value as the show model's text. The form is fixed so that a
// value written twice gives the same bytes:
//   - object keys in byte order (nlohmann::json keeps them sorted);
//   - pretty: one member or element per line, two blanks of indent per
//     level, "key" : value, empty objects and lists as {} and []; no line
//     feed after the last brace. Compact: no blanks or line feeds at all;
//   - strings with the standard JSON escapes, every "/" written as "\/",
//     other control characters as \u00XX, everything else as UTF-8 (a byte
//     that is not UTF-8 is written as U+FFFD, so the file always reads back);
//   - integers as JSON integers; floating-point values in their shortest
//     round-trip form, ".0" on whole values, exponent form for very large and
//     very small magnitudes (NumberText::shortest), never the locale's form.
// JSON cannot hold NaN or infinity: a value holding one is refused with an
// error naming its key path, and nothing is written, so a save never
// produces a file that fails to load.
#include <nlohmann/json.hpp>

#include <string>

namespace jsonio {

enum class Style { pretty, compact };

struct WriteResult {
    std::string text;   // empty when refused
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

WriteResult writeText(const nlohmann::json& value, Style style = Style::pretty);

// One string as a JSON string literal (quotes included), escaped as above.
std::string quotedString(std::string_view s);

} // namespace jsonio
