#include "beacon/HealthMessage.h"

#include <algorithm>
#include <limits>

namespace {

void healthPutString(std::vector<std::uint8_t>& out, const std::string& text) {
    // An OSC string ends in a zero byte and is padded to four bytes.
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    while (out.size() % 4 != 0) out.push_back(0);
}

void healthPutInt(std::vector<std::uint8_t>& out, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(u >> shift));
}

}  // namespace

namespace HealthMessage {

std::string status(const Values& v) {
    if (v.fault) return "FAULT: " + bounded(*v.fault);
    return v.enabled ? "ENABLED" : "DISABLED";
}

std::int32_t clamped(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::string withoutZeros(std::string text) {
    std::erase(text, '\0');
    return text;
}

std::string bounded(std::string text) {
    text = withoutZeros(std::move(text));
    if (text.size() <= maxTextBytes) return text;
    // Back to the start of the code point the bound falls in, so no UTF-8
    // sequence is left cut in two; the bytes kept are the sender's own.
    std::size_t end = maxTextBytes;
    while (end + 3 > maxTextBytes && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

std::vector<std::uint8_t> build(const Values& v) {
    std::vector<std::uint8_t> out;
    out.reserve(96 + v.lastIn.size() + v.lastOut.size() + v.doc.size() + v.host.size() + v.decks.size() +
                (v.fault ? v.fault->size() : 0));
    healthPutString(out, address);
    healthPutString(out, typeTags);
    healthPutString(out, version);
    healthPutInt(out, v.enabled ? 1 : 0);
    healthPutString(out, status(v));
    healthPutString(out, bounded(v.lastIn));
    healthPutString(out, bounded(v.lastOut));
    healthPutString(out, bounded(v.doc));
    healthPutString(out, withoutZeros(v.host));
    healthPutInt(out, clamped(v.count));
    healthPutInt(out, clamped(v.lastInAt));
    healthPutInt(out, clamped(v.lastOutAt));
    healthPutString(out, withoutZeros(v.decks));
    return out;
}

}  // namespace HealthMessage
