/*
 * Compares an interface name with a fixed list of prefixes; an empty name matches none of them.
 */
#include "model/VirtualNet.h"

#include <array>

namespace VirtualNet {

bool isVirtual(std::string_view interfaceName) {
    static constexpr std::array<std::string_view, 7> prefixes{"feth", "utun", "tun", "tap", "zt", "wg", "tailscale"};
    for (auto p : prefixes) {
        if (interfaceName.starts_with(p)) return true;
    }
    return false;
}

} // namespace VirtualNet
