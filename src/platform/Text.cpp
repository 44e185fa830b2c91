/*
 * Runs Unicode work through Qt: UTF-8 comes in, becomes a QString, and the result goes back out as
 * UTF-8. The functions that count or cut text build on one grapheme split, so they agree on where
 * a character ends. Escaping controls is the exception, as it scans the raw bytes without Qt. No
 * state is kept between calls.
 */
#include "platform/Text.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QTextBoundaryFinder>

#include <cstdio>

namespace platform::text {

namespace {
// Invalid UTF-8 turns into U+FFFD here, so text that passes through may come back with other bytes
// than it had.
QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string s(const QString& v) { return v.toStdString(); }
}  // namespace

std::vector<std::string> graphemes(std::string_view utf8) {
    std::vector<std::string> out;
    QString str = q(utf8);
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, str);
    qsizetype start = 0;
    // Boundaries are UTF-16 positions in str, not byte offsets. For "e", U+0301, "x" they come as
    // 2 and 3, giving two clusters; empty text gives -1 at once and so no cluster.
    for (qsizetype next = f.toNextBoundary(); next != -1; next = f.toNextBoundary()) {
        if (next > start) out.push_back(s(str.mid(start, next - start)));
        start = next;
    }
    return out;
}

std::size_t graphemeCount(std::string_view utf8) { return graphemes(utf8).size(); }

std::string firstGraphemes(std::string_view utf8, std::size_t n) {
    std::string out;
    auto gs = graphemes(utf8);
    for (std::size_t i = 0; i < gs.size() && i < n; ++i) out += gs[i];
    return out;
}

std::string prefixWithinBytes(std::string_view utf8, std::size_t maxBytes) {
    std::string out;
    for (const auto& g : graphemes(utf8)) {
        // Stops at the first cluster that does not fit, since skipping it for a shorter later one
        // would no longer give a prefix. With maxBytes 2, "a" and a two-byte "é" need 3, so only
        // "a" is returned.
        if (out.size() + g.size() > maxBytes) break;
        out += g;
    }
    return out;
}

std::string canonicalKey(std::string_view utf8) { return s(q(utf8).normalized(QString::NormalizationForm_D)); }

bool canonicallyEqual(std::string_view a, std::string_view b) {
    // Identical bytes need no decomposition.
    if (a == b) return true;
    return canonicalKey(a) == canonicalKey(b);
}

std::string lowercase(std::string_view utf8) { return s(q(utf8).toLower()); }

bool isNumeric(char32_t c) {
    // isDigit covers decimal digits only; the two categories add characters such as the Roman
    // numeral U+2167 and the fraction U+00BD.
    return QChar::isDigit(c) || QChar::category(c) == QChar::Number_Letter || QChar::category(c) == QChar::Number_Other;
}

bool isLetterOrDigit(char32_t c) { return QChar::isLetterOrNumber(c); }

std::u32string codePoints(std::string_view utf8) {
    auto ucs4 = q(utf8).toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

std::string escapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because a signed char would make bytes from 0x80 up negative, and they would
        // pass the test for controls below 0x20.
        const auto c = static_cast<unsigned char>(text[i]);
        // The controls above ASCII (U+0080 to U+009F, C2 80 to C2 9F): U+0085
        // ends a line for many readers, and a terminal reads U+009B as the
        // start of an escape sequence, as it reads ESC [. The line and
        // paragraph separators U+2028 and U+2029 (E2 80 A8, A9) end a line too.
        if (c == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(next));
                out += buf;
                ++i;
                continue;
            }
        }
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
            continue;
        }
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            // Other bytes of multi-byte characters pass unchanged, one at a time.
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace platform::text
