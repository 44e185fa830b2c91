#include "model/DeckRecordText.h"

#include "platform/Text.h"

namespace DeckRecord {

namespace {

// Width folding: the full-width ASCII forms and the ideographic space.
char32_t foldWidth(char32_t c) {
    if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFF01 + 0x21;
    if (c == 0x3000) return U' ';
    return c;
}

bool isKept(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'-' ||
           c == U'.';
}

bool isTrimmed(char c) { return c == '_' || c == '.' || c == '-'; }

} // namespace

std::string sanitizePrefix(std::string_view text) {
    // Canonical decomposition splits a letter from its accents; the accents
    // are then dropped with every other character that is not kept.
    std::u32string cps = platform::text::codePoints(platform::text::canonicalKey(text));
    std::string out;
    bool pendingSeparator = false;
    for (char32_t raw : cps) {
        char32_t c = foldWidth(raw);
        if (isKept(c)) {
            if (pendingSeparator && !out.empty()) out += '_';
            out += static_cast<char>(c);
            pendingSeparator = false;
        } else if (c == U'\t' || c == U' ' || c == U'_') {
            pendingSeparator = true;
        }
    }
    std::size_t start = 0;
    while (start < out.size() && isTrimmed(out[start])) ++start;
    out.erase(0, start);
    if (out.size() > maxPrefix) out.resize(maxPrefix);
    while (!out.empty() && isTrimmed(out.back())) out.pop_back();
    return out;
}

std::string optionsText(bool stampTimeOfDay, bool nameClip, std::string_view namePrefix) {
    std::string out;
    if (stampTimeOfDay) out += " \u00B7 timecode = time of day";
    if (nameClip) {
        std::string prefix = sanitizePrefix(namePrefix);
        out += " \u00B7 clip ";
        out += prefix.empty() ? "<date>_<time>" : prefix + "_<date>_<time>";
    }
    return out;
}

} // namespace DeckRecord
