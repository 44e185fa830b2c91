#pragma once
// What this program itself puts on the wire, so that its receiver can leave
// it out: the sACN CID every packet of the sender carries, and the source
// ports of the sender's Art-Net sockets. Our own output heard back would
// otherwise enter arbitration as a source, take a universe from the real
// desk, keep the silence watch quiet and, on a universe the show both sends
// and listens to, feed back.
//
// The sender notes its ports on its queue; the receiver asks on its own.
// A port is still counted as ours for a moment after its socket closed,
// for the datagrams it sent that are still on their way.
#include "dmx/SacnCID.h"
#include "platform/Clock.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

class DMXOwnOutput {
public:
    static constexpr std::chrono::seconds closedPortHeld{2};

    explicit DMXOwnOutput(const SacnCID::CID& cid) : cid_(cid) {}

    const SacnCID::CID& cid() const { return cid_; }

    // An Art-Net socket of the sender took this source port, or gave it up.
    void artPortOpened(std::uint16_t port);
    void artPortClosed(std::uint16_t port, platform::MonoTime now = platform::monoNow());
    // Whether a datagram from this port of this machine came from the
    // sender's Art-Net sockets.
    bool isArtPort(std::uint16_t port, platform::MonoTime now = platform::monoNow()) const;

private:
    struct Closed {
        std::uint16_t port;
        platform::MonoTime at;
    };
    const SacnCID::CID cid_;
    mutable std::mutex lock_;
    std::vector<std::uint16_t> open_;
    mutable std::vector<Closed> closed_;
};
