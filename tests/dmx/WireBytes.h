#pragma once
// Small helpers for the DMX wire-format tests: distinctive values to build
// packets from, and a check of built bytes against a table of fields.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wirebytes {

using Bytes = std::vector<std::uint8_t>;

// The text's bytes, zero-filled to `size`.
inline Bytes padded(std::string_view text, std::size_t size) {
    Bytes b(text.begin(), text.end());
    b.resize(size, 0);
    return b;
}

inline Bytes zeros(std::size_t n) { return Bytes(n, 0); }

template <std::size_t N>
Bytes bytesOf(const std::array<std::uint8_t, N>& a) {
    return Bytes(a.begin(), a.end());
}

// CID 10 11 12 ... 1f.
inline std::array<std::uint8_t, 16> cid() {
    std::array<std::uint8_t, 16> c{};
    for (std::size_t i = 0; i < c.size(); ++i) c[i] = static_cast<std::uint8_t>(0x10 + i);
    return c;
}

inline std::array<std::uint8_t, 64> sourceName(std::string_view text) {
    std::array<std::uint8_t, 64> n{};
    for (std::size_t i = 0; i < text.size() && i < 63; ++i) n[i] = static_cast<std::uint8_t>(text[i]);
    return n;
}

// 512 levels that differ from their neighbours and include 0 and 255.
inline std::array<std::uint8_t, 512> levels() {
    std::array<std::uint8_t, 512> l{};
    for (std::size_t i = 0; i < l.size(); ++i) l[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return l;
}

struct Field {
    std::size_t offset;
    Bytes bytes;
    const char* name;
};

// The packet is exactly the fields of the table, in order, one after the
// other with nothing between or after them.
inline void expectLayout(const Bytes& packet, const std::vector<Field>& table) {
    std::size_t next = 0;
    for (const auto& f : table) {
        EXPECT_EQ(f.offset, next) << "the table leaves a gap before " << f.name;
        ASSERT_LE(f.offset + f.bytes.size(), packet.size()) << f.name;
        EXPECT_EQ(Bytes(packet.begin() + static_cast<std::ptrdiff_t>(f.offset),
                        packet.begin() + static_cast<std::ptrdiff_t>(f.offset + f.bytes.size())),
                  f.bytes)
            << f.name << " at offset " << f.offset;
        next = f.offset + f.bytes.size();
    }
    EXPECT_EQ(packet.size(), next) << "packet size";
}

} // namespace wirebytes
