// Loopback harness: OSC into the program's OSC input over UDP on 127.0.0.1,
// at 10, 1,000 and 10,000 messages per second, with 1,000 cues in the show;
// each message fires one cue whose OSC action goes back out to a socket of
// the harness. Measured from the moment a message is sent to the moment its
// cue's datagram arrives: p50, p99, max and loss. Beside it, the floor on
// this machine: a minimal loop that receives each datagram and forwards it
// at once, measured the same way.
//
// Bounded: each rate sends a fixed count, then waits at most two seconds for
// stragglers; the whole run stops by itself.
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCues = 1000;

int udpSocket(std::uint16_t port = 0) {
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

std::vector<std::uint8_t> oscMessage(const std::string& address) {
    std::vector<std::uint8_t> out(address.begin(), address.end());
    do out.push_back(0); while (out.size() % 4 != 0);
    for (char c : {',', '\0', '\0', '\0'}) out.push_back(static_cast<std::uint8_t>(c));
    return out;
}

// The cue number in "/cue/N" or "/out/N", or -1.
int indexIn(const std::uint8_t* data, ssize_t size) {
    const std::string address(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data),
                                                                          static_cast<std::size_t>(size)));
    const auto slash = address.rfind('/');
    if (slash == std::string::npos) return -1;
    return std::atoi(address.c_str() + slash + 1);
}

struct Result {
    int sent = 0;
    int received = 0;
    std::vector<double> latencyUs;
};

// Sends `count` messages at `rate` per second to `to` (cycling over the
// cues) and collects the answers on `rx`. Each answer is matched to the
// oldest unanswered message of its cue.
Result drive(std::uint16_t to, int rx, int rate, int count) {
    Result r;
    std::vector<std::deque<Clock::time_point>> outstanding(kCues);
    std::mutex lock;
    std::atomic<bool> sending{true};
    const int tx = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in dest{};
    dest.sin_family = AF_INET;
    dest.sin_port = htons(to);
    dest.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    std::thread receiver([&] {
        std::uint8_t buf[2048];
        Clock::time_point quietUntil = Clock::time_point::max();
        for (;;) {
            if (!sending && quietUntil == Clock::time_point::max()) quietUntil = Clock::now() + std::chrono::seconds(2);
            if (Clock::now() >= quietUntil) break;
            {
                std::lock_guard l(lock);
                if (!sending && r.received == r.sent) break;
            }
            pollfd p{rx, POLLIN, 0};
            if (::poll(&p, 1, 20) != 1) continue;
            const ssize_t n = ::recv(rx, buf, sizeof buf, 0);
            const auto now = Clock::now();
            const int i = indexIn(buf, n);
            if (i < 0 || i >= kCues) continue;
            std::lock_guard l(lock);
            if (outstanding[i].empty()) continue;
            r.latencyUs.push_back(std::chrono::duration<double, std::micro>(now - outstanding[i].front()).count());
            outstanding[i].pop_front();
            ++r.received;
        }
    });

    const auto interval = std::chrono::nanoseconds(1'000'000'000 / rate);
    const auto start = Clock::now();
    std::vector<std::vector<std::uint8_t>> messages;
    for (int i = 0; i < kCues; ++i) messages.push_back(oscMessage("/cue/" + std::to_string(i)));
    for (int k = 0; k < count; ++k) {
        std::this_thread::sleep_until(start + k * interval);
        const int i = (k * 7919) % kCues;  // spread over the table
        {
            std::lock_guard l(lock);
            outstanding[i].push_back(Clock::now());
            ++r.sent;
        }
        ::sendto(tx, messages[i].data(), messages[i].size(), 0, reinterpret_cast<sockaddr*>(&dest), sizeof dest);
    }
    sending = false;
    receiver.join();
    ::close(tx);
    return r;
}

void report(const char* what, int rate, Result r) {
    std::sort(r.latencyUs.begin(), r.latencyUs.end());
    auto at = [&](double q) {
        if (r.latencyUs.empty()) return 0.0;
        return r.latencyUs[std::min(r.latencyUs.size() - 1, static_cast<std::size_t>(q * r.latencyUs.size()))];
    };
    const double loss = r.sent ? 100.0 * (r.sent - r.received) / r.sent : 0.0;
    std::printf("%-22s %6d msg/s  sent %6d  p50 %9.1f us  p99 %9.1f us  max %9.1f us  loss %6.2f %%\n", what, rate,
                r.sent, at(0.50), at(0.99), r.latencyUs.empty() ? 0.0 : r.latencyUs.back(), loss);
    std::fflush(stdout);
}

struct Rate {
    int perSecond;
    int count;
};
constexpr Rate kRates[] = {{10, 50}, {1000, 3000}, {10000, 20000}};

// The floor: receive, forward as it is, nothing else.
void floorLoop() {
    const int in = udpSocket();
    const int out = udpSocket();
    const int rx = udpSocket();
    std::atomic<bool> running{true};
    std::thread loop([&] {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(portOf(rx));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::uint8_t buf[65536];
        while (running) {
            pollfd p{in, POLLIN, 0};
            if (::poll(&p, 1, 50) != 1) continue;
            const ssize_t n = ::recv(in, buf, sizeof buf, 0);
            if (n > 0) ::sendto(out, buf, static_cast<std::size_t>(n), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
    });
    for (const auto& rate : kRates) report("floor (recv+forward)", rate.perSecond, drive(portOf(in), rx, rate.perSecond, rate.count));
    running = false;
    loop.join();
    for (int fd : {in, out, rx}) ::close(fd);
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char pattern[] = "/tmp/parlane-bench-XXXXXX";
    const std::filesystem::path home = ::mkdtemp(pattern);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
    QApplication qt(argc, argv);

    floorLoop();

    auto defaults = std::make_unique<platform::UserDefaults>(home / "defaults.json");
    auto app = std::make_unique<AppDelegate>(*defaults);
    const int rx = udpSocket();
    const int probe = udpSocket();  // a free port for the program's OSC input
    const std::uint16_t inPort = portOf(probe);
    ::close(probe);
    app->doc.settings.oscDestinations = {OSCDestination{.name = "Bench", .host = "127.0.0.1", .port = portOf(rx)}};
    app->doc.settings.oscInEnabled = true;
    app->doc.settings.oscInPort = inPort;
    app->doc.settings.oscInTCP = false;
    app->machine.ifaceRules = {IfaceRule{.name = "lo"}};
    for (int i = 0; i < kCues; ++i) {
        CueEntry e;
        e.name = "cue " + std::to_string(i);
        e.trigger = trigger::OscAddress{"/cue/" + std::to_string(i)};
        e.actions = {action::OscSend{.dest = "Bench", .address = "/out/" + std::to_string(i), .args = {}}};
        app->doc.entries.push_back(e);
    }
    app->router.entries = app->doc.entries;
    app->router.debounceDefaultMs = 0;
    app->setEnabled(true);
    app->configureOSCIn();

    // The harness drives from its own thread; the main thread runs the
    // program's event loop, where OSC input lives.
    int status = 0;
    std::thread harness([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the deferred bind
        for (const auto& rate : kRates)
            report("Parlane OSC in→out", rate.perSecond, drive(inPort, rx, rate.perSecond, rate.count));
        QMetaObject::invokeMethod(&qt, [] { QApplication::quit(); }, Qt::QueuedConnection);
    });
    // A hard stop, whatever happens.
    QTimer::singleShot(std::chrono::seconds(60), [&] {
        std::fprintf(stderr, "stopped: time limit\n");
        status = 1;
        QApplication::quit();
    });
    qt.exec();
    harness.join();
    app->actionQueue->sync([] {});
    QApplication::processEvents();
    app.reset();
    ::close(rx);
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return status;
}
