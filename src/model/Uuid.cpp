/*
 * Makes random identities and converts between 16 bytes and the 36-character text form. The
 * generator is the one piece of state kept between calls, and each thread has its own, so random()
 * needs no lock. What text() writes, parse() reads back to the same value.
 */
#include "model/Uuid.h"

#include <random>

namespace {

// Gives -1 for anything but a hexadecimal digit; parse() relies on a negative result to refuse the
// text.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Character positions in the text; they match the hyphens text() puts before bytes 4, 6, 8 and 10.
bool isHyphenAt(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

Uuid Uuid::random() {
    // Seeded once per thread from the system's entropy; fast enough for
    // tests that make thousands of entries.
    thread_local std::mt19937_64 gen = [] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
        return std::mt19937_64(seq);
    }();
    std::array<std::uint8_t, 16> b{};
    for (std::size_t i = 0; i < 16; i += 8) {
        std::uint64_t r = gen();
        for (std::size_t k = 0; k < 8; ++k) b[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
    }
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return Uuid(b);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::array<std::uint8_t, 16> b{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < 36; ++i) {
        if (isHyphenAt(i)) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        int hi = hexValue(text[i]);
        int lo = i + 1 < 36 ? hexValue(text[i + 1]) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        // Each group has an even number of digits, so a pair never straddles a hyphen and n ends
        // at exactly 16.
        b[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
        ++i;
    }
    return Uuid(b);
}

std::string Uuid::text() const {
    // Written into place and copied once: the router builds one for every
    // repeat key it checks.
    static const char* digits = "0123456789ABCDEF";
    char out[36];
    std::size_t n = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out[n++] = '-';
        out[n++] = digits[bytes_[i] >> 4];
        out[n++] = digits[bytes_[i] & 0x0F];
    }
    return std::string(out, sizeof out);
}
