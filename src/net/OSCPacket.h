#pragma once
// Reading OSC 1.0 packets (messages and bundles) from received bytes. Pure
// functions: no I/O, no state, callable from any thread.
//
// The readers answer leniently where the answer stays safe (a message
// without a type-tag string has no arguments; a type other than int, float
// and string ends the argument list) and strictly where a wrong answer would
// mis-frame a stream (measure refuses what it cannot size). Every size read
// from the bytes is unsigned and every offset is compared with the byte
// count in 64-bit arithmetic before use, so no length can read past the
// buffer. None of them recurses: nested bundles are unpacked one level per
// call by the caller, which sets the depth limit.
#include "model/OSCArg.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace OSCPacket {

using Bytes = std::vector<std::uint8_t>;
using View = std::span<const std::uint8_t>;

// "#bundle" and one zero byte: the head of every bundle.
inline constexpr std::string_view bundleTag{"#bundle\0", 8};

// The answer of measure.
struct Complete {            // the first packet is whole and this long
    std::size_t length = 0;
    bool operator==(const Complete&) const = default;
};
struct Unsizeable {          // the bytes do not begin a packet that can be sized
    std::string reason;
    bool operator==(const Unsizeable&) const = default;
};
struct Incomplete {          // more bytes are needed before the size is known
    bool operator==(const Incomplete&) const = default;
};
using Measure = std::variant<Complete, Unsizeable, Incomplete>;

// The elements of a bundle, in order; absent when the bytes are not a
// bundle. Reading stops at a zero size or at an element that would run past
// the end, keeping the elements read before it. The time tag is not read:
// every bundle is handled at once.
std::optional<std::vector<Bytes>> bundleElements(View bytes);
// The same elements as views into `bytes`, copying nothing: a datagram may
// hold thousands of them.
std::optional<std::vector<View>> bundleViews(View bytes);
// Whether the bytes begin as a bundle does (bundleViews may still find no
// element in them).
bool isBundle(View bytes);

// The address of a message (up to its first zero byte, "/" included).
std::optional<std::string> address(View bytes);

// The int, float and string arguments of a message. An empty list when the
// message has no type-tag string; reading stops quietly at the first type it
// does not produce (T, F, N and I are skipped); absent when the address or
// the data of an int, float or string is cut short.
std::optional<std::vector<OSCArg>> arguments(View bytes);

// The size of the first packet in a buffer that may hold less or more than
// one packet: how unframed OSC is cut out of a byte stream. A bundle that
// ends exactly on an element boundary at the end of the buffer, or before a
// byte that begins a packet ("#" or "/"), is taken as complete.
Measure measure(View bytes);

// The size of the first packet when measure finds it complete.
std::optional<std::size_t> length(View bytes);

} // namespace OSCPacket
