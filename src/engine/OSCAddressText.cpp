#include "engine/OSCAddressText.h"

#include <cstdint>
#include <cstdio>

namespace OSCAddressText {

std::string grouped(std::size_t count) {
    std::string digits = std::to_string(count);
    for (auto at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
    return digits;
}

std::string quoted(std::string_view address) {
    if (address.size() <= quotedBytes) return std::string(address);
    std::size_t cut = quotedBytes;
    // Back to the start of a character (at most three bytes back): never
    // inside a UTF-8 sequence.
    for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(address[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    std::string text(address.substr(0, cut));
    text += "\u2026 (" + grouped(address.size()) + " bytes)";
    return text;
}

std::string throttleKey(std::string_view address) {
    std::string key = "osc/";
    if (address.size() <= quotedBytes) return key.append(address);
    // FNV-1a over the whole address: the same in every run, and cheap next
    // to reading the datagram.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : address) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return key + quoted(address) + " #" + hex;
}

}  // namespace OSCAddressText
