// Neighbour-table text of any bytes, as the ARP tool prints it
// (fuzz_arp_tool) or as the kernel lists it (fuzz_arp_kernel, built with
// ARP_FUZZ_KERNEL): every entry kept is a dotted address of four numbers
// 0-255 found in the text, with a MAC in the one normal form, and reading
// never fails.
#include "devices/discovery/ARPTable.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void arpFuzzCheck(bool ok) {
    if (!ok) std::abort();
}

bool arpFuzzDottedFour(const std::string& key) {
    int pieces = 0;
    std::size_t i = 0;
    while (i < key.size()) {
        std::size_t j = key.find('.', i);
        if (j == std::string::npos) j = key.size();
        if (j > i) {
            unsigned v = 0;
            for (std::size_t k = i; k < j; ++k) {
                if (key[k] < '0' || key[k] > '9') return false;
                v = v * 10 + static_cast<unsigned>(key[k] - '0');
                if (v > 255) return false;
            }
            ++pieces;
        }
        i = j + 1;
    }
    return pieces == 4;
}

void arpFuzzTable(const ARPTable::Table& table, std::string_view text) {
    for (const auto& [address, mac] : table) {
        arpFuzzCheck(arpFuzzDottedFour(address));
        arpFuzzCheck(text.find(address) != std::string_view::npos);
        arpFuzzCheck(mac.size() == 17 && ARPTable::normalise(mac) == mac);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
#ifdef ARP_FUZZ_KERNEL
    arpFuzzTable(ARPTable::parseKernel(text), text);
#else
    arpFuzzTable(ARPTable::parse(text), text);
#endif
    // A MAC's normal form is its own normal form.
    const std::string mac = ARPTable::normalise(text);
    arpFuzzCheck(mac.empty() || (mac.size() == 17 && ARPTable::normalise(mac) == mac));
    return 0;
}
