#pragma once
// OSC over TCP on one port of one interface. The listener holds up to
// maxConnections connections (a quiet one gives its place to a new peer), gives each its own stream framer, hands every
// whole packet to its owner with the peer's address and a way to answer on
// the same connection, and says what happens on the connections in short
// notes for the monitor ("OSC-in TCP <label>: ...").
//
// Main queue only: the listening socket and every connection are watched by
// read sources on the main queue, and start(), stop() and the reply closures
// must be called there too. The callbacks run on the main queue.
#include "net/OSCStreamFramer.h"
#include "net/NetInterface.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

class OSCTCPListener {
public:
    static constexpr std::size_t maxConnections = 8;

    // Answers on the connection a packet came from, framed as that stream is
    // framed. Safe to keep and call later on the main queue: once the
    // connection or the listener is gone it does nothing.
    using Reply = std::function<void(std::span<const std::uint8_t> bytes)>;
    // One whole packet, the peer's dotted IPv4 address and port, the answer.
    using PacketHandler = std::function<void(std::span<const std::uint8_t> packet, const std::string& host,
                                             std::uint16_t port, const Reply& reply)>;
    // What a note says, whichever connection it is about: a flood of
    // connections makes one note per connection, which the owner folds by
    // kind.
    enum class NoteKind {
        slip,            // a connection's framing decided as SLIP
        lengthPrefixed,  // ... as length-prefixed
        unframed,        // ... as unframed OSC
        advice,          // the framer's advice about a connection
        refused,         // a connection's stream refused by the framer
        full,            // a new peer refused: every place taken
        madeRoom,        // a quiet connection closed to make room
        replyFailed,     // a reply failed or was cut short
    };
    static const char* word(NoteKind kind);
    using NoteHandler = std::function<void(NoteKind kind, const std::string& note)>;

    // Keep-alive on accepted connections: a peer that vanishes without
    // closing (cable pulled, desk powered off) is dropped after about
    // idle + probes × interval.
    struct Timing {
        std::chrono::seconds keepAliveIdle{30};
        std::chrono::seconds keepAliveInterval{10};
        int keepAliveProbes = 3;
        // With every place taken, a new peer takes the place of the
        // connection that has gone longest without a whole packet, once
        // that is at least this long: idle or trickling peers cannot lock
        // the port, while connections that send go on.
        std::chrono::milliseconds quietBeforeMakingRoom{10000};
    };

    // Not listening yet. `label` names the listener in notes (the
    // interface's kernel name); `framing` is given to every new
    // connection's framer.
    OSCTCPListener(std::string label, OSCStreamFramer::Mode framing, PacketHandler onPacket,
                   NoteHandler onNote);
    OSCTCPListener(std::string label, OSCStreamFramer::Mode framing, PacketHandler onPacket,
                   NoteHandler onNote, Timing timing);
    // Stops: no socket outlives its listener.
    ~OSCTCPListener();
    OSCTCPListener(const OSCTCPListener&) = delete;
    OSCTCPListener& operator=(const OSCTCPListener&) = delete;

    // Closes whatever was open, then listens on the port, only on the
    // interface (and its own address) when one is given. False when the
    // socket cannot be made, bound or put to listen; nothing is left open
    // then. The caller words the fault.
    bool start(std::uint16_t port, const std::optional<NetInterface>& iface);
    // Closes the listening socket and every connection; nothing fires
    // afterwards.
    void stop();

    // The listening socket, -1 when not listening.
    int acceptFD() const;
    // How many connections are open now.
    std::size_t connectionCount() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};
