// The Eos console client against a console that sends faster than the
// client takes it in: what the client has not handled yet waits in the
// network's buffers, where TCP slows the console down, and the client holds
// at most one read of it at a time, however much the network has for it.
// The console is this test's own socket on 127.0.0.1, so that it writes
// exactly as much as the network takes and no more.
#include "devices/show/EosRig.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>

using testsupport::waitUntil;

namespace {

// A console the test writes byte by byte: a listener on 127.0.0.1 and the
// one connection it takes.
class RawConsole {
public:
    RawConsole() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 1) != 0) return;
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~RawConsole() {
        if (conn_ >= 0) ::close(conn_);
        if (listener_ >= 0) ::close(listener_);
    }
    RawConsole(const RawConsole&) = delete;
    RawConsole& operator=(const RawConsole&) = delete;

    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

    bool accept() {
        if (!waitUntil([&] {
                pollfd p{listener_, POLLIN, 0};
                return ::poll(&p, 1, 0) == 1;
            }))
            return false;
        conn_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        return conn_ >= 0;
    }

    // Writes all of `bytes`, waiting for room as long as the patience allows.
    bool write(const std::string& bytes) {
        std::size_t off = 0;
        return waitUntil([&] {
            while (off < bytes.size()) {
                const ssize_t n = ::send(conn_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
                if (n <= 0) return false;
                off += static_cast<std::size_t>(n);
            }
            written_ += static_cast<long long>(bytes.size());
            return true;
        });
    }

    // Writes `piece` again and again, as long as the network takes it: until
    // no room has opened for the ask's patience. Every byte it takes counts.
    void fill(const std::string& piece) {
        std::size_t off = 0;
        for (;;) {
            const ssize_t n = ::send(conn_, piece.data() + off, piece.size() - off, MSG_NOSIGNAL);
            if (n > 0) {
                written_ += n;
                off = (off + static_cast<std::size_t>(n)) % piece.size();
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;
            pollfd p{conn_, POLLOUT, 0};
            if (::poll(&p, 1, 500) != 1) return;
        }
    }

    long long written() const { return written_; }
    // Written here and not yet taken by the other end's kernel.
    long long unsentHere() const {
        int n = 0;
        ::ioctl(conn_, SIOCOUTQ, &n);
        return n;
    }
    // Taken by the client's kernel and not yet read by the client: its
    // socket's receive queue, as the kernel lists it.
    long long unreadThere() const {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        ::getpeername(conn_, reinterpret_cast<sockaddr*>(&peer), &len);
        char local[32], remote[32];
        std::snprintf(local, sizeof local, "0100007F:%04X", ntohs(peer.sin_port));
        std::snprintf(remote, sizeof remote, "0100007F:%04X", port_);
        std::ifstream f("/proc/net/tcp");
        for (std::string line; std::getline(f, line);) {
            std::istringstream in(line);
            std::string slot, l, r, state, queues;
            in >> slot >> l >> r >> state >> queues;
            if (l != local || r != remote) continue;
            return std::stoll(queues.substr(queues.find(':') + 1), nullptr, 16);
        }
        return -1;
    }

private:
    int listener_ = -1;
    int conn_ = -1;
    int port_ = 0;
    long long written_ = 0;
};

// Holds the client's queue inside its n-th cue event until opened; every
// gate opens when it goes, so a failing test never leaves the queue held.
class CueGates {
public:
    ~CueGates() { openAll(); }
    void arrive(int n) {
        std::unique_lock l(m_);
        reached_ = n;
        cv_.notify_all();
        cv_.wait(l, [&] { return opened_ >= n || n > holding_; });
    }
    void holdUpTo(int n) { holding_ = n; }
    int reached() const {
        std::lock_guard l(m_);
        return reached_;
    }
    void open(int n) {
        std::lock_guard l(m_);
        opened_ = std::max(opened_, n);
        cv_.notify_all();
    }
    void openAll() { open(1 << 30); }

private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    int reached_ = 0;
    int opened_ = 0;
    std::atomic<int> holding_{0};
};

std::string slip(const std::vector<std::uint8_t>& packet) {
    return "\xC0" + std::string(packet.begin(), packet.end()) + "\xC0";
}

}  // namespace

// The console's first cue holds the client's queue while the console writes
// all the network takes; once let go, the client reads on to its next cue
// and is held there again. What it read of the stream beyond the two cues
// it handled is what it holds in memory: one read at most, the rest left in
// the network's buffers for TCP to slow the console with. Reading all the
// network had in one go, a console faster than the client made it hold tens
// of megabytes at a time.
TEST(EosFlood, TheClientHoldsOneReadOfAFloodAndTheRestWaitsInTheNetwork) {
    RawConsole console;
    ASSERT_GT(console.port(), 0);
    auto gates = std::make_shared<CueGates>();
    gates->holdUpTo(2);
    auto cues = std::make_shared<std::atomic<int>>(0);
    EosClient::Callbacks cb;
    cb.onCue = [gates, cues](const EosCue::Event&) { gates->arrive(++*cues); };
    auto client = EosClient::start("Flood", testsupport::requireLocal(console.host()), EosClient::Timing{}, cb);
    ASSERT_TRUE(console.accept());

    // Messages the client passes over, as fast as it takes them: the
    // network grows its buffers for a reader that keeps up.
    const std::string passedOver = slip(oscMessage("/flood/passed/over"));
    std::string stretch;
    while (stretch.size() < 65536) stretch += passedOver;
    constexpr int kStretches = 64;
    for (int i = 0; i < kStretches; ++i) ASSERT_TRUE(console.write(stretch));
    const auto before = static_cast<long long>(kStretches * stretch.size());

    const std::string first = slip(oscMessage("/eos/out/event/cue/1/1/fire"));
    const std::string next = slip(oscMessage("/eos/out/event/cue/1/2/fire", {"Flood"}));
    ASSERT_TRUE(console.write(first));
    ASSERT_TRUE(waitUntil([&] { return gates->reached() == 1; }));
    console.fill(next);
    ASSERT_GT(console.written() - before - static_cast<long long>(first.size()), 4 * EosClient::receiveSize)
        << "the network took too little to tell";
    gates->open(1);
    ASSERT_TRUE(waitUntil([&] { return gates->reached() == 2; }));

    const long long unread = console.unreadThere();
    ASSERT_GE(unread, 0) << "the client's socket is not in /proc/net/tcp";
    const long long readByClient = console.written() - console.unsentHere() - unread;
    const long long held = readByClient - before - static_cast<long long>(first.size() + next.size());
    EXPECT_LE(held, EosClient::receiveSize) << "written " << console.written() << ", unsent " << console.unsentHere()
                                            << ", unread by the client " << unread;

    gates->openAll();
    stopAndWait(client);
}
