/*
 * Builds a message in two passes: the first refuses any text holding a zero byte and adds up the
 * final size, the second appends address, tags and argument data to a buffer reserved for that
 * size. Padding goes by the length of the whole buffer, so each part must start on a multiple of
 * four, which the part before it ensures.
 */
#include "net/OSCEncode.h"

#include <bit>

namespace OSCEncode {

namespace {

bool writable(std::string_view text) { return text.find('\0') == std::string_view::npos; }

void appendString(Bytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    pad4(out);
}

void appendBE32(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// Text plus terminator, rounded up: 3 gives 4, but 4 gives 8, since the zero byte no longer fits.
std::size_t padded(std::size_t textLength) { return (textLength + 4) & ~std::size_t{3}; }

} // namespace

void pad4(Bytes& bytes) {
    while (bytes.size() % 4 != 0) bytes.push_back(0);
}

std::optional<Bytes> string(std::string_view text) {
    if (!writable(text)) return std::nullopt;
    Bytes out;
    out.reserve(padded(text.size()));
    appendString(out, text);
    return out;
}

std::optional<Bytes> message(std::string_view address, std::span<const OSCArg> args) {
    if (!writable(address)) return std::nullopt;
    // The 1 is the comma; padded counts the terminator.
    std::size_t size = padded(address.size()) + padded(1 + args.size());
    for (const auto& a : args) {
        if (const auto* s = std::get_if<std::string>(&a)) {
            if (!writable(*s)) return std::nullopt;
            size += padded(s->size());
        } else {
            size += 4;
        }
    }

    Bytes out;
    out.reserve(size);
    appendString(out, address);
    out.push_back(',');
    // Tags must keep the order of the data loop below, since a reader pairs them by position.
    for (const auto& a : args) out.push_back(static_cast<std::uint8_t>(a.typeTag()));
    out.push_back(0);
    pad4(out);
    for (const auto& a : args) {
        if (const auto* i = std::get_if<std::int32_t>(&a)) {
            appendBE32(out, static_cast<std::uint32_t>(*i));
        } else if (const auto* f = std::get_if<float>(&a)) {
            appendBE32(out, std::bit_cast<std::uint32_t>(*f));
        } else {
            appendString(out, std::get<std::string>(a));
        }
    }
    return out;
}

} // namespace OSCEncode
