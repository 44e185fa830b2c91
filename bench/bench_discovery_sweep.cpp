// A whole subnet swept (needs root): 512 addresses in a network namespace of
// the harness's own, a quarter answering as cameras, a quarter refusing, a
// quarter accepting and never answering, a quarter held by nobody. Prints
// how long the sweep took beside its floor: ⌈512/16⌉ probe timeouts, the
// time a sweep takes when every probe runs its whole time, 16 at once. A
// sweep near the floor with a quarter of silent hosts would mean the silent
// ones hold up the rest. Usage: bench_discovery_sweep [whole-seconds]
#include "devices/discovery/CameraDiscovery.h"

#include <QCoreApplication>

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace DiscoverySweepBench {

namespace {

bool sweepBenchRun(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace

}  // namespace DiscoverySweepBench

int main(int argc, char** argv) {
    using namespace DiscoverySweepBench;
    const double whole = argc > 1 ? std::atof(argv[1]) : CameraDiscovery::Timing{}.whole;
    // Before any thread: every thread of the harness lives in the namespace.
    if (::unshare(CLONE_NEWNET) != 0) {
        std::perror("unshare(CLONE_NEWNET) (run as root)");
        return 1;
    }
    QCoreApplication app(argc, argv);
    const auto hosts = CameraDiscovery::subnetHosts("10.70.0.1", "255.255.252.0");
    if (hosts.size() != 512) return 1;

    std::string batch =
        "link set lo up\nlink add bs0 type veth peer name bs0p\n"
        "addr add 10.70.3.254/22 dev bs0\nlink set bs0 up\nlink set bs0p up\n";
    std::vector<std::string> listen;
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        if (i % 4 == 3) continue;  // held by nobody
        batch += "addr add " + hosts[i] + "/32 dev bs0\n";
        if (i % 4 != 1) listen.push_back(hosts[i]);  // the refusing quarter has no listener
    }
    if (!sweepBenchRun("printf '" + batch + "' | ip -batch -")) {
        std::fprintf(stderr, "could not make the namespace's link\n");
        return 1;
    }

    // The fakes: answering on i % 4 == 0, accepting and silent on i % 4 == 2.
    std::vector<std::string> args = {"/usr/bin/python3", "-u", std::string(PARLANE_PEERS) + "/discovery_fake.py"};
    for (const auto& a : listen) {
        args.push_back("--listen");
        args.push_back(a);
    }
    std::string commands = "rule * * mute\n";
    for (std::size_t i = 0; i < hosts.size(); i += 4) {
        commands += "rule " + hosts[i] + " system/product json {\"productName\":\"Studio Camera 4K Pro\"}\n";
        commands += "rule " + hosts[i] + " camera/id json {}\n";
    }
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return 1;
    const pid_t fake = ::fork();
    if (fake == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        std::vector<char*> cargv;
        for (auto& a : args) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        ::execv(cargv[0], cargv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // Every rule taken ("ok rule" once per line) before the sweep starts.
    if (::write(in[1], commands.data(), commands.size()) != static_cast<ssize_t>(commands.size())) return 1;
    const std::size_t rules = 1 + 2 * ((hosts.size() + 3) / 4);
    std::size_t oks = 0;
    std::string pending;
    char buf[4096];
    while (oks < rules) {
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) {
            std::fprintf(stderr, "the fake ended\n");
            return 1;
        }
        pending.append(buf, static_cast<std::size_t>(n));
        std::size_t at;
        while ((at = pending.find('\n')) != std::string::npos) {
            if (pending.compare(0, at, "ok rule") == 0) ++oks;
            pending.erase(0, at + 1);
        }
    }
    // The fake's further lines are drained so that it never blocks on them.
    std::thread drain([fd = out[0]] {
        char b[4096];
        while (::read(fd, b, sizeof b) > 0) {}
    });

    CameraDiscovery::Timing timing;
    timing.whole = whole;
    timing.request = std::min(timing.request, whole);
    std::atomic<int> found{0};
    std::atomic<bool> finished{false};
    {
        auto discovery = std::make_shared<CameraDiscovery>(timing);
        discovery->onFound = [&](const CameraDiscovery::Found&) { ++found; };
        discovery->onStatus = [&](const std::string& line) {
            if (line.rfind("scan finished", 0) == 0) finished = true;
        };
        const auto start = std::chrono::steady_clock::now();
        discovery->sweep(hosts);
        while (!finished) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        QCoreApplication::processEvents();
        const double rounds = static_cast<double>((hosts.size() + CameraDiscovery::defaultInFlight - 1) /
                                                  CameraDiscovery::defaultInFlight);
        std::printf("sweep of %zu addresses (128 answering, 128 refusing, 128 silent, 128 unheld): %.2f s, %d found\n",
                    hosts.size(), took, found.load());
        std::printf("floor: %.0f probe timeouts of %.2f s at %d at once = %.2f s\n", rounds, whole,
                    CameraDiscovery::defaultInFlight, rounds * whole);
    }
    ::close(in[1]);
    ::kill(fake, SIGTERM);
    ::waitpid(fake, nullptr, 0);
    drain.join();
    return found == 128 ? 0 : 1;
}
