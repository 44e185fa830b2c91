#pragma once
// Sends one encoded OSC datagram over UDP to a host and port, through one
// socket per outgoing interface: a socket pinned to an interface (by name)
// leaves by that interface whatever the routing table says; the socket under
// the empty name is pinned to none and leaves by the system's route. Used
// from the action queue only (no lock); the action runner encodes the
// message and decides the interface and the gate beforehand.
//
// Nothing here blocks: sockets are non-blocking, and a host name is taken
// from the resolver's cache (a name whose first lookup is still running is
// refused with a text that says so, rather than waited for). Callers that
// judge a destination before sending (the send gate, the egress rule) should
// resolve a name once with HostResolver and pass the address on, so that the
// address judged is the address sent to.
//
// A pinned interface that is not on this computer refuses the send rather
// than leaving by the default route; the socket is made again when the
// interface returns (it comes back under a new index, which a socket pinned
// to the old one could not use).
#include "net/EgressAnswers.h"
#include "net/HostResolver.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

class TxLedger;

class OSCSender {
public:
    explicit OSCSender(HostResolver& resolver = HostResolver::shared());
    OSCSender(HostResolver& resolver, TxLedger& ledger);
    ~OSCSender();
    OSCSender(const OSCSender&) = delete;
    OSCSender& operator=(const OSCSender&) = delete;

    // Nothing when the whole datagram was handed to the kernel (and counted
    // in the sent-packet ledger as "OSC" under the interface, "" when
    // unpinned); otherwise why not: "cannot resolve <host>", the resolver's
    // "still being looked up" text, "not sent — interface <iface> is not on
    // this computer", "not sent — cannot pin a socket to <iface> (<errno>)"
    // or "send failed (<errno>)".
    std::optional<std::string> send(std::span<const std::uint8_t> data, const std::string& host, std::uint16_t port,
                                    const std::optional<std::string>& iface);

    // The interface a datagram to `host` (a dotted IPv4 address) sent
    // unpinned would leave by, as NetIfaces::egressInterface answers it, but
    // through the sender's EgressAnswers: one probe socket kept, and each
    // answer kept until the links, addresses or routes next change, since
    // asking the kernel cost more than the rest of the step. Absent for
    // anything else or when no route exists. Nothing is sent.
    std::optional<std::string> egress(const std::string& host) { return egress_(host); }
    // How many of egress()'s questions went to the kernel.
    std::size_t egressAsked() const { return egress_.asked(); }

private:
    struct Socket {
        int fd = -1;
        unsigned ifindex = 0;  // the index it was pinned to; 0 when unpinned
    };

    HostResolver& resolver_;
    TxLedger& ledger_;
    std::map<std::string, Socket> fds_;
    EgressAnswers egress_;
};
