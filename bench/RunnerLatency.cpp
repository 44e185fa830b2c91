// From a matched cue to its OSC datagram on the wire: runMatches on the main
// thread hands the list to the action queue, whose first step resolves the
// destination, checks the interface rules, encodes the message and sends it
// through the OSC sender. The clock stops when the datagram arrives at a
// socket on 127.0.0.1, so the time includes the loopback delivery (a few
// microseconds). 1,000 cues in the table, each sending OSC.
#include "shell/AppDelegate.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace RunnerLatencyBench {

namespace {

constexpr int kCues = 1000;

// The receiving end of the loopback.
struct Receiver {
    int fd = -1;
    std::uint16_t port = 0;
    Receiver() {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Receiver() { ::close(fd); }
    bool next() {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) != 1) return false;
        char buf[2048];
        return ::recv(fd, buf, sizeof buf, 0) > 0;
    }
};

// An application with a show of kCues cues; cue i fires on "/cue/i/go".
struct Show {
    std::filesystem::path home;
    std::unique_ptr<platform::UserDefaults> defaults;
    std::unique_ptr<AppDelegate> app;
    Receiver rx;

    Show() {
        char pattern[] = "/tmp/parlane-bench-XXXXXX";
        home = ::mkdtemp(pattern);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
        defaults = std::make_unique<platform::UserDefaults>(home / "defaults.json");
        app = std::make_unique<AppDelegate>(*defaults);
        app->doc.settings.oscDestinations = {OSCDestination{.name = "Bench", .host = "127.0.0.1", .port = rx.port}};
        app->machine.ifaceRules = {IfaceRule{.name = "lo"}};
        for (int i = 0; i < kCues; ++i) {
            CueEntry e;
            e.name = "cue " + std::to_string(i);
            e.trigger = trigger::OscAddress{"/cue/" + std::to_string(i) + "/go"};
            e.actions = {action::OscSend{.dest = "Bench", .address = "/light/" + std::to_string(i),
                                         .args = {OSCArg(std::int32_t{i}), OSCArg(1.0f)}}};
            app->doc.entries.push_back(e);
        }
        app->router.entries = app->doc.entries;
        app->router.debounceDefaultMs = 0;
        app->setEnabled(true);
    }
    ~Show() {
        app->actionQueue->sync([] {});
        QCoreApplication::processEvents();
        app.reset();
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    // The rows and flushes queued for the main thread.
    void drain() { QCoreApplication::processEvents(); }
};

void BM_RunMatchesToFirstDatagram(benchmark::State& state) {
    Show show;
    const auto results = show.app->matchesFor(inevent::Osc{"/cue/500/go"}).first;
    if (results.size() != 1) state.SkipWithError("the cue did not match");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        show.app->runMatches(results);
        if (!show.rx.next()) {
            state.SkipWithError("no datagram arrived");
            break;
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        show.drain();
    }
}
BENCHMARK(BM_RunMatchesToFirstDatagram)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same with the match over the 1,000 cues in front of it.
void BM_MatchAndRunToFirstDatagram(benchmark::State& state) {
    Show show;
    const InEvent event = inevent::Osc{"/cue/500/go"};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        show.app->runMatches(show.app->matchesFor(event).first);
        if (!show.rx.next()) {
            state.SkipWithError("no datagram arrived");
            break;
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        show.drain();
    }
}
BENCHMARK(BM_MatchAndRunToFirstDatagram)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

}  // namespace RunnerLatencyBench

int main(int argc, char** argv) {
    QCoreApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
