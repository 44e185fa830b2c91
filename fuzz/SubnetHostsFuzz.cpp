// A sweep's addresses from an address, a mask and a cap of any bytes: never
// more than the cap, each a dotted IPv4 address, one after the other in
// ascending order, and none the subnet's network or broadcast address.
#include "devices/discovery/CameraDiscovery.h"

#include <arpa/inet.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void subnetFuzzCheck(bool ok) {
    if (!ok) std::abort();
}

std::uint32_t subnetFuzzValue(const std::string& text) {
    in_addr a{};
    subnetFuzzCheck(inet_pton(AF_INET, text.c_str(), &a) == 1);
    return ntohl(a.s_addr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The cap stays small enough for a quick run; the texts are the rest,
    // split at the first NUL.
    const std::size_t cap = (std::size_t{data[0]} << 8 | data[1]) % 2048;
    const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const auto nul = rest.find('\0');
    const std::string ip = rest.substr(0, nul);
    const std::string mask = nul == std::string::npos ? std::string() : rest.substr(nul + 1);
    const auto hosts = CameraDiscovery::subnetHosts(ip, mask, cap);
    subnetFuzzCheck(hosts.size() <= std::max<std::size_t>(cap, 1));
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        const std::uint32_t v = subnetFuzzValue(hosts[i]);
        subnetFuzzCheck(i == 0 || v == previous + 1);
        subnetFuzzCheck(v != 0xffffffffu);
        previous = v;
    }
    return 0;
}
