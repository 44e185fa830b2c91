#pragma once
// Small builders of OSC test bytes, written independently of the encoder
// under test.
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace oscbytes {

using Bytes = std::vector<std::uint8_t>;

inline Bytes raw(std::string_view s) { return Bytes(s.begin(), s.end()); }

inline Bytes be32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// An OSC-string: the text, then one to four zero bytes.
inline Bytes ostr(std::string_view s) {
    Bytes b = raw(s);
    do b.push_back(0); while (b.size() % 4 != 0);
    return b;
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A message to an address, without arguments.
inline Bytes message(std::string_view address) { return cat({ostr(address), ostr(",")}); }

// A bundle with a zero time tag holding the given elements.
inline Bytes bundle(std::initializer_list<Bytes> elements) {
    Bytes out = cat({raw(std::string_view("#bundle\0", 8)), Bytes(8, 0)});
    for (const auto& e : elements) {
        auto size = be32(static_cast<std::uint32_t>(e.size()));
        out.insert(out.end(), size.begin(), size.end());
        out.insert(out.end(), e.begin(), e.end());
    }
    return out;
}

// The same from a list made at run time.
inline Bytes bundleOf(const std::vector<Bytes>& elements) {
    Bytes out = cat({raw(std::string_view("#bundle\0", 8)), Bytes(8, 0)});
    for (const auto& e : elements) {
        auto size = be32(static_cast<std::uint32_t>(e.size()));
        out.insert(out.end(), size.begin(), size.end());
        out.insert(out.end(), e.begin(), e.end());
    }
    return out;
}

} // namespace oscbytes
