// The arrival parse on arbitrary control bytes and lengths: it never reads
// past what it is given, and what it reads is stable.
#include "dmx/DMXArrival.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose the length the kernel would have filled in.
    const long length = static_cast<long>((bytes[0] | (bytes[1] << 8)) % 1100) - 16;
    // An exact-size copy, so reading past it is caught.
    std::vector<std::byte> control(size - 2);
    if (!control.empty()) std::memcpy(control.data(), bytes + 2, control.size());
    const auto a = DMXArrivals::parse(control, length);
    if (!(DMXArrivals::parse(control, length) == a)) std::abort();
    if (a.dst) (void)DMXArrivals::isUnicast(*a.dst, std::string("10.0.0.1"), std::string("255.255.255.0"));
    return 0;
}
