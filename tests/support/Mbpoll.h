#pragma once
// mbpoll, the Modbus master of Debian's mbpoll package, reading one coil of
// a Modbus TCP server on 127.0.0.1 as an operator would check a relay.
#include <optional>

namespace testsupport {

// Coil `relay` (1-based) of unit 1: 1 on, 0 off; nothing when mbpoll could
// not read it (or is missing: the caller's assertion then fails).
std::optional<int> mbpollCoil(int port, int relay);

} // namespace testsupport
