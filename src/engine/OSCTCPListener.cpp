#include "engine/OSCTCPListener.h"

#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <type_traits>
#include <variant>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

using platform::DispatchQueue;
using platform::ReadSource;

namespace {

constexpr int listenBacklog = 8;
constexpr std::size_t readChunk = 4096;

// Closes a descriptor only once its read source no longer watches it, so
// the event loop never polls a closed (or reused) descriptor.
void closeWatched(std::unique_ptr<ReadSource> src, int fd) {
    if (src) src->cancel([fd] { ::close(fd); });
    else ::close(fd);
}

void setIntOption(int fd, int level, int name, int value) {
    // A refused option leaves the socket without it; the connection still works.
    ::setsockopt(fd, level, name, &value, sizeof value);
}

std::string dotted(const in_addr& addr) {
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &addr, text, sizeof text)) return "?";
    return text;
}

using NoteKind = OSCTCPListener::NoteKind;

// What the note says when a stream's framing has just been decided, and its
// kind; absent while undecided or when refused.
std::optional<std::pair<NoteKind, std::string>> decidedNote(const OSCStreamFramer::Framing& framing) {
    if (std::holds_alternative<OSCStreamFramer::Slip>(framing))
        return std::pair{NoteKind::slip, std::string(" framing = SLIP")};
    if (std::holds_alternative<OSCStreamFramer::LengthPrefixed>(framing))
        return std::pair{NoteKind::lengthPrefixed, std::string(" framing = length-prefixed")};
    if (std::holds_alternative<OSCStreamFramer::Unframed>(framing))
        return std::pair{
            NoteKind::unframed,
            std::string(" sends unframed OSC — packets are cut by their own declared sizes, which works for "
                        "messages but cannot place the end of a top-level bundle. Pin the framing in Settings if "
                        "this sender is really SLIP or length-prefixed.")};
    return std::nullopt;
}

} // namespace

struct OSCTCPListener::Impl : std::enable_shared_from_this<OSCTCPListener::Impl> {
    struct Conn {
        int fd = -1;
        std::unique_ptr<ReadSource> src;
        OSCStreamFramer framer;
        bool advised = false;
        std::string peer;
        // When it last completed a packet; its acceptance until then.
        platform::MonoTime lastWhole;

        Conn(int f, OSCStreamFramer::Mode mode, std::string p, platform::MonoTime now)
            : fd(f), framer(mode), peer(std::move(p)), lastWhole(now) {}
    };
    using ConnPtr = std::shared_ptr<Conn>;

    int acceptFD = -1;
    std::unique_ptr<ReadSource> acceptSrc;
    std::map<int, ConnPtr> conns;
    PacketHandler onPacket;
    NoteHandler onNote;
    std::string label;
    OSCStreamFramer::Mode framingMode;
    Timing timing;
    // Counts stops: a callback that stopped (or restarted) the listener ends
    // the work of the event that called it.
    std::uint64_t generation = 0;
    // A place was made for a new peer since the listener last had one
    // free: the first closing is noted, the rest of the spell are not.
    bool roomNoted = false;

    Impl(std::string l, OSCStreamFramer::Mode mode, PacketHandler p, NoteHandler n, Timing t)
        : onPacket(std::move(p)), onNote(std::move(n)), label(std::move(l)), framingMode(mode), timing(t) {}

    void note(NoteKind kind, const std::string& rest) {
        if (onNote) onNote(kind, "OSC-in TCP " + label + ": " + rest);
    }

    bool registered(const ConnPtr& c) const {
        auto it = conns.find(c->fd);
        return it != conns.end() && it->second == c;
    }

    bool start(std::uint16_t port, const std::optional<NetInterface>& iface) {
        stop();
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        // For TCP this only lets the port be bound again while connections
        // closed by the last stop() linger in TIME_WAIT; Linux still refuses
        // a port that another socket is listening on.
        setIntOption(fd, SOL_SOCKET, SO_REUSEADDR, 1);
        // Only this interface's traffic reaches the socket, even for its
        // address arriving through another one.
        if (iface && ::if_nametoindex(iface->name.c_str()) != 0)
            ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, iface->name.c_str(),
                         static_cast<socklen_t>(iface->name.size()));

        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        if (iface && !iface->ip.empty() && ::inet_pton(AF_INET, iface->ip.c_str(), &a.sin_addr) != 1) {
            // An address that does not read is refused rather than widened
            // to every interface.
            ::close(fd);
            return false;
        }
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, listenBacklog) != 0) {
            ::close(fd);
            return false;
        }

        acceptFD = fd;
        std::weak_ptr<Impl> weak = weak_from_this();
        acceptSrc = DispatchQueue::main()->readSource(fd, [weak] {
            if (auto self = weak.lock()) self->acceptOne();
        });
        return true;
    }

    void stop() {
        ++generation;
        auto closing = std::move(conns);
        conns.clear();
        for (auto& entry : closing) closeWatched(std::move(entry.second->src), entry.first);
        if (acceptFD >= 0) closeWatched(std::move(acceptSrc), acceptFD);
        acceptSrc.reset();
        acceptFD = -1;
    }

    void acceptOne() {
        if (acceptFD < 0) return;
        sockaddr_in a{};
        socklen_t len = sizeof a;
        const int fd = ::accept4(acceptFD, reinterpret_cast<sockaddr*>(&a), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        const std::string peer = dotted(a.sin_addr);
        const auto now = platform::monoNow();
        if (conns.size() >= maxConnections) {
            const std::uint64_t gen = generation;
            if (!makeRoom(peer, now)) {
                ::close(fd);
                note(NoteKind::full,
                     "refusing " + peer + " — already holding " + std::to_string(maxConnections) + " connections");
                return;
            }
            // The note's reader stopped the listener: nothing more is taken.
            if (generation != gen) {
                ::close(fd);
                return;
            }
        } else {
            roomNoted = false;
        }
        const std::uint16_t peerPort = ntohs(a.sin_port);
        setIntOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
        setIntOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, static_cast<int>(timing.keepAliveIdle.count()));
        setIntOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, static_cast<int>(timing.keepAliveInterval.count()));
        setIntOption(fd, IPPROTO_TCP, TCP_KEEPCNT, timing.keepAliveProbes);

        auto conn = std::make_shared<Conn>(fd, framingMode, peer, now);
        std::weak_ptr<Impl> weak = weak_from_this();
        conn->src = DispatchQueue::main()->readSource(fd, [weak, fd, peerPort] {
            if (auto self = weak.lock()) self->readFrom(fd, peerPort);
        });
        conns[fd] = std::move(conn);
    }

    // Closes the connection that has gone longest without a whole packet,
    // when that is long enough; false when every connection is sending.
    bool makeRoom(const std::string& newPeer, platform::MonoTime now) {
        ConnPtr quietest;
        for (const auto& [fd, c] : conns)
            if (!quietest || c->lastWhole < quietest->lastWhole) quietest = c;
        if (!quietest || now - quietest->lastWhole < timing.quietBeforeMakingRoom) return false;
        const auto quietFor = std::chrono::duration_cast<std::chrono::seconds>(now - quietest->lastWhole);
        drop(quietest);
        if (!roomNoted) {
            roomNoted = true;
            note(NoteKind::madeRoom,
                 "all " + std::to_string(maxConnections) + " connections taken — closed " + quietest->peer +
                     " (no whole packet for " + std::to_string(quietFor.count()) + " s) to make room for " +
                     newPeer + "; further closings to make room are not noted until a place is free again");
        }
        return true;
    }

    void drop(ConnPtr c) {
        if (!registered(c)) return;
        conns.erase(c->fd);
        closeWatched(std::move(c->src), c->fd);
    }

    Reply replyFor(const ConnPtr& conn) {
        std::weak_ptr<Impl> weakSelf = weak_from_this();
        std::weak_ptr<Conn> weakConn = conn;
        return [weakSelf, weakConn](std::span<const std::uint8_t> bytes) {
            auto self = weakSelf.lock();
            auto c = weakConn.lock();
            if (!self || !c || !self->registered(c)) return;
            self->reply(c, bytes);
        };
    }

    void reply(const ConnPtr& c, std::span<const std::uint8_t> bytes) {
        const auto framed = OSCStreamFramer::encode(bytes, c->framer.framing());
        const ssize_t n = ::send(c->fd, framed.data(), framed.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            const std::string why = std::strerror(errno);
            drop(c);
            note(NoteKind::replyFailed, c->peer + " reply failed (" + why + ") — dropping");
        } else if (static_cast<std::size_t>(n) < framed.size()) {
            // The rest is never sent later: the peer would read it as the
            // start of another packet.
            drop(c);
            note(NoteKind::replyFailed, c->peer + " reply truncated (" + std::to_string(n) + " of " +
                                            std::to_string(framed.size()) +
                                            " bytes) — dropping so it cannot mis-frame what follows");
        }
    }

    void readFrom(int fd, std::uint16_t peerPort) {
        auto it = conns.find(fd);
        if (it == conns.end()) return;
        const ConnPtr conn = it->second;  // kept while its packets are handed out

        std::uint8_t buf[readChunk];
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (n <= 0) {
            drop(conn);
            return;
        }

        const std::uint64_t gen = generation;
        const bool wasUndecided = std::holds_alternative<OSCStreamFramer::Undecided>(conn->framer.framing());
        const auto packets = conn->framer.feed(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)));
        if (!packets.empty()) conn->lastWhole = platform::monoNow();

        if (wasUndecided) {
            if (auto decided = decidedNote(conn->framer.framing()))
                note(decided->first, conn->peer + decided->second);
            if (generation != gen) return;
        }

        // A connection dropped by a failed reply still hands out the rest of
        // what it had already sent; a stopped listener hands out nothing more.
        const Reply answer = replyFor(conn);
        for (const auto& packet : packets) {
            if (onPacket) onPacket(packet, conn->peer, peerPort, answer);
            if (generation != gen) return;
        }
        if (!registered(conn)) return;

        if (conn->framer.advice() && !conn->advised) {
            conn->advised = true;
            note(NoteKind::advice, conn->peer + " — " + *conn->framer.advice());
            if (!registered(conn)) return;
        }
        if (const auto* refused = std::get_if<OSCStreamFramer::Refused>(&conn->framer.framing())) {
            const std::string reason = refused->reason;
            drop(conn);
            note(NoteKind::refused, conn->peer + " refused — " + reason);
        }
    }
};

const char* OSCTCPListener::word(NoteKind kind) {
    switch (kind) {
    case NoteKind::slip: return "slip";
    case NoteKind::lengthPrefixed: return "length";
    case NoteKind::unframed: return "unframed";
    case NoteKind::advice: return "advice";
    case NoteKind::refused: return "refused";
    case NoteKind::full: return "full";
    case NoteKind::madeRoom: return "room";
    case NoteKind::replyFailed: return "reply";
    }
    return "other";
}

OSCTCPListener::OSCTCPListener(std::string label, OSCStreamFramer::Mode framing, PacketHandler onPacket,
                               NoteHandler onNote)
    : OSCTCPListener(std::move(label), framing, std::move(onPacket), std::move(onNote), Timing()) {}

OSCTCPListener::OSCTCPListener(std::string label, OSCStreamFramer::Mode framing, PacketHandler onPacket,
                               NoteHandler onNote, Timing timing)
    : impl_(std::make_shared<Impl>(std::move(label), framing, std::move(onPacket), std::move(onNote), timing)) {}

OSCTCPListener::~OSCTCPListener() { impl_->stop(); }

bool OSCTCPListener::start(std::uint16_t port, const std::optional<NetInterface>& iface) {
    return impl_->start(port, iface);
}

void OSCTCPListener::stop() { impl_->stop(); }

int OSCTCPListener::acceptFD() const { return impl_->acceptFD; }

std::size_t OSCTCPListener::connectionCount() const { return impl_->conns.size(); }
