#pragma once
// The machine's IPv4 interfaces and a few lookups on them. Everything runs on
// the caller's thread (the main thread and the two DMX queues call it); each
// call reads the kernel's address list afresh. The only state is the cache of
// service names and that of the ZeroTier network names, which are asked for
// on a queue of their own so that no caller waits for the ZeroTier service.
#include "net/NetInterface.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ZeroTierNames;

namespace NetIfaces {

using NameMap = std::map<std::string, std::string>;

// The interfaces that are up and carry an IPv4 address, one per name (its
// first address), sorted by name. Empty when the address list cannot be read.
std::vector<NetInterface> all();
// The same list with no display names asked for (each is the interface's
// name, "Loopback" for lo): reads neither the connection names, which may
// wait on the system bus, nor the ZeroTier names. For the DMX queues, which
// must never wait on the bus.
std::vector<NetInterface> bare();

// Interface name -> the name of the network connection that uses it (the
// operator's names from NetworkManager). Trusted for 10 s after a successful
// read; empty when the network configuration cannot be read.
NameMap serviceNames();
// Forgets the names serviceNames() trusts, so the next call reads them from
// the system again. For whoever knows the system's connections changed (a
// test that puts another NetworkManager on the bus).
void forgetServiceNames();

// Interface name -> ZeroTier network name, from the ZeroTier service on this
// machine. Never blocks: an answer older than a minute starts a new question
// in the background and is returned meanwhile. Empty without the service.
NameMap zeroTierNames();

// Some ZeroTier network is named (an empty answer is not knowing).
bool zeroTierNamesKnown();

// Asks the ZeroTier service again unless a question is under way; `done`
// runs on the main queue once that question has ended, whatever came of it.
// Returns at once.
void refreshZeroTierNames(std::function<void()> done = {});

// Where the names come from: the service's own files unless tests put
// another source here; nullptr goes back to the service's files.
void useZeroTierNames(std::shared_ptr<ZeroTierNames> names);

// The interface holding the default IPv4 route.
std::optional<std::string> defaultRouteInterface();

// The interface a datagram to `host` (a dotted IPv4 address) would leave by.
// Absent for anything else (a host name, IPv6, a port) or when no route exists.
// Nothing is sent.
std::optional<std::string> egressInterface(const std::string& host);
// The same, asked through `probe`, an unbound UDP socket of the caller's,
// kept for the next question: it is connected to the host and let go again.
std::optional<std::string> egressInterface(int probe, const std::string& host);

// The interface that carries exactly this IPv4 address (network byte order).
std::optional<std::string> interfaceOwning(std::uint32_t address);

// The interface of the best default route in a routing table written as the
// kernel's /proc/net/route.
std::optional<std::string> defaultRouteIn(std::string_view routeTable);

} // namespace NetIfaces
