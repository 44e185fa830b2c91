/*
 * Reads typed text strictly, adding its own sign and shape checks around the number parsers.
 * oscArgs sorts each token into a string, integer or float and uses wholeNumber for the integer
 * case.
 */
#include "ui/editor/FieldReading.h"

#include "model/ActionDSL.h"
#include "model/NumberText.h"
#include "model/WhiteSpace.h"

#include <charconv>
#include <cmath>

namespace FieldReading {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::optional<std::int64_t> wholeNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Requires a digit after the plus; otherwise "+-5" would lose its plus and be parsed as
        // -5.
        if (text.empty() || !isDigit(text.front())) return std::nullopt;
    }
    return NumberText::parseInt64(text);
}

std::string trimmed(std::string_view text) { return std::string(WhiteSpace::trimmedBlanks(text)); }

std::vector<OSCArg> oscArgs(std::string_view text) {
    std::vector<OSCArg> args;
    if (text.empty()) return args;
    for (const auto& token : ActionDSL::tokenizeQuoted(text)) {
        // The order of tests decides the type: a quoted "5" stays a string, a bare 5 becomes an
        // integer, and 2147483648, one past the 32-bit range, goes on to the float test.
        if (token.quoted) {
            args.emplace_back(token.text);
        } else if (NumberText::readsAsInt32(token.text)) {
            args.emplace_back(static_cast<std::int32_t>(*wholeNumber(token.text)));
        } else if (const auto f = NumberText::parseFloat32(token.text)) {
            args.emplace_back(*f);
        } else {
            args.emplace_back(token.text);
        }
    }
    return args;
}

bool isFiniteDecimal(std::string_view text) {
    std::string_view rest = text;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) rest.remove_prefix(1);
    std::size_t i = 0, mantissaDigits = 0;
    while (i < rest.size() && isDigit(rest[i])) ++i, ++mantissaDigits;
    if (i < rest.size() && rest[i] == '.') {
        ++i;
        while (i < rest.size() && isDigit(rest[i])) ++i, ++mantissaDigits;
    }
    // At least one digit is needed on either side of the point: "5." and ".5" pass, "." does not.
    if (mantissaDigits == 0) return false;
    if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
        ++i;
        if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < rest.size() && isDigit(rest[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    if (i != rest.size()) return false;
    // from_chars takes no "+"; the sign does not change finiteness.
    double v = 0;
    // The scan above has already ruled out "inf", "nan" and a second sign, which from_chars would
    // accept. This step catches size: "1e999" has the right shape but is out of range for a
    // double.
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
    return ec == std::errc() && end == rest.data() + rest.size() && std::isfinite(v);
}

}  // namespace FieldReading
