// The built program against a Videohub that floods it: 10,000 routing blocks
// a second, each changing the route of all 16 outputs, from a fake hub
// speaking the real protocol over loopback, in a network namespace of the
// harness's own. First the floor: the program connected to the same hub, the
// hub quiet, for as long as the flood lasts. Then the flood. For each, a line
// with:
//   RSS     the program's resident memory before, at its peak and after (MB),
//           and its growth over the run
//   hold    the longest main-thread hold, from the program's own watch asked
//           for every hold of kHoldTraceMs or more on stderr
//           (PARLANE_HOLD_TRACE_MS; measured short by at most a quarter of it)
//   rows/s  session-log lines written a second
//   blocks  routing blocks the hub got written a second
//
// Needs root (the namespace) and the bench build:
//   cmake --preset bench && cmake --build build/bench -j3 --target parlane bench_deviceflood
//   build/bench/bench/bench_deviceflood [seconds, default 20]
#include "../tests/support/FloodPeer.h"
#include "ProgramFlood.h"
#include "model/DocStore.h"
#include "model/MachineConfig.h"
#include "platform/UserDefaults.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace DeviceFloodBench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr const char* kHarness = "bench_deviceflood";
constexpr int kOutputs = 16;
constexpr int kBlocksPerSecond = 10000;
constexpr int kHoldTraceMs = 5;

void writeShow(const fs::path& home, const std::string& hubHost) {
    programflood::makeHome(home);
    ParlaneDocument show;
    show.settings.startEnabled = true;
    VideohubDef hub;
    hub.name = "Hub";
    hub.host = hubHost;
    show.settings.videohubs = std::vector{hub};
    platform::UserDefaults store(home / "config" / "Parlane" / "defaults.json");
    if (DocStore::save(show, home / "Show.parlane")) programflood::fail(kHarness, "cannot save the show");
    DocStore::setLastURL(home / "Show.parlane", store);
    MachineConfig machine;
    machine.ifaceRules = {IfaceRule{.name = "lo"}};
    MachineConfig::setStore(&store);
    const bool saved = machine.save();
    MachineConfig::setStore(nullptr);
    if (!saved) programflood::fail(kHarness, "cannot save the machine record");
}

long long logLines(const fs::path& home) {
    long long n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(home / "state" / "Parlane" / "logs", ec)) {
        std::ifstream f(e.path());
        for (std::string line; std::getline(f, line);) ++n;
    }
    return n;
}

// One stretch of `seconds`: memory sampled every 100 ms, and the line.
void stretch(const char* what, pid_t pid, const fs::path& home, std::streamoff& traced, double seconds,
             const floodpeer::FloodPeer& hub) {
    const double before = programflood::rssMB(pid);
    const long long lines0 = logLines(home);
    const long long sent0 = hub.sent();
    double peak = before;
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
        peak = std::max(peak, programflood::rssMB(pid));
        std::this_thread::sleep_for(100ms);
    }
    const double length = std::chrono::duration<double>(Clock::now() - start).count();
    const long long sent = hub.sent() - sent0;
    std::this_thread::sleep_for(2s);  // the folded rows of the last second, the log's last turn
    const double after = programflood::rssMB(pid);
    std::printf("%-28s RSS %6.1f → %6.1f → %6.1f MB (growth %+6.1f)  hold %6.1f ms  rows/s %7.1f  blocks/s %7.0f\n",
                what, before, peak, after, std::max(peak, after) - before,
                programflood::longestTracedHold(home, traced),
                static_cast<double>(logLines(home) - lines0) / length,
                static_cast<double>(sent) / length);
    std::fflush(stdout);
}

}  // namespace

}  // namespace DeviceFloodBench

int main(int argc, char** argv) {
    using namespace DeviceFloodBench;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    const fs::path program = programflood::builtProgram(kHarness);
    programflood::ownNetwork(kHarness);

    floodpeer::FloodPeer hub({.address = "127.0.0.1",
                              .opening = floodpeer::hubDump(kOutputs),
                              .piece = [](long long n) { return floodpeer::hubRoutes(kOutputs, n); },
                              .perSecond = kBlocksPerSecond});
    if (!hub.ok()) programflood::fail(kHarness, "cannot listen on 127.0.0.1");
    const fs::path home = fs::temp_directory_path() / ("parlane-deviceflood-" + std::to_string(::getpid()));
    writeShow(home, hub.host());
    const auto launched = Clock::now();
    const pid_t pid = programflood::launch(kHarness, program, home, kHoldTraceMs);
    auto stop = [&](int status) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        std::error_code ec;
        fs::remove_all(home, ec);
        return status;
    };
    while (!programflood::logHas(home, "videohub 'Hub' connected: Flood Hub")) {
        std::this_thread::sleep_for(100ms);
        if (Clock::now() - launched > 60s) {
            std::fprintf(stderr, "%s: the program did not connect to the hub\n", kHarness);
            return stop(1);
        }
    }
    std::printf("machine: %u cores; a hub of %d outputs, %d routing blocks a second, every route changed; "
                "holds traced from %d ms\n",
                std::thread::hardware_concurrency(), kOutputs, kBlocksPerSecond, kHoldTraceMs);
    std::this_thread::sleep_for(3s);  // the launch's own work
    std::streamoff traced = 0;
    programflood::longestTracedHold(home, traced);  // the launch's holds are neither the floor's nor the flood's

    stretch("floor (the hub quiet)", pid, home, traced, seconds, hub);
    hub.go();
    stretch("flood", pid, home, traced, seconds, hub);

    // SIGTERM during the flood: how long the program takes to end.
    const auto term = Clock::now();
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    std::printf("SIGTERM during the flood: ended after %.0f ms\n",
                std::chrono::duration<double, std::milli>(Clock::now() - term).count());
    std::error_code ec;
    fs::remove_all(home, ec);
    return 0;
}
