// The OSC reader on arbitrary bytes: bundles unpacked as the packet handler
// does (eight levels), sizes that never pass the end, and every message it
// reads written again and read back the same.
#include "net/OSCEncode.h"
#include "net/OSCPacket.h"

#include <bit>
#include <cstdint>
#include <cstdlib>

namespace {

// Measures each packet, then either descends into its bundle elements or takes it as a message,
// which is encoded again and must give back the same address, arguments and length.
void check(bool ok) {
    if (!ok) std::abort();
}

bool sameArgs(const std::vector<OSCArg>& a, const std::vector<OSCArg>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Equal alternatives are required first; otherwise the std::get on the other list would
        // throw.
        if (a[i].index() != b[i].index()) return false;
        if (const auto* f = std::get_if<float>(&a[i])) {
            // Floats are compared by bits, because a NaN is unequal to itself and -0 equals +0
            // under ==.
            if (std::bit_cast<std::uint32_t>(*f) != std::bit_cast<std::uint32_t>(std::get<float>(b[i]))) return false;
        } else if (!(a[i] == b[i])) {
            return false;
        }
    }
    return true;
}

void handle(OSCPacket::View bytes, int depth) {
    const OSCPacket::Measure m = OSCPacket::measure(bytes);
    if (const auto* c = std::get_if<OSCPacket::Complete>(&m)) {
        check(c->length >= 1 && c->length <= bytes.size());
        check(OSCPacket::length(bytes) == c->length);
    }

    if (const auto elements = OSCPacket::bundleElements(bytes)) {
        // Bundles at depths 0 to 7 are opened; one at depth 8 is recognised but not entered, which
        // bounds the recursion.
        if (depth > 7) return;
        for (const auto& e : *elements) {
            // Each element sits behind a four-byte size, so it must be at least that much shorter
            // than its bundle.
            check(e.size() + 4 <= bytes.size());
            handle(e, depth + 1);
        }
        return;
    }
    const auto address = OSCPacket::address(bytes);
    const auto args = OSCPacket::arguments(bytes);
    if (!address || !args) return;
    const auto again = OSCEncode::message(*address, *args);
    check(again.has_value());
    check(OSCPacket::address(*again) == address);
    const auto back = OSCPacket::arguments(*again);
    check(back && sameArgs(*back, *args));
    check(OSCPacket::length(*again) == again->size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    handle(OSCPacket::View(data, size), 0);
    return 0;
}
