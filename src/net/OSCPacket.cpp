/*
 * Finds how long an OSC packet in a byte buffer is, and decodes it. measure looks at the head and
 * hands the bytes to measureBundle, which hops from element size to element size, or to
 * measureMessage, which walks the type tags and adds up the data they announce. bundleViews cuts a
 * bundle into elements; address and arguments read a single message. Strings are stepped over with
 * paddedAt, whose next offset is where the following part starts. The loops go on only while their
 * offset is within the buffer size, because the unsigned subtractions from that size would
 * otherwise wrap.
 */
#include "net/OSCPacket.h"

#include "net/Utf8Repair.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace OSCPacket {

namespace {

struct Padded {
    std::size_t begin;  // first byte of the text
    std::size_t end;    // its terminating zero byte
    std::size_t next;   // first byte after the padding
};

// The OSC-string at offset o: its text runs to the first zero byte, and the
// zero padding up to a multiple of four must be present.
std::optional<Padded> paddedAt(View b, std::size_t o) {
    if (o >= b.size()) return std::nullopt;
    const auto* z = static_cast<const std::uint8_t*>(std::memchr(b.data() + o, 0, b.size() - o));
    if (!z) return std::nullopt;
    const std::size_t end = static_cast<std::size_t>(z - b.data());
    // The + 1 is the terminator and the + 3 rounds up: with o = 8 and the text abcd, end is 12 and
    // next is 16. The rounding counts from o, not from the start of the buffer.
    const std::size_t next = o + (((end - o) + 1 + 3) & ~std::size_t{3});
    if (next > b.size()) return std::nullopt;
    return Padded{o, end, next};
}

std::uint32_t be32(View b, std::size_t o) {
    return (std::uint32_t{b[o]} << 24) | (std::uint32_t{b[o + 1]} << 16) | (std::uint32_t{b[o + 2]} << 8) |
           std::uint32_t{b[o + 3]};
}

std::string_view textOf(View b, std::size_t from, std::size_t to) {
    return {reinterpret_cast<const char*>(b.data() + from), to - from};
}

bool startsWithBundleTag(View b) {
    return b.size() >= bundleTag.size() && std::equal(bundleTag.begin(), bundleTag.end(), b.begin(),
                                                      [](char t, std::uint8_t c) { return static_cast<std::uint8_t>(t) == c; });
}

// The byte as the character of that code point, in UTF-8.
std::string codePointText(std::uint8_t c) {
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    // Two bytes are enough for 0x80 to 0xFF: 0xE9 becomes 0xC3 0xA9.
    return {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
}

Measure measureBundle(View b) {
    if (b.size() < 16) return Incomplete{};
    const std::uint64_t size = b.size();
    std::uint64_t o = 16;
    while (size - o >= 4) {
        const std::uint32_t n = be32(b, static_cast<std::size_t>(o));
        // The head of a following packet can be read here as a size: #bun ends in 0x6E, which
        // leaves a remainder of 2, so the loop stops and the byte test below sees the '#'.
        if (n % 4 != 0 || n == 0) break;
        if (o + 4 + n > size) return Incomplete{};
        o += 4 + n;
    }
    // The 16 bytes of head alone never count as complete, because elements may still follow.
    if (o == 16) return Incomplete{};
    if (o == size) return Complete{static_cast<std::size_t>(size)};
    const std::uint8_t next = b[static_cast<std::size_t>(o)];
    if (next == '#' || next == '/') return Complete{static_cast<std::size_t>(o)};
    return Incomplete{};
}

Measure measureMessage(View b) {
    const auto addr = paddedAt(b, 0);
    // When the address ends the buffer, its tag list may still arrive, so the answer waits for the
    // next byte.
    if (!addr || addr->next >= b.size()) return Incomplete{};
    if (b[addr->next] != ',') return Unsizeable{"no typetag list after the address"};
    const auto tags = paddedAt(b, addr->next);
    if (!tags) return Incomplete{};

    const std::uint64_t size = b.size();
    std::uint64_t o = tags->next;
    for (std::size_t t = tags->begin + 1; t < tags->end; ++t) {
        const std::uint8_t tag = b[t];
        switch (tag) {
        case 'i': case 'f': case 'c': case 'r': case 'm':
            o += 4;
            break;
        case 'h': case 'd': case 't':
            o += 8;
            break;
        case 's': case 'S': {
            if (o > size) return Incomplete{};
            const auto s = paddedAt(b, static_cast<std::size_t>(o));
            if (!s) return Incomplete{};
            o = s->next;
            break;
        }
        case 'b': {
            if (o + 4 > size) return Incomplete{};
            const std::uint64_t n = be32(b, static_cast<std::size_t>(o));
            // Blob data is padded to four: n = 5 adds 4 + 8 = 12. In 64 bits even the largest n
            // rounds up without wrapping to zero.
            o += 4 + ((n + 3) & ~std::uint64_t{3});
            break;
        }
        case 'T': case 'F': case 'N': case 'I': case '[': case ']':
            break;
        default:
            // Without a width the start of the next packet cannot be found, and more bytes would
            // not change that.
            return Unsizeable{"typetag '" + codePointText(tag) + "' has no known width"};
        }
        if (o > size) return Incomplete{};
    }
    if (o > size) return Incomplete{};
    return Complete{static_cast<std::size_t>(o)};
}

} // namespace

std::optional<std::vector<View>> bundleViews(View b) {
    if (!isBundle(b)) return std::nullopt;
    std::vector<View> out;
    const std::uint64_t size = b.size();
    std::uint64_t o = 16;
    while (size - o >= 4) {
        const std::uint32_t n = be32(b, static_cast<std::size_t>(o));
        // Unlike in measureBundle, a size that is not a multiple of four is accepted.
        if (n == 0 || o + 4 + n > size) break;
        out.push_back(b.subspan(static_cast<std::size_t>(o + 4), n));
        o += 4 + n;
    }
    return out;
}

bool isBundle(View b) { return b.size() >= 16 && startsWithBundleTag(b); }

std::optional<std::vector<Bytes>> bundleElements(View b) {
    auto views = bundleViews(b);
    if (!views) return std::nullopt;
    std::vector<Bytes> out;
    out.reserve(views->size());
    for (const auto& v : *views) out.emplace_back(v.begin(), v.end());
    return out;
}

std::optional<std::string> address(View b) {
    if (b.empty() || b[0] != '/') return std::nullopt;
    // Only the terminator is needed, not the padding, so an address can be read from bytes that
    // arguments refuses.
    const auto* z = static_cast<const std::uint8_t*>(std::memchr(b.data(), 0, b.size()));
    if (!z) return std::nullopt;
    return utf8::repaired(textOf(b, 0, static_cast<std::size_t>(z - b.data())));
}

std::optional<std::vector<OSCArg>> arguments(View b) {
    if (b.empty() || b[0] != '/') return std::nullopt;
    const auto addr = paddedAt(b, 0);
    if (!addr) return std::nullopt;
    std::vector<OSCArg> out;
    if (addr->next >= b.size() || b[addr->next] != ',') return out;
    const auto tags = paddedAt(b, addr->next);
    if (!tags) return std::nullopt;

    std::size_t o = tags->next;
    for (std::size_t t = tags->begin + 1; t < tags->end; ++t) {
        switch (b[t]) {
        case 'i':
            if (b.size() - o < 4) return std::nullopt;
            out.emplace_back(static_cast<std::int32_t>(be32(b, o)));
            o += 4;
            break;
        case 'f':
            if (b.size() - o < 4) return std::nullopt;
            out.emplace_back(std::bit_cast<float>(be32(b, o)));
            o += 4;
            break;
        case 's': case 'S': {
            const auto s = paddedAt(b, o);
            if (!s) return std::nullopt;
            out.emplace_back(utf8::repaired(textOf(b, s->begin, s->end)));
            o = s->next;
            break;
        }
        case 'T': case 'F': case 'N': case 'I':
            // These carry no data, so o stays put and later arguments move up: ,iTi gives two
            // values.
            break;
        // The data of such a type is not stepped over, so nothing after it can be located: ,ihi
        // gives only the first int.
        default:
            return out;  // a type we do not produce ends the list
        }
    }
    return out;
}

Measure measure(View b) {
    if (b.empty()) return Incomplete{};
    if (startsWithBundleTag(b)) return measureBundle(b);
    if (b[0] == '/') return measureMessage(b);
    if (b[0] == '#') {
        if (b.size() < bundleTag.size()) return Incomplete{};  // the tag may still be arriving
        return Unsizeable{"not a bundle"};
    }
    return Unsizeable{"not an OSC packet head"};
}

std::optional<std::size_t> length(View b) {
    const Measure m = measure(b);
    // Unsizeable and Incomplete both become nothing here; a caller that must tell them apart needs
    // measure.
    if (const auto* c = std::get_if<Complete>(&m)) return c->length;
    return std::nullopt;
}

} // namespace OSCPacket
