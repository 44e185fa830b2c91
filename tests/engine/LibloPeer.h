#pragma once
// liblo's oscsend as an independent OSC encoder: runs it against a socket
// the test holds on 127.0.0.1 and returns exactly what it put on the wire.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace liblopeer {

using Bytes = std::vector<std::uint8_t>;

// One datagram sent by `oscsend osc.udp://127.0.0.1:<port> <args...>`.
std::optional<Bytes> oscsendUdp(const std::vector<std::string>& args);

// Every byte sent over one connection by `oscsend osc.tcp://127.0.0.1:<port> <args...>`.
std::optional<Bytes> oscsendTcp(const std::vector<std::string>& args);

} // namespace liblopeer
