#pragma once
// The machine's IPv4 interfaces and a few lookups on them. Everything runs on
// the caller's thread (the main thread and the two DMX queues call it); each
// call reads the kernel's address list afresh. The only state is the cache of
// service names (and, later, of ZeroTier network names).
#include "net/NetInterface.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NetIfaces {

using NameMap = std::map<std::string, std::string>;

// The interfaces that are up and carry an IPv4 address, one per name (its
// first address), sorted by name. Empty when the address list cannot be read.
std::vector<NetInterface> all();

// Interface name -> the name of the network connection that uses it (the
// operator's names from NetworkManager). Trusted for 10 s after a successful
// read; empty when the network configuration cannot be read.
NameMap serviceNames();
// Forgets the names serviceNames() trusts, so the next call reads them from
// the system again. For whoever knows the system's connections changed (a
// test that puts another NetworkManager on the bus).
void forgetServiceNames();

// Interface name -> ZeroTier network name. Never blocks.
NameMap zeroTierNames();

// The interface holding the default IPv4 route.
std::optional<std::string> defaultRouteInterface();

// The interface a datagram to `host` (a dotted IPv4 address) would leave by.
// Absent for anything else (a host name, IPv6, a port) or when no route exists.
// Nothing is sent.
std::optional<std::string> egressInterface(const std::string& host);

// The interface that carries exactly this IPv4 address (network byte order).
std::optional<std::string> interfaceOwning(std::uint32_t address);

// The interface of the best default route in a routing table written as the
// kernel's /proc/net/route.
std::optional<std::string> defaultRouteIn(std::string_view routeTable);

} // namespace NetIfaces
