// Loopback harness for the GPIO box client.
//
// 1. Input latency: a Modbus TCP box made by the harness on 127.0.0.1 (a
//    plain blocking server thread, so the box adds nothing of its own)
//    flips one input; the client polls it, debounces it (20 ms, the
//    program's default) and calls onInput. Measured from the flip to the
//    call, at 10 and 25 ms polls: p50, p99, max. Beside it, the floor: the
//    debounce, plus the wait for the next poll (half a poll on average, a
//    whole one at worst), plus one request's loopback round trip to the same
//    box, measured here back to back.
//
// 2. Polls per second against a real Modbus TCP server (pymodbus, from
//    tests/peers) at the fastest poll the client allows (10 ms), beside its
//    floors: the poll clock's 100 a second, and the requests per second the
//    server answers back to back on one connection.
//
// Bounded: a fixed number of flips per rate, three seconds of polling; it
// stops by itself.
#include "devices/show/Modbus.h"
#include "devices/show/ModbusClient.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace GpioLatencyBench {

namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

int listenLoopback(std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 4);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

int connectLoopback(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// A box of 8 inputs and 8 relays answering every connection in turn.
class Box {
public:
    Box() {
        listener_ = listenLoopback(port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~Box() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::uint16_t port() const { return port_; }
    void setInput0(bool closed) { input0_ = closed; }

private:
    void serve() {
        while (!stopping_) {
            const int c = ::accept(listener_, nullptr, nullptr);
            if (c < 0) return;
            const int one = 1;
            ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            answer(c);
            ::close(c);
        }
    }
    void answer(int c) {
        Modbus::Bytes in;
        std::uint8_t buf[512];
        for (;;) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            in.insert(in.end(), buf, buf + n);
            while (in.size() >= 7) {
                const std::size_t len = static_cast<std::size_t>(in[4] << 8 | in[5]);
                if (in.size() < 6 + len) break;
                const std::uint8_t fn = in[7];
                Modbus::Bytes reply(in.begin(), in.begin() + 7);
                if (fn == 0x02 || fn == 0x01) {
                    reply.insert(reply.end(), {fn, 1, static_cast<std::uint8_t>(fn == 0x02 && input0_ ? 1 : 0)});
                } else {
                    reply.insert(reply.end(), in.begin() + 7, in.begin() + 12);
                }
                reply[4] = 0;
                reply[5] = static_cast<std::uint8_t>(reply.size() - 6);
                ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
                in.erase(in.begin(), in.begin() + static_cast<long>(6 + len));
            }
        }
    }

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> input0_{false};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// One request's round trips on a connection of its own, back to back: the
// p50 in microseconds, and how many a second that makes.
struct RoundTrips {
    double p50Us = 0;
    double perSecond = 0;
};
RoundTrips roundTrips(std::uint16_t port, int count) {
    const int fd = connectLoopback(port);
    RoundTrips r;
    if (fd < 0) return r;
    std::vector<double> us;
    const auto pdu = *Modbus::readDiscreteInputs(0, 8);
    const auto begin = Clock::now();
    for (int i = 0; i < count; ++i) {
        const auto frame = Modbus::frame(pdu, static_cast<std::uint16_t>(i), 1);
        const auto t0 = Clock::now();
        ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        Modbus::Deframer d;
        std::uint8_t buf[512];
        bool got = false;
        while (!got) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            got = !d.feed(std::span(buf, static_cast<std::size_t>(n))).replies.empty();
        }
        if (!got) break;
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    ::close(fd);
    r.p50Us = percentile(us, 0.5);
    r.perSecond = seconds > 0 ? static_cast<double>(us.size()) / seconds : 0;
    return r;
}

void inputLatency(double pollMs, int flips) {
    Box box;
    const double debounceMs = 20;
    std::mutex m;
    std::condition_variable cv;
    int reported = 0;
    Clock::time_point at;
    ModbusClient::Options o;
    o.pollMs = pollMs;
    o.debounceMs = std::vector<double>(8, debounceMs);
    ModbusClient::Callbacks cb;
    cb.onInput = [&](int, bool, platform::MonoTime) {
        std::lock_guard l(m);
        ++reported;
        at = Clock::now();
        cv.notify_all();
    };
    std::atomic<bool> ready{false};
    cb.onBaseline = [&](const std::vector<bool>&) { ready = true; };
    auto client = ModbusClient::start("Bench", "127.0.0.1:" + std::to_string(box.port()), o, cb);
    for (int i = 0; i < 500 && !ready; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));

    std::vector<double> ms;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> gap(0, 40);
    bool closed = false;
    for (int i = 0; i < flips; ++i) {
        // Flips land anywhere in the poll rhythm.
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + gap(rng)));
        std::unique_lock l(m);
        const int before = reported;
        closed = !closed;
        const auto t0 = Clock::now();
        box.setInput0(closed);
        if (!cv.wait_for(l, std::chrono::seconds(2), [&] { return reported > before; })) continue;
        ms.push_back(std::chrono::duration<double, std::milli>(at - t0).count());
    }
    client->shutdown();
    client.reset();

    const double rttMs = roundTrips(box.port(), 2000).p50Us / 1000;
    std::printf("gpio input -> onInput, poll %2.0f ms, debounce %.0f ms: p50 %6.2f ms  p99 %6.2f ms  max %6.2f ms  "
                "(%zu of %d)\n",
                pollMs, debounceMs, percentile(ms, 0.5), percentile(ms, 0.99), percentile(ms, 1.0), ms.size(), flips);
    // The debounce is confirmed at the first poll at least its time after
    // the first poll that saw the change.
    const double confirm = std::ceil(debounceMs / pollMs) * pollMs;
    std::printf("  floor: debounce on the poll rhythm %.0f ms + wait for a poll (avg %.1f, max %.0f ms) + loopback "
                "round trip %.3f ms = avg %.2f ms, max %.2f ms\n",
                confirm, pollMs / 2, pollMs, rttMs, confirm + pollMs / 2 + rttMs, confirm + pollMs + rttMs);
}

void pollsAgainstPymodbus() {
    // pymodbus in its controlled form prints "port N" first.
    int out[2];
    if (::pipe(out) != 0) return;
    int in[2];
    if (::pipe(in) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    const std::string script = std::string(PARLANE_PEERS) + "/modbus_server.py";
    std::vector<char*> argv{const_cast<char*>("/usr/bin/python3"), const_cast<char*>(script.c_str()),
                            const_cast<char*>("--control"), const_cast<char*>("--inputs"),
                            const_cast<char*>("00000000"), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) {
        std::printf("polls against pymodbus: could not start %s\n", script.c_str());
        return;
    }
    ::close(out[1]);
    ::close(in[0]);
    std::string line;
    char ch;
    while (::read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
    const int port = line.starts_with("port ") ? std::atoi(line.c_str() + 5) : 0;
    if (port > 0) {
        std::atomic<int> replies{0};
        ModbusClient::Options o;
        o.pollMs = 10;
        ModbusClient::Callbacks cb;
        cb.onState = [&] { ++replies; };
        auto client = ModbusClient::start("Bench", "127.0.0.1:" + std::to_string(port), o, cb);
        for (int i = 0; i < 500 && client->snapshot().state != ModbusClient::State::connected; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const int from = replies;
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        const double rate = (replies - from) / seconds;
        client->shutdown();
        client.reset();
        const auto bare = roundTrips(static_cast<std::uint16_t>(port), 1000);
        std::printf("polls per second against pymodbus at a 10 ms poll: %.1f\n", rate);
        std::printf("  floors: the poll clock allows 100.0; pymodbus answers %.0f a second back to back (p50 round "
                    "trip %.3f ms)\n",
                    bare.perSecond, bare.p50Us / 1000);
    }
    ::close(in[1]);  // the server ends with its stdin
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out[0]);
}

} // namespace

}  // namespace GpioLatencyBench

int main(int argc, char** argv) {
    using namespace GpioLatencyBench;
    QCoreApplication app(argc, argv);
    inputLatency(10, 60);
    inputLatency(25, 60);
    pollsAgainstPymodbus();
    return 0;
}
