/*
 * Times UDP answers on loopback with two threads: the calling thread sends probes on a fixed
 * schedule while a second thread receives and matches the answers. They share the result and one
 * queue of send times per key, both guarded by a single mutex, and an atomic flag tells the
 * receiver that sending is over. A probe set supplies the keys, the send call and the answer
 * prefix, so the driver itself knows nothing of the message sent. The report then sorts the
 * collected latencies.
 */
#include "LoopbackLatency.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace loopback {

int udpSocket(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const int big = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    return fd;
}

std::uint16_t portOf(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

std::uint16_t freePort() {
    const int probe = udpSocket();
    const std::uint16_t port = portOf(probe);
    ::close(probe);
    return port;
}

std::vector<std::uint8_t> oscMessage(const std::string& address) {
    std::vector<std::uint8_t> out(address.begin(), address.end());
    // At least one zero is appended, since OSC strings are terminated and padded to four bytes: 7
    // characters become 8 bytes, 8 become 12.
    do out.push_back(0);
    while (out.size() % 4 != 0);
    for (char c : {',', '\0', '\0', '\0'}) out.push_back(static_cast<std::uint8_t>(c));
    return out;
}

int indexIn(const std::uint8_t* data, ssize_t size, const std::string& prefix) {
    if (size <= 0) return -1;
    const std::string address(reinterpret_cast<const char*>(data),
                              strnlen(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)));
    if (!address.starts_with(prefix) || address.size() == prefix.size()) return -1;
    return std::atoi(address.c_str() + prefix.size());
}

Probes oscProbes(std::uint16_t to, int tx, int cues) {
    auto messages = std::make_shared<std::vector<std::vector<std::uint8_t>>>();
    for (int i = 0; i < cues; ++i) messages->push_back(oscMessage("/cue/" + std::to_string(i)));
    // With 1000 cues the keys run 0, 919, 838, 757; the product must stay within int.
    auto keyOf = [cues](int k) { return (k * 7919) % cues; };  // spread over the table
    return {"/out/", cues, keyOf, [=](int k) {
                sockaddr_in dest{};
                dest.sin_family = AF_INET;
                dest.sin_port = htons(to);
                dest.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                const auto& m = (*messages)[static_cast<std::size_t>(keyOf(k))];
                ::sendto(tx, m.data(), m.size(), 0, reinterpret_cast<sockaddr*>(&dest), sizeof dest);
            }};
}

Result drive(const Probes& probes, int rx, int rate, int count) {
    Result r;
    std::vector<std::deque<Clock::time_point>> outstanding(static_cast<std::size_t>(probes.keys));
    std::mutex lock;
    std::atomic<bool> sending{true};

    std::thread receiver([&] {
        std::uint8_t buf[2048];
        Clock::time_point quietUntil = Clock::time_point::max();
        for (;;) {
            // The two-second limit starts at the first pass that sees sending finished; until then
            // the maximum time point means no limit.
            if (!sending && quietUntil == Clock::time_point::max()) quietUntil = Clock::now() + std::chrono::seconds(2);
            if (Clock::now() >= quietUntil) break;
            {
                std::lock_guard l(lock);
                if (!sending && r.received == r.sent) break;
            }
            pollfd p{rx, POLLIN, 0};
            // The 20 ms timeout brings the loop back to its end checks even when nothing arrives.
            if (::poll(&p, 1, 20) != 1) continue;
            const ssize_t n = ::recv(rx, buf, sizeof buf, 0);
            // Taken before parsing and locking, so a wait for the mutex is not counted as latency.
            const auto now = Clock::now();
            const int i = indexIn(buf, n, probes.answer);
            if (i < 0 || i >= probes.keys) continue;
            std::lock_guard l(lock);
            auto& waiting = outstanding[static_cast<std::size_t>(i)];
            // An answer with no probe waiting is dropped, so received cannot exceed sent.
            if (waiting.empty()) continue;
            r.latencyUs.push_back(std::chrono::duration<double, std::micro>(now - waiting.front()).count());
            waiting.pop_front();
            ++r.received;
        }
    });

    const auto interval = std::chrono::nanoseconds(1'000'000'000 / rate);
    const auto start = Clock::now();
    for (int k = 0; k < count; ++k) {
        // Each wait aims at a time counted from the start, so one late send does not push back
        // those after it.
        std::this_thread::sleep_until(start + k * interval);
        {
            std::lock_guard l(lock);
            // Queued before the send, or a fast answer could find nothing waiting.
            outstanding[static_cast<std::size_t>(probes.keyOf(k))].push_back(Clock::now());
            ++r.sent;
        }
        probes.send(k);
    }
    sending = false;
    // The receiver writes into r and the queues by reference, so it must end before they go.
    receiver.join();
    return r;
}

void report(const char* what, int rate, const char* unit, Result r) {
    std::sort(r.latencyUs.begin(), r.latencyUs.end());
    auto at = [&](double q) {
        if (r.latencyUs.empty()) return 0.0;
        // The index is truncated and capped at the last sample: of 50 sorted values, p50 reads
        // index 25 and p99 index 49.
        return r.latencyUs[std::min(r.latencyUs.size() - 1, static_cast<std::size_t>(q * r.latencyUs.size()))];
    };
    const double loss = r.sent ? 100.0 * (r.sent - r.received) / r.sent : 0.0;
    std::printf("%-34s %6d %s  sent %6d  p50 %9.1f us  p99 %9.1f us  max %9.1f us  loss %6.2f %%\n", what, rate, unit,
                r.sent, at(0.50), at(0.99), r.latencyUs.empty() ? 0.0 : r.latencyUs.back(), loss);
    std::fflush(stdout);
}

}  // namespace loopback
