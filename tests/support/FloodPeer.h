#pragma once
// A device peer that floods: a TCP listener on a loopback address that takes
// one connection, sends it an opening (a Videohub's status dump, a deck's
// connection info) and, once told to go, blocks or lines made by a generator
// at a steady rate, from a thread of its own, until it is stopped or the
// other end goes.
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
        int perSecond = 10000;                          // pieces a second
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
    // The flood is under way.
    bool flooding() const { return flooding_; }
    long long sent() const { return sent_; }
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
        while (!stopping_ && !go_) {
            char sink[4096];
            const ssize_t r = ::recv(conn, sink, sizeof sink, MSG_DONTWAIT);
            if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        flooding_ = go_ && !stopping_;
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        long long n = 0;
        std::string batch;
        while (flooding_ && !stopping_) {
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            const auto due = static_cast<long long>(elapsed * options_.perSecond);
            batch.clear();
            for (; n < due; ++n) batch += options_.piece(n);
            if (!batch.empty() && !writeAll(conn, batch)) {
                endedByPeer_ = !stopping_;
                break;
            }
            sent_ = n;
            // Whatever the program sends back (pings, questions) is read and dropped;
            // an end read here is the other side going.
            char sink[4096];
            const ssize_t r = ::recv(conn, sink, sizeof sink, MSG_DONTWAIT);
            if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                endedByPeer_ = !stopping_;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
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

}  // namespace floodpeer
