#pragma once
// The one way the DMX receiver and OSC input open an IPv4 UDP socket tied to
// one interface.
#include "net/NetInterface.h"

#include <cstdint>
#include <optional>

// A non-blocking, close-on-exec IPv4 UDP socket on `port`, with IP_PKTINFO
// on so that every datagram says which interface it arrived on and to which
// address. With `iface` (and the kernel knowing its name) the socket hears
// and sends only through that interface. It is bound to the wildcard address,
// or to the interface's own address when `bindToIfaceIP` is on and the
// interface has one. `reusePort` lets several sockets share the port (the
// DMX receive sockets); without it the port is this socket's alone, so no
// other program can take it over silently (OSC input).
//
// Returns the descriptor, which the caller owns and closes, or -1 with errno
// saying why.
int boundUDPSocket(std::uint16_t port, const std::optional<NetInterface>& iface, bool reusePort,
                   bool bindToIfaceIP);
