/*
 * Turns a JSON value into text by walking it depth first and appending to one output string.
 * Writer::write emits scalars itself and hands arrays and objects to writeArray and writeObject,
 * which call write again for their elements, one depth further. Alongside the text they keep the
 * key path of the current element, used only when a value is refused. A refusal returns false up
 * through the whole recursion, and writeText then drops the partial text and returns just the
 * error.
 */
#include "model/JsonWriter.h"

#include "model/NumberText.h"

#include <cmath>

namespace jsonio {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are
// not one (overlong forms, surrogates and values above U+10FFFF refused).
std::size_t utf8Length(std::string_view s, std::size_t i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    std::size_t n;
    char32_t cp;
    if (c < 0x80) return 1;
    // C0 and C1 could only start overlong two-byte forms, and F5 and up lie beyond U+10FFFF, so
    // neither is accepted as a first byte.
    if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; }
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: for E2 80 A6, cp goes 0x2, 0x80, 0x2026.
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Lead bytes E0 and ED still allow bad values: E0 80 80 decodes to 0, which is overlong, and
    // ED A0 80 to the surrogate 0xD800.
    if (n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return 0;
    if (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return 0;
    return n;
}

void appendQuoted(std::string& out, std::string_view s) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
        case '"': out += "\\\""; ++i; continue;
        case '\\': out += "\\\\"; ++i; continue;
        case '/': out += "\\/"; ++i; continue;
        case '\b': out += "\\b"; ++i; continue;
        case '\f': out += "\\f"; ++i; continue;
        case '\n': out += "\\n"; ++i; continue;
        case '\r': out += "\\r"; ++i; continue;
        case '\t': out += "\\t"; ++i; continue;
        default: break;
        }
        if (c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0x0F];
            ++i;
            continue;
        }
        std::size_t n = utf8Length(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not UTF-8
            // Only one byte is skipped, so decoding picks up again at the next valid character; a
            // text ending in a cut-off E2 80 gives two U+FFFD.
            ++i;
            continue;
        }
        out.append(s.substr(i, n));
        i += n;
    }
    out += '"';
}

class Writer {
public:
    explicit Writer(Style style) : pretty_(style == Style::pretty) {}

    // False (with error_ set) when the value holds something JSON cannot.
    bool write(const nlohmann::json& v, int depth) {
        using T = nlohmann::json::value_t;
        switch (v.type()) {
        case T::null: out_ += "null"; return true;
        case T::boolean: out_ += v.get<bool>() ? "true" : "false"; return true;
        case T::number_integer: out_ += NumberText::integer(v.get<std::int64_t>()); return true;
        case T::number_unsigned: out_ += std::to_string(v.get<std::uint64_t>()); return true;
        case T::number_float: {
            double d = v.get<double>();
            if (!std::isfinite(d)) {
                error_ = where() + "holds " + std::string(std::isnan(d) ? "NaN (not a number)" : "an infinite number") +
                         ", which a JSON file cannot store; nothing was written";
                return false;
            }
            out_ += NumberText::shortest(d);
            return true;
        }
        case T::string: appendQuoted(out_, v.get_ref<const std::string&>()); return true;
        case T::array: return writeArray(v, depth);
        case T::object: return writeObject(v, depth);
        default:
            error_ = where() + "holds a value JSON cannot store; nothing was written";
            return false;
        }
    }

    std::string out_;
    std::string error_;

private:
    std::string where() const { return path_.empty() ? "the value " : path_ + " "; }

    void newline(int depth) {
        if (!pretty_) return;
        out_ += '\n';
        out_.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    bool writeArray(const nlohmann::json& v, int depth) {
        // Returns before newline is called, so an empty list stays [] in pretty form instead of
        // spreading its brackets over two lines.
        if (v.empty()) { out_ += "[]"; return true; }
        out_ += '[';
        std::size_t i = 0;
        for (const auto& e : v) {
            if (i > 0) out_ += ',';
            newline(depth + 1);
            std::size_t mark = path_.size();
            path_ += "[" + std::to_string(i) + "]";
            if (!write(e, depth + 1)) return false;
            // Cut back to the parent's path, or the next element would be reported as [0][1]
            // instead of [1]. On failure the path can stay as it is, since error_ is already
            // built.
            path_.resize(mark);
            ++i;
        }
        newline(depth);
        out_ += ']';
        return true;
    }

    bool writeObject(const nlohmann::json& v, int depth) {
        if (v.empty()) { out_ += "{}"; return true; }
        out_ += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) out_ += ',';
            first = false;
            newline(depth + 1);
            appendQuoted(out_, it.key());
            out_ += pretty_ ? " : " : ":";
            std::size_t mark = path_.size();
            // The path takes the key unescaped, unlike the text, and no dot at the root.
            if (!path_.empty()) path_ += '.';
            path_ += it.key();
            if (!write(it.value(), depth + 1)) return false;
            path_.resize(mark);
        }
        newline(depth);
        out_ += '}';
        return true;
    }

    bool pretty_;
    std::string path_;
};

} // namespace

WriteResult writeText(const nlohmann::json& value, Style style) {
    Writer w(style);
    if (!w.write(value, 0)) return WriteResult{{}, w.error_};
    return WriteResult{std::move(w.out_), {}};
}

std::string quotedString(std::string_view s) {
    std::string out;
    appendQuoted(out, s);
    return out;
}

} // namespace jsonio
