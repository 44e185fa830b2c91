// The OSC TCP listener over real sockets on 127.0.0.1: packets from liblo's
// oscsend and from a Python sender in every framing and every split, the
// notes, the connection limit, replies, clean-up when a peer vanishes, and
// a stop after which nothing fires.
#include "engine/OSCTCPListener.h"

#include "engine/OSCBytes.h"
#include "platform/Dispatch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawnp below, so the programs started here get this process's environment.
extern char** environ;

using namespace oscbytes;
using namespace std::chrono_literals;
using Mode = OSCStreamFramer::Mode;
using testsupport::waitUntil;

namespace {

// Constants in one file are set up from top to bottom, so this must stay above the notes built
// from it.
const std::string prefix = "OSC-in TCP lo: 127.0.0.1";
const std::string slipNote = prefix + " framing = SLIP";
const std::string lengthNote = prefix + " framing = length-prefixed";
const std::string unframedNote =
    prefix +
    " sends unframed OSC — packets are cut by their own declared sizes, which works for messages but cannot "
    "place the end of a top-level bundle. Pin the framing in Settings if this sender is really SLIP or "
    "length-prefixed.";

// The interface the listeners bind to. Its name and address also appear in the notes, so prefix
// has to match it.
NetInterface loopback() { return NetInterface{"lo", "lo", "127.0.0.1", "255.0.0.0"}; }

// Two lowercase digits for each byte, high half first, so C0 DB becomes "c0db". This is how
// packets are passed to the Python peer on its command line.
std::string hex(const Bytes& b) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (auto v : b) {
        out += digits[v >> 4];
        out += digits[v & 15];
    }
    return out;
}

// Frames without using the framer's own encode, so a fault shared by its encoder and decoder
// cannot cancel out here. The packet gets an END on both sides, and each C0 or DB inside grows to
// two bytes.
Bytes slipFrame(const Bytes& p) {
    Bytes out{0xC0};
    for (auto b : p) {
        if (b == 0xC0) out.insert(out.end(), {0xDB, 0xDC});
        else if (b == 0xDB) out.insert(out.end(), {0xDB, 0xDD});
        else out.push_back(b);
    }
    out.push_back(0xC0);
    return out;
}

// A four-byte big-endian length and the packet, so goMsg with its 8 bytes becomes 12.
Bytes lengthFrame(const Bytes& p) { return cat({be32(static_cast<std::uint32_t>(p.size())), p}); }

// Open sockets of this process: what the listener must give back.
int socketCount() {
    // Counts the entries of /proc/self/fd whose link reads "socket:...". An entry that cannot be
    // read is skipped; the directory's own descriptor is listed too, but is no socket. The count
    // takes in the test's own client sockets, so callers compare it with an earlier count.
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        auto target = std::filesystem::read_symlink(e.path(), ec);
        if (!ec && target.string().rfind("socket:", 0) == 0) ++n;
    }
    return n;
}

// Runs a program (no shell) while the main queue keeps turning; its exit
// status, or -1 when it did not end in time.
int runWhilePumping(std::vector<std::string> args, std::chrono::milliseconds timeout = 60s) {
    // The pointers lead into the strings of args, which must stay unchanged until the program is
    // spawned. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    // The child is polled with WNOHANG because the listener works on the main queue: a blocking
    // wait would stop the listener while the peer waits for it, and neither would end. On timeout
    // the child is killed and then reaped, so it does not stay behind as a zombie.
    if (!waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, timeout)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    // A program ended by a signal has no exit status and gives -1 too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runPeer(std::uint16_t port, const std::string& framing, const std::vector<Bytes>& packets,
            std::vector<std::string> options = {}) {
    // Debian's own interpreter: a version manager's shim in PATH costs a
    // second per start.
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    // The order the script is called with: port, framing, the packets in hex, and the options
    // last.
    std::vector<std::string> args{python, std::string(PARLANE_PEERS) + "/osc_tcp_peer.py", std::to_string(port),
                                  framing};
    for (const auto& p : packets) args.push_back(hex(p));
    args.insert(args.end(), options.begin(), options.end());
    return runWhilePumping(args);
}

// Keeps pumping the main queue for a while, for checks that nothing happens.
void settle(std::chrono::milliseconds d = 150ms) {
    // The condition is never true, so the queue turns for the full time and a late callback gets
    // its chance to run.
    waitUntil([] { return false; }, d);
}

// One packet as the callback handed it out. The port is the peer's own and tells connections
// apart. The reply is kept so that a test can answer later, even after the connection or the
// listener is gone.
struct Arrival {
    Bytes packet;
    std::string host;
    std::uint16_t port = 0;
    OSCTCPListener::Reply reply;
};

// The main queue lives as long as the process, but its static handle is
// released at exit before the leak check runs, leaving its context object
// unreachable whenever no watcher of it is still pending. A handle that is
// never released keeps it reachable, so the check reports only real leaks.
void keepMainQueue() {
    // The pointer is static and never deleted, so it stays reachable at exit. Later calls reuse
    // the same handle.
    static auto* handle = new platform::QueuePtr(platform::DispatchQueue::main());
    (void)handle;
}

// A listener on lo that records what it hands out.
struct Rig {
    // Declared before the listener and therefore destroyed after it, so the records outlive
    // whatever the listener still does while closing.
    std::vector<Arrival> got;
    std::vector<std::string> notes;
    std::vector<OSCTCPListener::NoteKind> kinds;  // of each note
    std::unique_ptr<OSCTCPListener> listener;
    std::uint16_t port = 0;
    std::function<void(const Arrival&)> afterPacket;
    std::function<void(const std::string&)> afterNote;

    // The callbacks hold this, so a Rig must stay where it was built. Nothing is heard until
    // open() or a start on the listener.
    explicit Rig(Mode mode = Mode::automatic, OSCTCPListener::Timing timing = {}) {
        keepMainQueue();
        listener = std::make_unique<OSCTCPListener>(
            "lo", mode,
            [this](std::span<const std::uint8_t> packet, const std::string& host, std::uint16_t peerPort,
                   const OSCTCPListener::Reply& reply) {
                // The span does not own its bytes, so they are copied. The record is stored before
                // the hook runs, because the hook is given got.back() and may itself stop or
                // release the listener.
                got.push_back({Bytes(packet.begin(), packet.end()), host, peerPort, reply});
                if (afterPacket) afterPacket(got.back());
            },
            [this](OSCTCPListener::NoteKind kind, const std::string& note) {
                // Both lists grow together before the hook runs, so kinds[i] belongs to notes[i].
                notes.push_back(note);
                kinds.push_back(kind);
                if (afterNote) afterNote(note);
            },
            timing);
    }

    // Listens on a free port of lo; a port taken between the pick and the
    // bind is tried again with another.
    bool open() {
        // On success, port holds the number that clients connect to. Five failures in a row give
        // false.
        for (int attempt = 0; attempt < 5; ++attempt) {
            port = static_cast<std::uint16_t>(testsupport::freeTcpPort());
            if (listener->start(port, loopback())) return true;
        }
        return false;
    }

    // Groups the packets by the peer's port, each group in order of arrival, so a packet that
    // reached the wrong connection shows up as a difference.
    std::map<std::uint16_t, std::vector<Bytes>> byConnection() const {
        std::map<std::uint16_t, std::vector<Bytes>> out;
        for (const auto& a : got) out[a.port].push_back(a.packet);
        return out;
    }

    // Forgets the records only. The listener and its open connections go on, so one Rig can serve
    // several cases in a row.
    void clear() {
        got.clear();
        notes.clear();
        kinds.clear();
    }
};

// A plain TCP client on 127.0.0.1.
class Client {
public:
    // Connecting blocks but needs no turn of the main queue: the kernel completes the handshake
    // from the listening socket's backlog. So connected() may be true before the listener has
    // accepted, and tests wait on connectionCount() as well.
    explicit Client(std::uint16_t port, int receiveBuffer = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Without TCP_NODELAY the kernel may hold back small writes and join them with later ones,
        // and the tests that send a few bytes at a time would lose their timing.
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Has to come before connect, since the buffer size bears on the window agreed on there.
        if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        // The port that the listener reports as the peer's, which ties an Arrival to this client.
        localPort_ = ntohs(a.sin_port);
    }
    ~Client() { close(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return connected_; }
    std::uint16_t localPort() const { return localPort_; }

    // MSG_NOSIGNAL turns a write to a closed connection into a false result; without it SIGPIPE
    // would end the test program. A partial write is false as well.
    bool send(const Bytes& b) {
        return ::send(fd_, b.data(), b.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(b.size());
    }

    // Reads what has arrived; true once the listener has closed the
    // connection (end of stream or reset).
    bool closedByListener() {
        std::uint8_t buf[4096];
        for (;;) {
            // Does not block, so it can be polled from waitUntil while the main queue turns. What
            // is read is kept in received, which makes this also the way to collect replies.
            const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) {
                received.insert(received.end(), buf, buf + n);
                continue;
            }
            // "Nothing there yet" is the one error that means the connection is open. Other errors
            // count as closed, as does a call after close(), where recv fails on descriptor -1.
            return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
    }

    // May be called again, as the destructor does: the descriptor is set to -1 after the first
    // time, so a number the system has since reused is not closed by mistake.
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    Bytes received;

private:
    int fd_ = -1;
    bool connected_ = false;
    std::uint16_t localPort_ = 0;
};

// Packets that carry SLIP's END and ESC bytes in their arguments.
const Bytes goMsg = cat({ostr("/go"), ostr(",")});
// 28 bytes: address 12, type tag 4, integer 4, text 8. The integer holds C0 twice and DB once, so
// the SLIP frame is 28 + 3 + 2 = 33 bytes.
const Bytes fireMsg = cat({ostr("/cue/fire"), ostr(",is"), be32(0xC0DB00C0), ostr("hello")});
const Bytes faderMsg = cat({ostr("/fader/1"), ostr(",f"), be32(0x3F000000)});
// The integer is made of SLIP's two bytes only, inside a bundle element.
const Bytes bundleMsg = bundle({cat({ostr("/a"), ostr(",i"), be32(0xDBDBC0C0)})});

} // namespace

// Each run of oscsend opens a connection of its own, so two packets come with two framing notes.
TEST(OSCTCPListener, OscsendOverTcpArrivesAsOnePacket) {
    Rig rig;
    ASSERT_TRUE(rig.open());
    const std::string url = "osc.tcp://127.0.0.1:" + std::to_string(rig.port);
    ASSERT_EQ(runWhilePumping({"oscsend", url, "/go"}), 0);
    ASSERT_EQ(runWhilePumping({"oscsend", url, "/cue/fire", "is", "7", "hello"}), 0);

    // Waits for the connections to close as well, so that the exact counts below are taken when no
    // more can follow.
    ASSERT_TRUE(waitUntil([&] { return rig.got.size() >= 2 && rig.listener->connectionCount() == 0; }));
    ASSERT_EQ(rig.got.size(), 2u);
    EXPECT_EQ(rig.got[0].packet, goMsg);
    EXPECT_EQ(rig.got[1].packet, cat({ostr("/cue/fire"), ostr(",is"), be32(7), ostr("hello")}));
    for (const auto& a : rig.got) EXPECT_EQ(a.host, "127.0.0.1");
    // liblo frames TCP with a length prefix; each connection says so once.
    EXPECT_EQ(rig.notes, (std::vector<std::string>{lengthNote, lengthNote}));
}

TEST(OSCTCPListener, EveryFramingAndChunkingGivesTheSamePackets) {
    Rig rig;
    ASSERT_TRUE(rig.open());
    // The unframed cases use this list without the bundle; the other framings also get bundleMsg
    // between the messages.
    const std::vector<Bytes> messages{goMsg, fireMsg, faderMsg};
    const std::vector<Bytes> withBundle{goMsg, bundleMsg, fireMsg, faderMsg};
    struct Case {
        const char* framing;
        const std::vector<Bytes>* packets;
        std::vector<std::string> options;
        const std::string* note;
    };
    // Chunks of 1, 3 and 7 bytes do not line up with OSC's groups of four, so the cuts fall inside
    // lengths, escapes and strings. The pause keeps single bytes from being joined into one read.
    // The slip-end case is not chunked, because a first read that ends mid-message would be taken
    // for unframed.
    const std::vector<Case> cases{
        {"slip", &withBundle, {}, &slipNote},
        {"slip", &withBundle, {"--chunk", "1", "--pause-ms", "1"}, &slipNote},
        {"slip", &withBundle, {"--chunk", "3"}, &slipNote},
        {"slip", &withBundle, {"--chunk", "7"}, &slipNote},
        {"length", &withBundle, {}, &lengthNote},
        {"length", &withBundle, {"--chunk", "1", "--pause-ms", "1"}, &lengthNote},
        {"length", &withBundle, {"--chunk", "3"}, &lengthNote},
        {"length", &withBundle, {"--chunk", "7"}, &lengthNote},
        // Unframed streams cannot hold bundles (their end cannot be placed).
        {"unframed", &messages, {}, &unframedNote},
        {"unframed", &messages, {"--chunk", "1", "--pause-ms", "1"}, &unframedNote},
        {"unframed", &messages, {"--chunk", "3"}, &unframedNote},
        {"unframed", &messages, {"--chunk", "7"}, &unframedNote},
        // A sender that only ends packets with END, seen whole: still SLIP.
        {"slip-end", &withBundle, {}, &slipNote},
    };
    for (const auto& c : cases) {
        std::string options;
        for (const auto& o : c.options) options += o + " ";
        SCOPED_TRACE(std::string(c.framing) + " " + options);
        // The listener is shared by the cases, so the records of the last one have to go first.
        rig.clear();
        ASSERT_EQ(runPeer(rig.port, c.framing, *c.packets, c.options), 0);
        // The peer ends only once the listener has read everything and closed.
        EXPECT_EQ(rig.listener->connectionCount(), 0u);
        auto conns = rig.byConnection();
        // Each run is one connection, so its packets can be compared as one list and exactly one
        // note is due.
        ASSERT_EQ(conns.size(), 1u);
        EXPECT_EQ(conns.begin()->second, *c.packets);
        for (const auto& a : rig.got) EXPECT_EQ(a.host, "127.0.0.1");
        EXPECT_EQ(rig.notes, std::vector<std::string>{*c.note});
    }
}

// The peer sends the same stream once for each place it can be cut in two, so each boundary inside
// a length, an escape or a padded string is tried.
TEST(OSCTCPListener, EverySplitPointOfAStreamGivesTheSamePackets) {
    Rig rig;
    ASSERT_TRUE(rig.open());
    const std::vector<Bytes> messages{goMsg, fireMsg};
    struct Case {
        const char* framing;
        const std::string* note;
        std::size_t streamLength;
    };
    std::size_t slipLength = 0;
    // The SLIP length depends on how many bytes are escaped: 10 for goMsg and 33 for fireMsg, 43
    // in all.
    for (const auto& m : messages) slipLength += slipFrame(m).size();
    const std::size_t plainLength = goMsg.size() + fireMsg.size();
    // The unframed stream is 8 + 28 = 36 bytes, and two length prefixes add 8, so 44.
    const std::vector<Case> cases{
        {"slip", &slipNote, slipLength},
        {"length", &lengthNote, plainLength + 8},
        {"unframed", &unframedNote, plainLength},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.framing);
        rig.clear();
        ASSERT_EQ(runPeer(rig.port, c.framing, messages, {"--split-every", "--pause-ms", "3"}), 0);
        auto conns = rig.byConnection();
        // One connection per split point, each heard whole.
        EXPECT_EQ(conns.size(), c.streamLength - 1);
        for (const auto& [port, packets] : conns) EXPECT_EQ(packets, messages) << "peer port " << port;
        // Each connection decides its framing anew and says so once, wherever the first read
        // ended.
        EXPECT_EQ(rig.notes, std::vector<std::string>(c.streamLength - 1, *c.note));
    }
}

// Uses the default timing, under which none of the eight has been quiet long enough to be closed
// for a newcomer, so the ninth is turned away.
TEST(OSCTCPListener, ANinthConnectionIsRefusedAndTheEightKeepWorking) {
    Rig rig;
    ASSERT_TRUE(rig.open());
    std::vector<std::unique_ptr<Client>> clients;
    for (std::size_t i = 0; i < OSCTCPListener::maxConnections; ++i) {
        clients.push_back(std::make_unique<Client>(rig.port));
        ASSERT_TRUE(clients.back()->connected());
    }
    // Waits until the listener itself holds all eight, otherwise the ninth could arrive while a
    // place is still free.
    ASSERT_TRUE(waitUntil([&] { return rig.listener->connectionCount() == 8; }));

    Client ninth(rig.port);
    ASSERT_TRUE(ninth.connected());  // the kernel completes it; the listener closes it at once
    ASSERT_TRUE(waitUntil([&] { return ninth.closedByListener(); }));
    EXPECT_EQ(rig.notes,
              std::vector<std::string>{"OSC-in TCP lo: refusing 127.0.0.1 — already holding 8 connections"});
    EXPECT_EQ(rig.kinds, std::vector<OSCTCPListener::NoteKind>{OSCTCPListener::NoteKind::full});
    EXPECT_EQ(rig.listener->connectionCount(), 8u);

    // Drops the note of the refusal, so that only what the eight send from here on is counted.
    rig.clear();
    for (auto& c : clients) ASSERT_TRUE(c->send(slipFrame(goMsg)));
    ASSERT_TRUE(waitUntil([&] { return rig.got.size() == 8; }));
    std::vector<std::uint16_t> ports;
    for (const auto& a : rig.got) ports.push_back(a.port);
    // std::unique only joins equal neighbours, so the ports are sorted first. If it removes
    // nothing, the eight packets came over eight connections.
    std::sort(ports.begin(), ports.end());
    EXPECT_EQ(std::unique(ports.begin(), ports.end()), ports.end());

    // One leaves: the next peer is taken.
    clients.front()->close();
    // The place is free only once the listener has noticed the close. Connecting earlier could
    // meet a full listener.
    ASSERT_TRUE(waitUntil([&] { return rig.listener->connectionCount() == 7; }));
    Client next(rig.port);
    ASSERT_TRUE(next.send(lengthFrame(faderMsg)));
    ASSERT_TRUE(waitUntil([&] { return rig.got.size() == 9; }));
    EXPECT_EQ(rig.got.back().packet, faderMsg);
    EXPECT_EQ(rig.got.back().port, next.localPort());
    EXPECT_EQ(rig.listener->connectionCount(), 8u);
}

TEST(OSCTCPListener, WhenFullTheConnectionQuietestForLongestMakesRoomAndThatIsNotedOnce) {
    // Every connection is quiet long enough at once, so the order of their
    // last whole packets alone decides.
    OSCTCPListener::Timing timing;
    // With a wait of zero, any connection may be closed to make room.
    timing.quietBeforeMakingRoom = std::chrono::milliseconds(0);
    Rig rig(Mode::automatic, timing);
    ASSERT_TRUE(rig.open());
    std::vector<std::unique_ptr<Client>> clients;
    for (std::size_t i = 0; i < OSCTCPListener::maxConnections; ++i) {
        clients.push_back(std::make_unique<Client>(rig.port));
        ASSERT_TRUE(clients.back()->connected());
        // Accepted one by one, so the first connected is the first taken.
        ASSERT_TRUE(waitUntil([&] { return rig.listener->connectionCount() == i + 1; }));
    }
    // The first sends a whole packet; the second trickles bytes that never
    // make one, which is no sending at all.
    ASSERT_TRUE(clients[0]->send(slipFrame(goMsg)));
    ASSERT_TRUE(waitUntil([&] { return rig.got.size() == 1; }));
    // An END and one more byte: the framing is decided, but no packet is finished. If mere bytes
    // counted as activity, the third connection would be closed instead of this one.
    ASSERT_TRUE(clients[1]->send(Bytes{0xC0, '/'}));
    // Gives the listener time to read those two bytes before the ninth peer arrives.
    settle();

    // The notes of making room, apart from those of the framings.
    const auto roomNotes = [&] {
        // The framing notes come from the first two clients and later from the new peers, at times
        // that do not matter here. They all contain the word "framing", and the notes of making
        // room do not.
        std::vector<std::string> out;
        for (const auto& n : rig.notes)
            if (n.find("framing") == std::string::npos) out.push_back(n);
        return out;
    };
    ASSERT_TRUE(roomNotes().empty());

    // A ninth peer: the second is closed to make room, and said so.
    Client ninth(rig.port);
    // At this point the first client has sent a packet, and the second was accepted before the
    // other six. It has therefore been without a whole packet for longest.
    ASSERT_TRUE(waitUntil([&] { return clients[1]->closedByListener(); }));
    ASSERT_EQ(roomNotes().size(), 1u);
    const std::string note = roomNotes()[0];
    // The seconds in the middle of the text depend on how fast the test runs, so only the start
    // and the end are compared.
    EXPECT_TRUE(note.starts_with("OSC-in TCP lo: all 8 connections taken — closed 127.0.0.1 (no whole packet for "))
        << note;
    EXPECT_TRUE(note.ends_with(" s) to make room for 127.0.0.1; further closings to make room are not noted until a "
                               "place is free again"))
        << note;
    ASSERT_TRUE(ninth.send(lengthFrame(faderMsg)));
    // The ninth now has a recent packet, which puts it behind clients three to eight in the order
    // of closing.
    ASSERT_TRUE(waitUntil([&] { return rig.got.size() == 2; }));
    EXPECT_EQ(rig.got.back().port, ninth.localPort());

    // A tenth: the third goes, without another note; the first, which sent,
    // is still there.
    Client tenth(rig.port);
    // The third is now the oldest without a packet. No place became free between the two closings,
    // so the second one stays unnoted.
    ASSERT_TRUE(waitUntil([&] { return clients[2]->closedByListener(); }));
    ASSERT_TRUE(tenth.send(lengthFrame(faderMsg)));
    ASSERT_TRUE(waitUntil([&] { return rig.got.size() == 3; }));
    EXPECT_FALSE(clients[0]->closedByListener());
    // The connection is used once more, which shows it is alive and not merely unclosed so far.
    ASSERT_TRUE(clients[0]->send(slipFrame(goMsg)));
    ASSERT_TRUE(waitUntil([&] { return rig.got.size() == 4; }));
    EXPECT_EQ(roomNotes().size(), 1u);
    EXPECT_EQ(rig.listener->connectionCount(), 8u);
}

TEST(OSCTCPListener, APeerThatVanishesMidPacketIsCleanedUpSilently) {
    Rig rig;
    ASSERT_TRUE(rig.open());
    // Taken with the listening socket open and no connections, so the count must come back to it
    // after each peer.
    const int baseline = socketCount();
    struct Case {
        const char* framing;
        int cut;  // bytes of the stream sent before the peer goes
        const std::string* note;
        OSCTCPListener::NoteKind kind;
    };
    // Each cut ends inside the second packet, after the first is whole.
    const int slipCut = static_cast<int>(slipFrame(goMsg).size()) + 5;
    // The first frame is 12 bytes. The cut at 21 leaves the second packet's length and five bytes
    // of its content.
    const int lengthCut = static_cast<int>(goMsg.size()) + 4 + 9;
    // After the 8 bytes of goMsg, six bytes of the next address are sent.
    const int plainCut = static_cast<int>(goMsg.size()) + 6;
    const std::vector<Case> cases{
        {"slip", slipCut, &slipNote, OSCTCPListener::NoteKind::slip},
        {"length", lengthCut, &lengthNote, OSCTCPListener::NoteKind::lengthPrefixed},
        {"unframed", plainCut, &unframedNote, OSCTCPListener::NoteKind::unframed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.framing);
        rig.clear();
        ASSERT_EQ(runPeer(rig.port, c.framing, {goMsg, fireMsg}, {"--cut", std::to_string(c.cut), "--no-wait"}),
                  0);
        // The connection count is also zero before the peer has been accepted. Asking for a note
        // too makes sure that the peer was heard and has then gone.
        ASSERT_TRUE(waitUntil([&] { return rig.listener->connectionCount() == 0 && !rig.notes.empty(); }));
        EXPECT_EQ(rig.got.size(), 1u);
        // Only the framing note: the unfinished packet and the sudden end bring no note of their
        // own.
        EXPECT_EQ(rig.notes, std::vector<std::string>{*c.note});
        EXPECT_EQ(rig.kinds, std::vector<OSCTCPListener::NoteKind>{c.kind});
        // The descriptor of the lost connection must be given back, or a listener that runs for
        // days would run out of them.
        EXPECT_EQ(socketCount(), baseline);
    }
}

TEST(OSCTCPListener, StopClosesEveryConnectionAndNothingFiresAfterwards) {
    Rig rig;
    ASSERT_TRUE(rig.open());
    const int before = socketCount();  // the listening socket included
    Client a(rig.port), b(rig.port), c(rig.port);
    ASSERT_TRUE(a.send(slipFrame(goMsg)));
    ASSERT_TRUE(b.send(Bytes{0xC0, '/', 'g'}));  // mid-packet
    // Waits for three connections and one packet, so that stop() meets an idle connection, one
    // that has sent and, with b's bytes on their way, one inside a packet.
    ASSERT_TRUE(waitUntil([&] { return rig.listener->connectionCount() == 3 && rig.got.size() == 1; }));

    // The effects are checked straight after the call, with no turn of the main queue between, so
    // stop() has to close the sockets itself and not leave it for later.
    rig.listener->stop();
    EXPECT_EQ(rig.listener->acceptFD(), -1);
    EXPECT_EQ(rig.listener->connectionCount(), 0u);
    // The three clients remain; the listening socket and its three ends are gone.
    EXPECT_EQ(socketCount(), before + 3 - 1);
    ASSERT_TRUE(waitUntil([&] { return a.closedByListener() && b.closedByListener() && c.closedByListener(); }));

    rig.clear();
    // The result is ignored: the write may be taken by the local kernel or fail, and either way
    // nothing may be handed out.
    a.send(slipFrame(goMsg));
    Client late(rig.port);
    // With the listening socket gone, the kernel refuses the connection.
    EXPECT_FALSE(late.connected());
    settle();
    EXPECT_TRUE(rig.got.empty());
    EXPECT_TRUE(rig.notes.empty());
}

TEST(OSCTCPListener, NotesTheFramingItsAdviceOnceAndARefusal) {
    const std::string refusedAtOnce = prefix + " refused — unrecognised framing (first bytes 00 00 00 0E)";
    const std::string autoSlipAdvice =
        prefix +
        " — this sender terminates with SLIP but does not lead with it — pin framing = SLIP in Settings, or its "
        "cues will stop after the first";
    {
        SCOPED_TRACE("refused at once: no framing note, disconnected");
        Rig rig;
        ASSERT_TRUE(rig.open());
        Client c(rig.port);
        // The first word reads 14, which is not a multiple of four, so the stream is refused
        // before a framing is decided. The one note is therefore the refusal, with no framing note
        // before it.
        ASSERT_TRUE(c.send(Bytes{0x00, 0x00, 0x00, 0x0E, 0x2F, 0x61}));
        ASSERT_TRUE(waitUntil([&] { return c.closedByListener(); }));
        EXPECT_EQ(rig.notes, std::vector<std::string>{refusedAtOnce});
        EXPECT_EQ(rig.kinds, std::vector<OSCTCPListener::NoteKind>{OSCTCPListener::NoteKind::refused});
        EXPECT_EQ(rig.listener->connectionCount(), 0u);
    }
    {
        SCOPED_TRACE("unframed, then END after each packet: the advice once");
        Rig rig;
        ASSERT_TRUE(rig.open());
        Client c(rig.port);
        // Five bytes, "/go", its zero and the comma, are enough for the framer to settle on
        // unframed.
        ASSERT_TRUE(c.send(Bytes(goMsg.begin(), goMsg.begin() + 5)));
        // The note proves that the first five bytes were read alone. Had the rest arrived with
        // them, the ENDs would have been seen whole and the stream taken for SLIP.
        ASSERT_TRUE(waitUntil([&] { return rig.notes.size() == 1; }));
        EXPECT_EQ(rig.notes[0], unframedNote);
        // The rest of goMsg completes a packet. The END after it is no packet head, so cutting
        // stops there and the advice is given.
        ASSERT_TRUE(c.send(cat({Bytes(goMsg.begin() + 5, goMsg.end()), Bytes{0xC0}, fireMsg, Bytes{0xC0}})));
        ASSERT_TRUE(waitUntil([&] { return rig.notes.size() == 2; }));
        EXPECT_EQ(rig.notes[1], autoSlipAdvice);
        for (int i = 0; i < 3; ++i) {
            // Each of these meets the same stuck stream. They are sent apart so that the listener
            // reads several times, and the advice still must not be repeated.
            ASSERT_TRUE(c.send(cat({faderMsg, Bytes{0xC0}})));
            settle(50ms);
        }
        EXPECT_EQ(rig.notes.size(), 2u);
        EXPECT_EQ(rig.kinds, (std::vector<OSCTCPListener::NoteKind>{OSCTCPListener::NoteKind::unframed,
                                                                    OSCTCPListener::NoteKind::advice}));
        // fireMsg and the fader messages stay uncut behind the END, but the connection is kept
        // open, since advice is not a refusal.
        ASSERT_EQ(rig.got.size(), 1u);
        EXPECT_EQ(rig.got[0].packet, goMsg);
        EXPECT_EQ(rig.listener->connectionCount(), 1u);
    }
    {
        SCOPED_TRACE("pinned SLIP is noted on the first bytes");
        Rig rig(Mode::slip);
        ASSERT_TRUE(rig.open());
        Client c(rig.port);
        // No leading END here. In automatic mode these bytes could look like a bare message;
        // pinned, the framer collects them as data up to the closing END.
        ASSERT_TRUE(c.send(cat({goMsg, Bytes{0xC0}})));
        ASSERT_TRUE(waitUntil([&] { return rig.got.size() == 1; }));
        EXPECT_EQ(rig.got[0].packet, goMsg);
        EXPECT_EQ(rig.notes, std::vector<std::string>{slipNote});
        EXPECT_EQ(rig.kinds, std::vector<OSCTCPListener::NoteKind>{OSCTCPListener::NoteKind::slip});
    }
    {
        SCOPED_TRACE("a refusal mid-stream still hands out the packets before it");
        Rig rig;
        ASSERT_TRUE(rig.open());
        // Packets and notes are kept in separate lists, so the hooks record here in which order
        // the two kinds came.
        std::vector<char> order;
        rig.afterPacket = [&](const Arrival&) { order.push_back('p'); };
        rig.afterNote = [&](const std::string&) { order.push_back('n'); };
        Client c(rig.port);
        // Two good packets, a length of zero and more bytes in one write, so that the listener can
        // meet the good and the bad in one read.
        ASSERT_TRUE(c.send(cat({lengthFrame(goMsg), lengthFrame(fireMsg), be32(0), goMsg})));
        ASSERT_TRUE(waitUntil([&] { return c.closedByListener(); }));
        ASSERT_EQ(rig.got.size(), 2u);
        EXPECT_EQ(rig.got[0].packet, goMsg);
        EXPECT_EQ(rig.got[1].packet, fireMsg);
        EXPECT_EQ(rig.got[0].port, c.localPort());
        EXPECT_EQ(rig.got[1].port, c.localPort());
        // Decided and refused by the same read: only the refusal is said.
        EXPECT_EQ(rig.notes, std::vector<std::string>{prefix + " refused — bad packet length 0 mid-stream"});
        // Both packets come out before the refusal is noted. A listener that dropped the
        // connection first would lose cues that had arrived whole.
        EXPECT_EQ(order, (std::vector<char>{'p', 'p', 'n'}));
    }
}

TEST(OSCTCPListener, RepliesGoBackFramedAsTheStreamAndDoNothingOnceDropped) {
    const Bytes status = cat({ostr("/parlane/status"), ostr(",")});
    // Contains both SLIP bytes, so a reply sent without escaping or with the wrong framing differs
    // from what is expected.
    const Bytes answer{0x2F, 0xC0, 0xDB, 0x01};
    struct Case {
        const char* what;
        Bytes sent;
        Bytes expected;
    };
    // The answer takes the framing found in what the peer sent: 8 bytes as SLIP, since two of the
    // four are escaped and two ENDs are added, 8 with a length prefix, and the bare 4 when
    // unframed.
    const std::vector<Case> cases{
        {"slip", slipFrame(status), Bytes{0xC0, 0x2F, 0xDB, 0xDC, 0xDB, 0xDD, 0x01, 0xC0}},
        {"length", lengthFrame(status), cat({be32(4), answer})},
        {"unframed", status, answer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        ASSERT_TRUE(rig.open());
        Client client(rig.port);
        ASSERT_TRUE(client.send(c.sent));
        ASSERT_TRUE(waitUntil([&] { return rig.got.size() == 1; }));
        rig.got[0].reply(answer);
        ASSERT_TRUE(waitUntil([&] {
            // Called for its reading, not for its result: it moves what has arrived into received.
            client.closedByListener();
            return client.received.size() >= c.expected.size();
        }));
        // The wait ends at the expected size or beyond, so this comparison also catches surplus
        // bytes.
        EXPECT_EQ(client.received, c.expected);

        // The peer leaves: a late answer (the status payload comes back
        // from another queue) neither writes nor notes anything.
        const auto notes = rig.notes.size();
        client.close();
        ASSERT_TRUE(waitUntil([&] { return rig.listener->connectionCount() == 0; }));
        // The listener still exists, but the connection this reply belongs to is gone.
        rig.got[0].reply(answer);
        rig.listener.reset();
        // Now the listener is gone too. The kept reply must not reach into it, so it may not rely
        // on a plain pointer to the listener.
        rig.got[0].reply(answer);
        EXPECT_EQ(rig.notes.size(), notes);
    }
}

TEST(OSCTCPListener, AReplyThatDoesNotFitDropsTheConnection) {
    Rig rig;
    ASSERT_TRUE(rig.open());
    // The small receive buffer makes the unread answers back up into the listener's own send
    // buffer sooner.
    Client client(rig.port, 4096);  // never reads, so the answers pile up
    ASSERT_TRUE(client.send(lengthFrame(goMsg)));
    ASSERT_TRUE(waitUntil([&] { return rig.got.size() == 1; }));
    const Bytes big(60000, 0x41);
    // The main queue is not turned inside the loop, so the connection has to be dropped within
    // reply() itself for the count to change. The 5000 rounds, 300 MB of answers, only keep the
    // loop from running for ever.
    for (int i = 0; i < 5000 && rig.listener->connectionCount() == 1; ++i) rig.got[0].reply(big);
    ASSERT_EQ(rig.listener->connectionCount(), 0u);
    // The first note is the framing of the client's stream, the second is the drop.
    ASSERT_EQ(rig.notes.size(), 2u);
    const std::string& n = rig.notes[1];
    // How the last write fails depends on the room left in the send buffer. Part of the 60004
    // bytes, 60000 and the prefix, may be taken, or none at all, and then the error text of EAGAIN
    // is reported.
    const std::string truncated = prefix + " reply truncated (";
    const std::string truncatedEnd = " of 60004 bytes) — dropping so it cannot mis-frame what follows";
    const bool isTruncated = n.rfind(truncated, 0) == 0 && n.size() > truncatedEnd.size() &&
                             n.compare(n.size() - truncatedEnd.size(), truncatedEnd.size(), truncatedEnd) == 0;
    const bool isFailed = n == prefix + " reply failed (Resource temporarily unavailable) — dropping";
    EXPECT_TRUE(isTruncated || isFailed) << n;
    // Nothing more goes to a dropped connection, and nothing more is said.
    rig.got[0].reply(big);
    EXPECT_EQ(rig.notes.size(), 2u);
    ASSERT_TRUE(waitUntil([&] { return client.closedByListener(); }));
}

// The hooks run inside the listener's own callback, in the middle of a read that holds more
// packets. After each callback the listener has to check whether it was stopped or destroyed
// before it goes on with the rest.
TEST(OSCTCPListener, StoppedOrReleasedInsideACallbackItHandsOutNothingMore) {
    struct Case {
        const char* what;
        bool stopOnNote;  // else the owner releases the listener on the first packet
        std::size_t packets;
    };
    for (const Case& c : {Case{"stop on the framing note", true, 0}, Case{"released on the first packet", false, 1}}) {
        SCOPED_TRACE(c.what);
        Rig rig;
        ASSERT_TRUE(rig.open());
        // The framing note comes before the first packet is handed out, so stopping there leaves
        // no packet at all.
        if (c.stopOnNote) rig.afterNote = [&](const std::string&) { rig.listener->stop(); };
        else rig.afterPacket = [&](const Arrival&) { rig.listener.reset(); };
        Client client(rig.port);
        // One write with three whole packets and two stray bytes, so there is still work in hand
        // when the hook ends the listener.
        ASSERT_TRUE(client.send(cat({slipFrame(goMsg), slipFrame(fireMsg), slipFrame(faderMsg), Bytes{0x00, 0x00}})));
        // rig.listener may be null by now, so the close is watched from the client's side.
        ASSERT_TRUE(waitUntil([&] { return client.closedByListener(); }));
        client.close();
        settle();
        // For the released case goMsg is the one packet; fireMsg and faderMsg were already read
        // but must not be handed out.
        EXPECT_EQ(rig.got.size(), c.packets);
        EXPECT_EQ(rig.notes, std::vector<std::string>{slipNote});
    }
}

TEST(OSCTCPListener, StartFailsWithoutLeavingASocketAndRestartsOnItsPort) {
    Rig rig;
    {
        SCOPED_TRACE("port taken by another listener");
        // Takes a port chosen by the kernel and listens on it, so that the start below fails at
        // its bind.
        const int blocker = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(::listen(blocker, 1), 0);
        socklen_t len = sizeof a;
        ::getsockname(blocker, reinterpret_cast<sockaddr*>(&a), &len);
        // Counted with the blocker open. A failed start must leave the same number, so the socket
        // it made has to be closed again.
        const int before = socketCount();
        EXPECT_FALSE(rig.listener->start(ntohs(a.sin_port), loopback()));
        EXPECT_EQ(rig.listener->acceptFD(), -1);
        EXPECT_EQ(socketCount(), before);
        ::close(blocker);
    }
    {
        SCOPED_TRACE("an interface address that does not read is not widened to every address");
        const int before = socketCount();
        NetInterface odd = loopback();
        // 300 does not fit an address byte, so the text cannot be parsed. An address left at zero
        // would mean every interface, and the listener would be heard where it was not asked to
        // be.
        odd.ip = "127.0.0.300";
        EXPECT_FALSE(rig.listener->start(static_cast<std::uint16_t>(testsupport::freeTcpPort()), odd));
        EXPECT_EQ(rig.listener->acceptFD(), -1);
        EXPECT_EQ(socketCount(), before);
    }
    {
        SCOPED_TRACE("stopped with connections it closed itself, then started again on the same port");
        ASSERT_TRUE(rig.open());
        Client first(rig.port);
        ASSERT_TRUE(first.send(slipFrame(goMsg)));
        ASSERT_TRUE(waitUntil([&] { return rig.got.size() == 1; }));
        // The listener closes first, so its end of the connection may linger in TIME_WAIT on this
        // port. Starting again at once works only if the socket allows the address to be reused.
        rig.listener->stop();
        ASSERT_TRUE(waitUntil([&] { return first.closedByListener(); }));
        first.close();
        ASSERT_TRUE(rig.listener->start(rig.port, loopback()));
        Client second(rig.port);
        ASSERT_TRUE(second.send(slipFrame(fireMsg)));
        // The records are not cleared, so got counts on through the restarts: one packet from each
        // of the three clients.
        ASSERT_TRUE(waitUntil([&] { return rig.got.size() == 2; }));
        EXPECT_EQ(rig.got[1].packet, fireMsg);
    }
    {
        SCOPED_TRACE("without an interface it hears every address");
        // Called while the listener is still running. The old socket has to be closed before the
        // new bind, as two listening sockets cannot share the port here.
        ASSERT_TRUE(rig.listener->start(rig.port, std::nullopt));
        Client third(rig.port);
        ASSERT_TRUE(third.send(lengthFrame(faderMsg)));
        ASSERT_TRUE(waitUntil([&] { return rig.got.size() == 3; }));
    }
}

TEST(OSCTCPListener, AcceptedConnectionsProbeASilentPeer) {
    // The kernel's own view of the accepted socket: its keep-alive timer
    // runs with the idle time given, not the system's two hours.
    OSCTCPListener::Timing timing;
    // Short enough to be told apart from the system's setting by the time left on the timer, so
    // the test need not wait for a probe.
    timing.keepAliveIdle = 7s;
    Rig rig(Mode::automatic, timing);
    ASSERT_TRUE(rig.open());
    Client client(rig.port);
    ASSERT_TRUE(waitUntil([&] { return rig.listener->connectionCount() == 1; }));

    // Addresses in /proc/net/tcp are written as hex, address and port with a colon between:
    // "0100007F:1F90" gives 8080. The heading line has no colon in these columns and gives 0,
    // which matches no real port.
    auto portOf = [](const std::string& address) {
        unsigned value = 0;
        const auto colon = address.find(':');
        if (colon == std::string::npos) return value;
        std::from_chars(address.data() + colon + 1, address.data() + address.size(), value, 16);
        return value;
    };
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::optional<std::string> timer;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, tr;
        // The timer is the sixth column. Those before it are the slot, both addresses, the state
        // and the two queue sizes, which are joined by a colon and so read as one field.
        fields >> slot >> local >> remote >> state >> queues >> tr;
        // The connection has two rows, one for each end. Only the listener's end has rig.port as
        // its local port; the client's row has the two ports the other way round.
        if (portOf(local) == rig.port && portOf(remote) == client.localPort()) timer = tr;
    }
    ASSERT_TRUE(timer.has_value());
    // "02:<ticks left, hex>": 2 is the keep-alive timer.
    EXPECT_EQ(timer->substr(0, 3), "02:");
    unsigned ticks = 0;
    std::from_chars(timer->data() + 3, timer->data() + timer->size(), ticks, 16);
    // The kernel counts the time left in clock ticks. At 100 a second, 7 s are at most 700 ticks,
    // written 2BC.
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    EXPECT_GT(ticks, 0u);
    // Some time has passed since the accept, so the value may be lower but not higher. The
    // two-hour default would show 720000 ticks at 100 a second.
    EXPECT_LE(ticks, 7 * perSecond);
}
