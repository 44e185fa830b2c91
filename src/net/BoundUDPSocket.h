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

// Asks for the largest receive buffer the system allows a socket without
// privilege (net.core.rmem_max), so a burst waits in the kernel rather than
// being dropped. Returns the size granted (0 when it cannot be read).
int raiseReceiveBuffer(int fd);

// Asks the kernel to say, with every datagram, how many datagrams it has
// dropped on this socket so far (SO_RXQ_OVFL).
bool countKernelDrops(int fd);
// That count among the control messages of one recvmsg(), when the kernel
// put it there (it does once anything was dropped).
std::optional<std::uint32_t> kernelDropsIn(const struct msghdr& msg);
// The same count asked of the socket itself (SO_MEMINFO): it covers the
// datagrams dropped after the last one queued.
std::optional<std::uint32_t> kernelDropsOf(int fd);
