#pragma once
// The names the operator gave the network connections, per interface, as
// NetworkManager has them (its active connections on the system bus).
#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace NetIfaces {
using NameMap = std::map<std::string, std::string>;
}

// Interface name -> connection name, a later active connection overwriting an
// earlier one on the same interface. A connection named exactly like its
// interface (NetworkManager's generated "lo", or "eth0") says nothing the
// interface name does not, and is left out. Empty when the bus says that no
// NetworkManager runs; absent when no system bus answers or the read fails or
// runs out of time. Each bus call waits at most `callTimeout` and the whole
// read at most `budget`.
std::optional<NetIfaces::NameMap> networkManagerConnectionNames(
    std::chrono::milliseconds callTimeout = std::chrono::milliseconds(250),
    std::chrono::milliseconds budget = std::chrono::milliseconds(1000));
