// The built program against an Eos console that floods it: SLIP-framed OSC
// as fast as the program takes it in, new cue numbers fired with a label
// among addresses the client does not know (under "/eos/out/" and outside
// it), from a fake console speaking the real protocol over loopback, in a
// network namespace of the harness's own. First the floor: the program
// connected to the same console, the console quiet, for as long as the flood
// lasts. Then the flood. Then the console quiet again, as long, to see what
// the flood left behind. For each, a line with:
//   RSS     the program's resident memory before, at its peak and after (MB),
//           and its growth over the stretch (the peak or the end, whichever
//           is higher, less the start)
//   hold    the longest main-thread hold, from the program's own watch asked
//           for every hold of kHoldTraceMs or more on stderr
//   rows/s  session-log lines written a second
//   MB/s    what the console got written a second, and its messages a second
// and last the memory the flood left: the end of the quiet after it less the
// start of the flood.
//
// Needs root (the namespace) and the bench build:
//   cmake --preset bench && cmake --build build/bench -j3 --target parlane bench_eosflood
//   build/bench/bench/bench_eosflood [seconds, default 20]
#include "../tests/support/FloodPeer.h"
#include "ProgramFlood.h"
#include "model/DocStore.h"
#include "model/MachineConfig.h"
#include "platform/UserDefaults.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace EosFloodBench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr const char* kHarness = "bench_eosflood";
constexpr int kHoldTraceMs = 5;
constexpr int kMessagesPerPiece = 64;  // floodpeer::eosFlood

void writeShow(const fs::path& home, const std::string& consoleHost) {
    programflood::makeHome(home);
    ParlaneDocument show;
    show.settings.startEnabled = true;
    EosDef desk;
    desk.name = "Desk";
    desk.host = consoleHost;
    show.settings.eosConsoles = std::vector{desk};
    // A cue the flood's numbers never match: every event is matched against it.
    CueEntry cue;
    cue.name = "Half";
    cue.trigger = trigger::EosCue{1, 0.5, std::nullopt, "Desk"};
    cue.actions = {action::LogMessage{.text = "half"}};
    show.entries = {cue};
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

struct Memory {
    double before = 0;
    double after = 0;
};

// One stretch of `seconds`: memory sampled every 100 ms, and the line.
Memory stretch(const char* what, pid_t pid, const fs::path& home, std::streamoff& traced, double seconds,
               const floodpeer::FloodPeer& console) {
    Memory m;
    m.before = programflood::rssMB(pid);
    const long long lines0 = logLines(home);
    const long long bytes0 = console.sentBytes();
    const long long pieces0 = console.sent();
    double peak = m.before;
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
        peak = std::max(peak, programflood::rssMB(pid));
        std::this_thread::sleep_for(100ms);
    }
    const double length = std::chrono::duration<double>(Clock::now() - start).count();
    const double bytes = static_cast<double>(console.sentBytes() - bytes0);
    const double messages = static_cast<double>((console.sent() - pieces0) * kMessagesPerPiece);
    m.after = programflood::rssMB(pid);
    peak = std::max(peak, m.after);
    std::printf(
        "%-30s RSS %6.1f → %6.1f → %6.1f MB (growth %+6.1f)  hold %6.1f ms  rows/s %7.1f  "
        "MB/s %5.1f  messages/s %8.0f\n",
        what, m.before, peak, m.after, peak - m.before, programflood::longestTracedHold(home, traced),
        static_cast<double>(logLines(home) - lines0) / length, bytes / length / 1e6, messages / length);
    std::fflush(stdout);
    return m;
}

}  // namespace

}  // namespace EosFloodBench

int main(int argc, char** argv) {
    using namespace EosFloodBench;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    const fs::path program = programflood::builtProgram(kHarness);
    programflood::ownNetwork(kHarness);

    floodpeer::FloodPeer console({.address = "127.0.0.1",
                                  .opening = floodpeer::eosVersion("3.2.0"),
                                  .piece = [](long long n) { return floodpeer::eosFlood(n); },
                                  .perSecond = 0});
    if (!console.ok()) programflood::fail(kHarness, "cannot listen on 127.0.0.1");
    const fs::path home = fs::temp_directory_path() / ("parlane-eosflood-" + std::to_string(::getpid()));
    writeShow(home, console.host());
    const auto launched = Clock::now();
    const pid_t pid = programflood::launch(kHarness, program, home, kHoldTraceMs);
    auto stop = [&](int status) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        std::error_code ec;
        fs::remove_all(home, ec);
        return status;
    };
    while (!programflood::logHas(home, "Desk: connected")) {
        std::this_thread::sleep_for(100ms);
        if (Clock::now() - launched > 60s) {
            std::fprintf(stderr, "%s: the program did not connect to the console\n", kHarness);
            return stop(1);
        }
    }
    std::printf(
        "machine: %u cores; an Eos console sending SLIP OSC as fast as it is taken in, new cue numbers "
        "among unknown addresses; holds traced from %d ms\n",
        std::thread::hardware_concurrency(), kHoldTraceMs);
    std::this_thread::sleep_for(3s);  // the launch's own work
    std::streamoff traced = 0;
    programflood::longestTracedHold(home, traced);  // the launch's holds are neither the floor's nor the flood's

    stretch("floor (the console quiet)", pid, home, traced, seconds, console);
    console.go();
    const Memory flood = stretch("flood", pid, home, traced, seconds, console);
    console.pause();
    const Memory quiet = stretch("after (the console quiet)", pid, home, traced, seconds, console);
    std::printf("left by the flood: %+.1f MB (%.1f MB before it, %.1f MB at the end of the quiet after it)\n",
                quiet.after - flood.before, flood.before, quiet.after);
    if (console.endedByPeer()) std::printf("the program ended the console's connection during the run\n");
    return stop(0);
}
