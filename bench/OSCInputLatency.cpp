// Loopback harness: OSC into the program's OSC input over UDP on 127.0.0.1,
// at 10, 1,000 and 10,000 messages per second, with 1,000 cues in the show;
// each message fires one cue whose OSC action goes back out to a socket of
// the harness. Measured from the moment a message is sent to the moment its
// cue's datagram arrives: p50, p99, max and loss. Beside it, the floor on
// this machine: a minimal loop that receives each datagram and forwards it
// at once, measured the same way.
//
// The first message after launch is sent alone and reported on a line of its
// own, for the program and the floor alike: it meets every first-time cost
// (sockets, buffers, pages, the window's first rows), and among the fifty
// messages of the slowest rate it would be the p99 by itself.
//
// Bounded: each rate sends a fixed count, then waits at most two seconds for
// stragglers; the whole run stops by itself.
#include "LoopbackLatency.h"
#include "ProgramHarness.h"
#include "shell/AppDelegate.h"

#include <QApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace OSCInputLatencyBench {

namespace {

using namespace loopback;
constexpr int kCues = 1000;

// `answer`: the address the answers begin with; the floor sends each
// message back as it came.
Result drive(std::uint16_t to, int rx, int rate, int count, const char* answer = "/out/") {
    const int tx = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    Probes probes = oscProbes(to, tx, kCues);
    probes.answer = answer;
    Result r = loopback::drive(probes, rx, rate, count);
    ::close(tx);
    return r;
}

void report(const char* what, int rate, Result r) { loopback::report(what, rate, "msg/s", std::move(r)); }

// One message alone, before the rates.
void reportFirst(const char* what, Result r) { loopback::report(what, 1, "msg  ", std::move(r)); }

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
    reportFirst("floor, first message", drive(portOf(in), rx, 1, 1, "/cue/"));
    for (const auto& rate : kRates)
        report("floor (recv+forward)", rate.perSecond, drive(portOf(in), rx, rate.perSecond, rate.count, "/cue/"));
    running = false;
    loop.join();
    for (int fd : {in, out, rx}) ::close(fd);
}

}  // namespace

}  // namespace OSCInputLatencyBench

int main(int argc, char** argv) {
    using namespace OSCInputLatencyBench;
    const std::filesystem::path home = scratchHome();
    QApplication qt(argc, argv);

    floorLoop();

    auto defaults = std::make_unique<platform::UserDefaults>(home / "defaults.json");
    auto app = std::make_unique<AppDelegate>(*defaults);
    const int rx = udpSocket();
    const std::uint16_t inPort = freePort();  // for the program's OSC input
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
    const int status = runBeside(
        qt,
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the deferred bind
            reportFirst("Parlane, first message", drive(inPort, rx, 1, 1));
            for (const auto& rate : kRates)
                report("Parlane OSC in→out", rate.perSecond, drive(inPort, rx, rate.perSecond, rate.count));
        },
        std::chrono::seconds(60));
    app->actionQueue->sync([] {});
    QApplication::processEvents();
    app.reset();
    ::close(rx);
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return status;
}
