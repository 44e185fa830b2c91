#pragma once
// A device peer that floods: a TCP listener on a loopback address that takes
// one connection, sends it an opening (a Videohub's status dump, a deck's
// connection info, a console's version answer) and, once told to go, blocks,
// lines or packets made by a generator at a steady rate, or as fast as the
// connection takes them, from a thread of its own, until it is paused or
// stopped or the other end goes.
// For the tests and the benchmark that run the program against a peer
// sending faster than any real device. Header only: the benchmark includes
// it too.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace floodpeer {

class FloodPeer {
public:
    struct Options {
        std::string address = "127.0.0.1";
        std::string opening;                            // sent first, whole
        std::function<std::string(long long n)> piece;  // the n-th piece of the flood, from 0
        int perSecond = 10000;                          // pieces a second; 0: as fast as they are taken
        // Sent once, whole, when the program first sends something (its
        // first question), flood or not: a deck is back only once it has
        // answered a line.
        std::string answer;
    };

    explicit FloodPeer(Options options) : options_(std::move(options)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, options_.address.c_str(), &a.sin_addr);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 4) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~FloodPeer() { stop(); }
    FloodPeer(const FloodPeer&) = delete;
    FloodPeer& operator=(const FloodPeer&) = delete;

    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    // "address:port", as a device's host.
    std::string host() const { return options_.address + ":" + std::to_string(port_); }
    // A connection was taken and its opening sent.
    bool opened() const { return opened_; }
    // Starts the flood once the opening is sent.
    void go() { go_ = true; }
    // Ends the flood and keeps the connection: what the other end sends is
    // still read, and go() floods again.
    void pause() { go_ = false; }
    // The flood is under way.
    bool flooding() const { return flooding_; }
    long long sent() const { return sent_; }
    long long sentBytes() const { return sentBytes_; }
    // The connection ended from the other side while the flood went on.
    bool endedByPeer() const { return endedByPeer_; }
    // Ends the flood (and the connection); returns once the thread is gone.
    void stop() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    // Writes all of `bytes` unless the flood is stopped or the peer goes.
    bool writeAll(int conn, const std::string& bytes) {
        std::size_t off = 0;
        while (off < bytes.size()) {
            if (stopping_) return false;
            const ssize_t n = ::send(conn, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                off += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
            pollfd p{conn, POLLOUT, 0};
            ::poll(&p, 1, 20);
            if (p.revents & (POLLERR | POLLHUP)) return false;
        }
        return true;
    }

    void run() {
        int conn = -1;
        while (!stopping_ && conn < 0) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) == 1) conn = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        }
        if (conn < 0) return;
        if (!writeAll(conn, options_.opening)) {
            ::close(conn);
            return;
        }
        opened_ = true;
        using Clock = std::chrono::steady_clock;
        long long n = 0;
        std::string batch;
        // Whatever the program sends back (pings, questions) is read and
        // dropped; an end read here is the other side going.
        bool answered = options_.answer.empty();
        const auto drained = [&] {
            char sink[4096];
            const ssize_t r = ::recv(conn, sink, sizeof sink, MSG_DONTWAIT);
            if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                endedByPeer_ = !stopping_;
                return false;
            }
            if (r > 0 && !answered) {
                answered = true;
                if (!writeAll(conn, options_.answer)) {
                    endedByPeer_ = !stopping_;
                    return false;
                }
            }
            return true;
        };
        bool over = false;  // the connection ended
        while (!stopping_ && !over) {
            flooding_ = go_ && !stopping_;
            if (!flooding_) {
                if (!drained()) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            const auto start = Clock::now();
            const long long first = n;
            while (go_ && !stopping_) {
                const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
                const auto due = options_.perSecond > 0 ? first + static_cast<long long>(elapsed * options_.perSecond)
                                                        : n + kUnpacedPieces;
                batch.clear();
                for (; n < due; ++n) batch += options_.piece(n);
                if (!batch.empty() && !writeAll(conn, batch)) {
                    endedByPeer_ = !stopping_;
                    over = true;
                    break;
                }
                sent_ = n;
                sentBytes_ += static_cast<long long>(batch.size());
                if (!drained()) {
                    over = true;
                    break;
                }
                if (options_.perSecond > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        flooding_ = false;
        ::close(conn);
    }

    Options options_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> opened_{false};
    std::atomic<bool> go_{false};
    std::atomic<bool> flooding_{false};
    std::atomic<bool> endedByPeer_{false};
    std::atomic<long long> sent_{0};
    std::atomic<long long> sentBytes_{0};
    // Pieces written at a time when the flood is not paced.
    static constexpr long long kUnpacedPieces = 64;
};

// A Videohub of `outputs` outputs: its status dump, and routing blocks that
// change the route of every output, each block to the next input.
inline std::string hubDump(int outputs) {
    std::string s = "PROTOCOL PREAMBLE:\nVersion: 2.8\n\nVIDEOHUB DEVICE:\nDevice present: true\n"
                    "Model name: Flood Hub\nVideo inputs: " + std::to_string(outputs) +
                    "\nVideo outputs: " + std::to_string(outputs) + "\n\nVIDEO OUTPUT ROUTING:\n";
    for (int o = 0; o < outputs; ++o) s += std::to_string(o) + " 0\n";
    return s + "\n";
}
inline std::string hubRoutes(int outputs, long long n) {
    std::string s = "VIDEO OUTPUT ROUTING:\n";
    const long long input = 1 + n % (outputs - 1);
    for (int o = 0; o < outputs; ++o) s += std::to_string(o) + " " + std::to_string(input) + "\n";
    return s + "\n";
}

// An ETC Eos console's OSC, SLIP-framed as on its port 3037: the answer to
// the version question, which makes the console's client connected, and a
// flood of new cue numbers (fired, with a label) among addresses the client
// does not know, under "/eos/out/" and outside it: 64 messages a piece.
inline std::string oscString(const std::string& text) {
    std::string s = text;
    s.push_back('\0');
    while (s.size() % 4) s.push_back('\0');
    return s;
}
inline std::string slip(const std::string& packet) {
    std::string s(1, '\xC0');
    for (const char c : packet) {
        if (c == '\xC0') s += "\xDB\xDC";
        else if (c == '\xDB') s += "\xDB\xDD";
        else s.push_back(c);
    }
    return s + '\xC0';
}
inline std::string eosMessage(const std::string& address, const std::string& label = {}) {
    return slip(oscString(address) + (label.empty() ? oscString(",") : oscString(",s") + oscString(label)));
}
inline std::string eosVersion(const std::string& version) { return eosMessage("/eos/out/get/version", version); }
inline std::string eosFlood(long long n) {
    std::string s;
    for (long long m = n * 64; m < (n + 1) * 64; ++m) {
        const std::string number = std::to_string(m);
        switch (m % 4) {
            case 0:
            case 1:
                s += eosMessage("/eos/out/event/cue/1/" + number + "/fire", "Flood " + number);
                break;
            case 2:
                s += eosMessage("/eos/out/flood/" + number);
                break;
            default:
                s += eosMessage("/flood/" + number);
        }
    }
    return s;
}

}  // namespace floodpeer
