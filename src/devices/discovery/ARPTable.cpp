#include "devices/discovery/ARPTable.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ARPTable {

namespace {

bool arpIsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

char arpLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool arpIsBlank(char c) { return c == ' ' || c == '\t'; }

// The pieces of a text between separators, empty ones left out.
template <typename Sep>
std::vector<std::string_view> arpPieces(std::string_view text, Sep isSep) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSep(text[i])) ++i;
        std::size_t j = i;
        while (j < text.size() && !isSep(text[j])) ++j;
        if (j > i) out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

// A decimal number 0-255 of digits only (any number of them).
bool arpIsOctet(std::string_view piece) {
    if (piece.empty()) return false;
    unsigned v = 0;
    for (char c : piece) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
        if (v > 255) return false;
    }
    return true;
}

// Four dotted numbers 0-255; empty pieces between dots are passed over, as
// the tool's own readers always have.
bool arpIsAddress(std::string_view text) {
    const auto pieces = arpPieces(text, [](char c) { return c == '.'; });
    if (pieces.size() != 4) return false;
    for (auto p : pieces)
        if (!arpIsOctet(p)) return false;
    return true;
}

// The kernel's flags column: "0x" and hexadecimal digits.
std::optional<std::uint32_t> arpFlags(std::string_view text) {
    if (text.size() < 3 || text.size() > 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return std::nullopt;
    std::uint32_t v = 0;
    for (char c : text.substr(2)) {
        const char l = arpLower(c);
        if (l >= '0' && l <= '9') {
            v = v * 16 + static_cast<std::uint32_t>(l - '0');
        } else if (l >= 'a' && l <= 'f') {
            v = v * 16 + static_cast<std::uint32_t>(l - 'a' + 10);
        } else {
            return std::nullopt;
        }
    }
    return v;
}

// The kernel's mark of an entry whose neighbour answered (ATF_COM).
constexpr std::uint32_t arpComplete = 0x2;

}  // namespace

Table parse(std::string_view text) {
    Table table;
    for (std::string_view line : arpPieces(text, [](char c) { return c == '\n'; })) {
        const auto open = line.find('(');
        if (open == std::string_view::npos) continue;
        const auto close = line.find(')', open + 1);
        if (close == std::string_view::npos) continue;
        const std::string_view address = line.substr(open + 1, close - open - 1);
        if (!arpIsAddress(address)) continue;
        const auto at = line.find(" at ", close);
        if (at == std::string_view::npos) continue;
        const auto words = arpPieces(line.substr(at + 4), arpIsBlank);
        std::string mac = normalise(words.empty() ? std::string_view() : words.front());
        if (mac.empty()) continue;
        table[std::string(address)] = std::move(mac);
    }
    return table;
}

Table parseKernel(std::string_view text) {
    Table table;
    for (std::string_view line : arpPieces(text, [](char c) { return c == '\n'; })) {
        const auto fields = arpPieces(line, arpIsBlank);
        // address, hardware type, flags, MAC, mask, device
        if (fields.size() < 4 || !arpIsAddress(fields[0])) continue;
        const auto flags = arpFlags(fields[2]);
        if (!flags || (*flags & arpComplete) == 0) continue;
        std::string mac = normalise(fields[3]);
        if (mac.empty()) continue;
        table[std::string(fields[0])] = std::move(mac);
    }
    return table;
}

std::string normalise(std::string_view text) {
    // Only ASCII letters are lowered: any other byte is no hexadecimal digit
    // and refuses the text below, so a look-alike digit (a full-width one)
    // never reaches a stored MAC that the table's plain digits would not
    // match.
    std::vector<std::string> groups;
    std::string group;
    auto close = [&] {
        if (!group.empty()) groups.push_back(std::move(group));
        group.clear();
    };
    for (char c : text) {
        if (c == ':' || c == '-') {
            close();
        } else {
            group.push_back(arpLower(c));
        }
    }
    close();
    if (groups.size() != 6) return {};
    std::string out;
    out.reserve(17);
    for (const std::string& g : groups) {
        if (g.size() > 2) return {};
        for (char c : g) {
            if (!arpIsHexDigit(c)) return {};
        }
        if (!out.empty()) out.push_back(':');
        if (g.size() == 1) out.push_back('0');
        out += g;
    }
    return out;
}

}  // namespace ARPTable
