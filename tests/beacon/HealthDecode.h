/*
 * Decodes one health message from raw bytes into a Health, or gives nothing if the layout is off.
 * decodeHealth() pulls the fields through a HealthWireReader in wire order, each read moving `at`
 * past what it took. The first failure sets `bad`, later reads then return empty or zero without
 * touching the buffer, and one check at the end covers them all.
 */
#pragma once
// A strict reader of the health message, as a companion decodes it: every
// padding byte checked, nothing left over.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace beacontest {

struct Health {
    std::string version;
    std::int32_t on = -1;
    std::string status, lastIn, lastOut, doc, host;
    std::int32_t count = 0, lastInAt = 0, lastOutAt = 0;
    std::string decks;
};

struct HealthWireReader {
    const std::vector<std::uint8_t>& b;
    std::size_t at = 0;
    bool bad = false;

    std::string str() {
        if (bad) return {};
        std::size_t end = at;
        while (end < b.size() && b[end] != 0) ++end;
        if (end >= b.size()) {
            bad = true;
            return {};
        }
        std::string s(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(end));
        // Text, its zero byte and padding fill a multiple of four: "booth" at offset 0 ends at 5
        // and the next field starts at 8.
        std::size_t next = end + 1;
        while (next % 4 != 0) ++next;
        if (next > b.size()) bad = true;
        for (std::size_t i = end; !bad && i < next; ++i)
            if (b[i] != 0) bad = true;
        at = next;
        return s;
    }
    std::int32_t i32() {
        if (bad || at + 4 > b.size()) {
            bad = true;
            return 0;
        }
        // Big-endian: bytes 0, 0, 1, 2 give 258.
        std::uint32_t u = 0;
        for (int k = 0; k < 4; ++k) u = (u << 8) | b[at + static_cast<std::size_t>(k)];
        at += 4;
        return static_cast<std::int32_t>(u);
    }
};

inline std::optional<Health> decodeHealth(const std::vector<std::uint8_t>& bytes) {
    HealthWireReader r{bytes};
    if (r.str() != "/parlane/health" || r.str() != ",sisssssiiis") return std::nullopt;
    Health h;
    h.version = r.str();
    h.on = r.i32();
    h.status = r.str();
    h.lastIn = r.str();
    h.lastOut = r.str();
    h.doc = r.str();
    h.host = r.str();
    h.count = r.i32();
    h.lastInAt = r.i32();
    h.lastOutAt = r.i32();
    h.decks = r.str();
    if (r.bad || r.at != bytes.size()) return std::nullopt;
    return h;
}

}  // namespace beacontest
