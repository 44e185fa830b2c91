/*
 * Scans C++ source text in one forward pass and notes the line where a character beyond ASCII that
 * leaves ink is first written. Quoted literals are cut out, decoded to bytes, read as UTF-8 and
 * filtered into a map; a character named by number goes to the same filter directly. Entries go in
 * with emplace, so an earlier use stands against later ones and the order of scanning decides the
 * answer. The folder walk scans file by file in sorted order and merges by the same rule.
 */
#include "ui/plate/SourceTexts.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

namespace sourcetexts {

namespace {

// The cast matters: isalnum is undefined for negative values, which the bytes of UTF-8 text are
// where char is signed.
bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The identifier (or number) that ends just before `at`.
std::string_view wordBefore(std::string_view code, std::size_t at) {
    // With no identifier character just before the place, start stays put and the word is empty.
    std::size_t start = at;
    while (start > 0 && identifierChar(code[start - 1])) --start;
    return code.substr(start, at - start);
}

void putUtf8(std::string& out, char32_t c) { out += QString::fromUcs4(&c, 1).toStdString(); }

// Gives -1 for anything but a hex digit, so callers can use it both as the test and as the value.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes a literal's body stands for, its escapes decoded: \x and octal
// escapes are bytes, \u and \U characters written as UTF-8.
std::string decoded(std::string_view body) {
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        // A backslash that ends the body has nothing to escape and is kept as it stands.
        if (body[i] != '\\' || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        const char e = body[++i];
        if (e == 'x') {
            // Takes as many hex digits as follow, as C++ does, and keeps the low byte. In \xC3\x97
            // the second backslash ends the first escape, giving the bytes C3 and 97, which
            // together are one UTF-8 character.
            unsigned value = 0;
            while (i + 1 < body.size() && hexValue(body[i + 1]) >= 0)
                value = value * 16 + unsigned(hexValue(body[++i]));
            out += char(value & 0xFF);
        } else if (e == 'u' || e == 'U') {
            const std::size_t digits = e == 'u' ? 4 : 8;
            char32_t value = 0;
            for (std::size_t k = 0; k < digits && i + 1 < body.size() && hexValue(body[i + 1]) >= 0; ++k)
                value = value * 16 + char32_t(hexValue(body[++i]));
            putUtf8(out, value);
        } else if (e >= '0' && e <= '7') {
            // One octal digit is already read, so at most two more follow: \303 goes 3, 24, 195,
            // the byte C3.
            unsigned value = unsigned(e - '0');
            for (int k = 0; k < 2 && i + 1 < body.size() && body[i + 1] >= '0' && body[i + 1] <= '7'; ++k)
                value = value * 8 + unsigned(body[++i] - '0');
            out += char(value & 0xFF);
        } else {
            // \n, \t and the like are controls, which draw nothing; \\, \"
            // and \' stand for themselves.
            out += e;
        }
    }
    return out;
}

// Dropping ASCII also drops the letter that the decoder leaves for a control, such as the n of \n.
// Spaces beyond ASCII and private-use characters reach the default and count as drawn.
bool draws(char32_t c) {
    if (c < 0x80) return false;
    switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        default:
            return true;
    }
}

// Takes the literal's bytes whole, because a character may be spread over several byte escapes and
// can be read as UTF-8 only once they are joined.
void keep(std::map<char32_t, int>& out, const std::string& bytes, int line) {
    for (const char32_t c : QString::fromStdString(bytes).toUcs4())
        if (draws(c)) out.emplace(c, line);
}

// The end of a quoted literal whose body starts at `from` (the closing
// quote's place), escapes stepped over.
std::size_t closing(std::string_view code, std::size_t from, char quote) {
    // Stepping two places over a backslash keeps \" from ending the literal. A line break ends the
    // search, so an unclosed quote cannot swallow the lines below it.
    std::size_t i = from;
    while (i < code.size() && code[i] != quote && code[i] != '\n') i += code[i] == '\\' ? 2 : 1;
    // A backslash in the last place steps one past the end, hence the limit.
    return std::min(i, code.size());
}

}  // namespace

std::map<char32_t, int> drawnCharacters(std::string_view code) {
    std::map<char32_t, int> out;
    // The line of a place, counted on from the last place asked for: the
    // places asked for only ever move forward.
    std::size_t counted = 0;
    int line = 1;
    const auto lineAt = [&](std::string_view text, std::size_t at) {
        line += int(std::count(text.begin() + std::ptrdiff_t(counted), text.begin() + std::ptrdiff_t(at), '\n'));
        counted = at;
        return line;
    };
    std::size_t i = 0;
    while (i < code.size()) {
        const std::string_view rest = code.substr(i);
        // Comments are tested before quotes, so an apostrophe in a comment opens no literal. A //
        // inside a string is not seen here, since the string branch jumps past the whole literal.
        if (rest.starts_with("//")) {
            const auto end = code.find('\n', i);
            i = end == std::string_view::npos ? code.size() : end;
        } else if (rest.starts_with("/*")) {
            const auto end = code.find("*/", i + 2);
            i = end == std::string_view::npos ? code.size() : end + 2;
        } else if (code[i] == '"') {
            // The loop has already stepped over any prefix letter by letter, so it is read
            // backwards from the quote.
            const std::string_view word = wordBefore(code, i);
            if (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR") {
                // A raw string: R"delim( … )delim", taken as it stands.
                const auto open = code.find('(', i);
                if (open == std::string_view::npos) break;
                // For R"x(a)x" the delimiter between quote and bracket is x, so the text runs up
                // to )x" and a bare quote inside does not end it.
                const std::string end = ")" + std::string(code.substr(i + 1, open - i - 1)) + "\"";
                const auto stop = code.find(end, open);
                const std::size_t last = stop == std::string_view::npos ? code.size() : stop;
                keep(out, std::string(code.substr(open + 1, last - open - 1)), lineAt(code, i));
                i = std::min(code.size(), last + end.size());
            } else {
                const std::size_t end = closing(code, i + 1, '"');
                keep(out, decoded(code.substr(i + 1, end - i - 1)), lineAt(code, i));
                i = end + 1;
            }
        } else if (code[i] == '\'') {
            const std::string_view word = wordBefore(code, i);
            if (!word.empty() && word != "u" && word != "U" && word != "L" && word != "u8") {
                ++i;  // a digit separator (1'000), not a literal
                continue;
            }
            const std::size_t end = closing(code, i + 1, '\'');
            keep(out, decoded(code.substr(i + 1, end - i - 1)), lineAt(code, i));
            i = end + 1;
        } else if (rest.starts_with("QChar(0x") && (i == 0 || !identifierChar(code[i - 1]))) {
            // Eight is the length of the matched text QChar(0x, so k starts at the first digit.
            std::size_t k = i + 8;
            char32_t value = 0;
            while (k < code.size() && hexValue(code[k]) >= 0) value = value * 16 + char32_t(hexValue(code[k++]));
            if (draws(value)) out.emplace(value, lineAt(code, i));
            i = k;
        } else {
            ++i;
        }
    }
    return out;
}

std::map<char32_t, std::string> drawnCharactersUnder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const auto ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(entry.path());
    }
    // Directory iteration has no set order; sorting makes the file credited with a first use the
    // same on every run.
    std::sort(files.begin(), files.end());
    std::map<char32_t, std::string> out;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string place = std::filesystem::relative(file, folder).string() + ":";
        for (const auto& [c, line] : drawnCharacters(text.str())) out.emplace(c, place + std::to_string(line));
    }
    return out;
}

}  // namespace sourcetexts
