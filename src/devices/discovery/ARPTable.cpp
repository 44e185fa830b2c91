#include "devices/discovery/ARPTable.h"

#include <vector>

namespace ARPTable {

namespace {

bool arpIsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

char arpLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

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
