#pragma once
// mbpoll, the Modbus master of Debian's mbpoll package, reading one coil of
// a Modbus TCP server as an operator would check a relay.
#include <optional>
#include <string>

namespace testsupport {

// Coil `relay` (1-based) of unit 1: 1 on, 0 off; nothing when mbpoll could
// not read it (or is missing: the caller's assertion then fails).
std::optional<int> mbpollCoil(int port, int relay);
// The same for a server at another address of this machine or of a network
// namespace the test made (never an address off this machine).
std::optional<int> mbpollCoil(const std::string& host, int port, int relay);

} // namespace testsupport
