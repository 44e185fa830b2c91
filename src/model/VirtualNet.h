#pragma once
// Which network interfaces count as virtual networks (ZeroTier, VPN clients,
// tunnel drivers): those whose name begins with feth, utun, tun or tap, or
// with the Linux ones zt (ZeroTier), wg (WireGuard) and tailscale. The test
// is a case-sensitive prefix test on the interface's name: tunnel0, tap7,
// ztabc123 and wg0 count; en0, eth0, lo and bridge0 do not.
#include <string_view>

namespace VirtualNet {

bool isVirtual(std::string_view interfaceName);

} // namespace VirtualNet
