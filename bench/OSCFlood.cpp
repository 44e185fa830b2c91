// The built program under a hostile OSC flood from one sender, in a network
// namespace of the harness's own (only its loopback), with a probe cue timed
// throughout: /probe/<k> fires a cue that sends /probe/out/<k> back.
//
// First the floor: the probe alone, 50 a second. Then, for each flood (60
// addresses of 65,499 bytes, one to a datagram, repeated 300 times a second
// in all; unique addresses of 1,000 bytes, one to a datagram; bundles of
// 3,600 messages, about 57 KB a datagram) at 20,000 and 100,000 messages a
// second and at the sender's highest rate, a line with:
//   RSS        the program's resident memory before the flood, its peak
//              during it and 2 s after it (MB)
//   hold       the longest main-thread hold, from the program's own watch
//              asked for every hold of kHoldTraceMs or more on stderr
//              (PARLANE_HOLD_TRACE_MS; measured short by at most a quarter
//              of that), beside the longest the log reported ("Parlane was
//              held N ms"; the log reports holds of 100 ms and more); the
//              floor prints its own beside it
//   probe      answered share, p50 / p99 / max (ms)
//   drops      datagrams the kernel dropped on the program's OSC socket
//              (/proc/net/udp), beside those the program said it dropped
//   rows/s     session-log lines written a second over the flood
//   log        session-log bytes written a second over the flood (KB/s)
//
// Needs root (the namespace) and the bench build:
//   cmake --preset bench && cmake --build build/bench -j3 --target parlane bench_oscflood
//   build/bench/bench/bench_oscflood [seconds per flood, default 5]
#include "LoopbackLatency.h"
#include "ProgramFlood.h"
#include "model/DocStore.h"
#include "model/MachineConfig.h"
#include "platform/UserDefaults.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace OSCFloodBench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr int kProbeKeys = 200;
constexpr int kProbesPerSecond = 50;
constexpr int kBundleMessages = 3600;
constexpr std::size_t kUniqueBytes = 1000;
// The long addresses: as long as one fits a datagram the program reads whole.
constexpr std::size_t kLongBytes = 65499;
constexpr int kLongAddresses = 60;
constexpr int kHoldTraceMs = 10;  // the program's trace writes every hold this long or longer

[[noreturn]] void fail(const std::string& why) { programflood::fail("bench_oscflood", why); }

sockaddr_in loopbackAt(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// The shared loopback socket, with a send buffer large enough for the
// flood's highest rate.
int udpSocket() {
    const int fd = loopback::udpSocket();
    if (fd < 0) fail("cannot bind a UDP socket");
    const int big = 8 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    return fd;
}

using loopback::freePort;
using loopback::portOf;
using programflood::longestTracedHold;
using programflood::rssMB;

void appendPadded(std::vector<std::uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), 4 - text.size() % 4, 0);
}

std::vector<std::uint8_t> oscMessage(const std::string& address) {
    std::vector<std::uint8_t> out;
    appendPadded(out, address);
    appendPadded(out, ",");
    return out;
}

std::vector<std::uint8_t> bundleOf(int messages) {
    std::vector<std::uint8_t> out;
    appendPadded(out, "#bundle");
    out.insert(out.end(), 8, 0);
    for (int i = 0; i < messages; ++i) {
        const auto m = oscMessage("/b/" + std::to_string(i));
        const auto n = static_cast<std::uint32_t>(m.size());
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(n >> s));
        out.insert(out.end(), m.begin(), m.end());
    }
    return out;
}

// The show: OSC in on lo, enabled at start, no debounce; kProbeKeys cues
// /probe/<k> each sending /probe/out/<k> to the harness.
void writeShow(const fs::path& home, std::uint16_t oscIn, std::uint16_t probeOut) {
    programflood::makeHome(home);
    ParlaneDocument show;
    show.settings.startEnabled = true;
    show.settings.debounceMs = 0;
    show.settings.oscInEnabled = true;
    show.settings.oscInPort = oscIn;
    show.settings.oscInTCP = false;
    OSCDestination back;
    back.name = "Harness";
    back.host = "127.0.0.1";
    back.port = probeOut;
    show.settings.oscDestinations = {back};
    for (int k = 0; k < kProbeKeys; ++k) {
        CueEntry cue;
        cue.name = "probe " + std::to_string(k);
        cue.trigger = trigger::OscAddress{"/probe/" + std::to_string(k)};
        cue.actions = {action::OscSend{.dest = "Harness", .address = "/probe/out/" + std::to_string(k), .args = {}}};
        show.entries.push_back(cue);
    }
    platform::UserDefaults store(home / "config" / "Parlane" / "defaults.json");
    if (DocStore::save(show, home / "Show.parlane")) fail("cannot save the show");
    DocStore::setLastURL(home / "Show.parlane", store);
    MachineConfig machine;
    machine.ifaceRules = {IfaceRule{.name = "lo"}};
    MachineConfig::setStore(&store);
    const bool saved = machine.save();
    MachineConfig::setStore(nullptr);
    if (!saved) fail("cannot save the machine record");
}

// Datagrams the kernel dropped on the UDP socket bound to this port.
long long kernelDrops(std::uint16_t port) {
    std::ifstream f("/proc/net/udp");
    char want[8];
    std::snprintf(want, sizeof want, ":%04X", static_cast<unsigned>(port));
    std::string line;
    std::getline(f, line);
    long long total = 0;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string slot, local;
        in >> slot >> local;
        if (local.size() < 5 || local.substr(local.size() - 5) != want) continue;
        std::string field, last;
        while (in >> field) last = field;
        total += std::atoll(last.c_str());
    }
    return total;
}

// The bytes of the session log's files.
long long logBytes(const fs::path& home) {
    long long total = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(home / "state" / "Parlane" / "logs", ec))
        if (e.path().extension() == ".log") total += static_cast<long long>(e.file_size(ec));
    return total;
}

// What the session log holds: its lines, and from line `from` on the
// drops the program said and the longest hold it reported.
struct LogRead {
    long long lines = 0;
    long long saidDrops = 0;
    long long heldMs = 0;
};

long long numberBefore(const std::string& line, const std::string& after) {
    const auto at = line.find(after);
    if (at == std::string::npos) return -1;
    auto start = at;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(line[start - 1]))) --start;
    return start == at ? -1 : std::atoll(line.c_str() + start);
}

LogRead readLog(const fs::path& home, long long from) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(home / "state" / "Parlane" / "logs"))
        if (e.path().extension() == ".log") files.push_back(e.path());
    std::sort(files.begin(), files.end());  // a launch's parts in order (part2 … part9 suffice here)
    LogRead r;
    for (const auto& file : files) {
        std::ifstream f(file);
        for (std::string line; std::getline(f, line); ++r.lines) {
            if (r.lines < from) continue;
            if (const auto n = numberBefore(line, " OSC datagrams dropped by the system"); n >= 0) r.saidDrops += n;
            if (line.find("Parlane was held ") != std::string::npos) {
                r.heldMs = std::max(r.heldMs, numberBefore(line, " ms at "));
                r.heldMs = std::max(r.heldMs, numberBefore(line, " ms)"));
            }
        }
    }
    return r;
}

// The probe: /probe/<k> 50 a second, each answer matched to its own send.
class Probe {
public:
    Probe(std::uint16_t to, int rx) : to_(to), rx_(rx), tx_(udpSocket()) {}
    ~Probe() { ::close(tx_); }

    void run(std::chrono::duration<double> length) {
        sent_ = 0;
        latencies_.clear();
        std::fill(std::begin(pending_), std::end(pending_), false);
        std::atomic<bool> listening{true};
        std::thread listener([&] { listen(listening); });
        const sockaddr_in to = loopbackAt(to_);
        const auto start = Clock::now();
        for (int k = 0; Clock::now() - start < length; ++k) {
            std::this_thread::sleep_until(start + k * std::chrono::microseconds(1000000 / kProbesPerSecond));
            const int key = k % kProbeKeys;
            const auto m = oscMessage("/probe/" + std::to_string(key));
            {
                std::lock_guard l(lock_);
                sentAt_[key] = Clock::now();
                pending_[key] = true;
                ++sent_;
            }
            ::sendto(tx_, m.data(), m.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
        std::this_thread::sleep_for(1s);  // the stragglers
        listening = false;
        listener.join();
    }

    std::string summary() {
        std::lock_guard l(lock_);
        auto v = latencies_;
        std::sort(v.begin(), v.end());
        auto at = [&](double q) { return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<std::size_t>(q * v.size()))]; };
        char text[160];
        std::snprintf(text, sizeof text, "probe %3d/%-3d answered, p50 %6.2f  p99 %7.2f  max %7.1f ms",
                      static_cast<int>(v.size()), sent_, at(0.5), at(0.99), v.empty() ? 0.0 : v.back());
        return text;
    }

private:
    void listen(const std::atomic<bool>& listening) {
        char buf[256];
        while (listening) {
            pollfd p{rx_, POLLIN, 0};
            if (::poll(&p, 1, 20) != 1) continue;
            const ssize_t n = ::recv(rx_, buf, sizeof buf - 1, 0);
            const auto now = Clock::now();
            if (n <= 0) continue;
            buf[n] = 0;
            const std::string prefix = "/probe/out/";
            if (std::strncmp(buf, prefix.c_str(), prefix.size()) != 0) continue;
            const int key = std::atoi(buf + prefix.size());
            if (key < 0 || key >= kProbeKeys) continue;
            std::lock_guard l(lock_);
            if (!pending_[key]) continue;
            pending_[key] = false;
            latencies_.push_back(std::chrono::duration<double, std::milli>(now - sentAt_[key]).count());
        }
    }

    std::uint16_t to_;
    int rx_;
    int tx_;
    std::mutex lock_;
    Clock::time_point sentAt_[kProbeKeys];
    bool pending_[kProbeKeys] = {};
    int sent_ = 0;
    std::vector<double> latencies_;
};

enum class Flood { longAddresses, unique, bundles };

// One sender: `rate` messages a second (0: as fast as it can) for `length`.
// Returns the messages sent.
long long flood(Flood kind, int rate, std::chrono::duration<double> length, std::uint16_t to) {
    const bool bundles = kind == Flood::bundles;
    const int tx = udpSocket();
    const sockaddr_in dest = loopbackAt(to);
    const auto bundle = bundleOf(kBundleMessages);
    std::vector<std::vector<std::uint8_t>> longOnes;
    if (kind == Flood::longAddresses) {
        for (int i = 0; i < kLongAddresses; ++i) {
            std::string address = "/long/" + std::to_string(i) + "/";
            address.resize(kLongBytes, 'x');
            longOnes.push_back(oscMessage(address));
        }
    }
    const int perDatagram = bundles ? kBundleMessages : 1;
    constexpr int kBatch = 32;
    std::vector<std::vector<std::uint8_t>> datagrams(kBatch);
    std::vector<iovec> io(kBatch);
    std::vector<mmsghdr> msgs(kBatch);
    long long counter = 0;
    long long sentDatagrams = 0;
    const auto start = Clock::now();
    for (;;) {
        const auto now = Clock::now();
        if (now - start >= length) break;
        long long want = kBatch;
        if (rate > 0) {
            const double due = std::chrono::duration<double>(now - start).count() * rate / perDatagram;
            want = std::min<long long>(kBatch, static_cast<long long>(due) - sentDatagrams);
            if (want <= 0) {
                std::this_thread::sleep_for(200us);
                continue;
            }
        }
        for (int i = 0; i < want; ++i) {
            if (bundles) {
                io[i] = {const_cast<std::uint8_t*>(bundle.data()), bundle.size()};
            } else if (kind == Flood::longAddresses) {
                const auto& m = longOnes[static_cast<std::size_t>(counter++ % kLongAddresses)];
                io[i] = {const_cast<std::uint8_t*>(m.data()), m.size()};
            } else {
                std::string address = "/flood/" + std::to_string(counter++) + "/";
                address.resize(kUniqueBytes, 'x');
                datagrams[i] = oscMessage(address);
                io[i] = {datagrams[i].data(), datagrams[i].size()};
            }
            msgs[i] = {};
            msgs[i].msg_hdr.msg_name = const_cast<sockaddr_in*>(&dest);
            msgs[i].msg_hdr.msg_namelen = sizeof dest;
            msgs[i].msg_hdr.msg_iov = &io[i];
            msgs[i].msg_hdr.msg_iovlen = 1;
        }
        const int n = ::sendmmsg(tx, msgs.data(), static_cast<unsigned>(want), 0);
        if (n > 0) sentDatagrams += n;
    }
    ::close(tx);
    return sentDatagrams * perDatagram;
}

}  // namespace

}  // namespace OSCFloodBench

int main(int argc, char** argv) {
    using namespace OSCFloodBench;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    const fs::path program = programflood::builtProgram("bench_oscflood");
    programflood::ownNetwork("bench_oscflood");

    const fs::path home = fs::temp_directory_path() / ("parlane-oscflood-" + std::to_string(::getpid()));
    const int rx = udpSocket();
    const std::uint16_t oscIn = freePort();
    writeShow(home, oscIn, portOf(rx));
    const auto launched = Clock::now();
    const pid_t pid = programflood::launch("bench_oscflood", program, home, kHoldTraceMs);
    auto stop = [&](int status) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        ::close(rx);
        std::error_code ec;
        fs::remove_all(home, ec);
        return status;
    };
    for (;;) {
        std::this_thread::sleep_for(100ms);
        if (Clock::now() - launched > 60s) {
            std::fprintf(stderr, "bench_oscflood: the program did not start listening\n");
            return stop(1);
        }
        if (programflood::logHas(home, "OSC-in listening on udp/")) break;
    }
    std::printf("machine: %u cores; floods of %.0f s from one sender; %d long addresses of %zu bytes, unique "
                "addresses %zu bytes, bundles of %d messages (%zu bytes); holds traced from %d ms\n",
                std::thread::hardware_concurrency(), seconds, kLongAddresses, kLongBytes, kUniqueBytes,
                kBundleMessages, bundleOf(kBundleMessages).size(), kHoldTraceMs);

    Probe probe(oscIn, rx);
    // The launch's own holds are neither the floor's nor a flood's.
    std::streamoff traced = 0;
    longestTracedHold(home, traced);
    // The floor: the probe alone, until the program's first 30 s (in which
    // it reports no hold) are over.
    {
        const double before = rssMB(pid);
        const LogRead log0 = readLog(home, 0);
        const long long bytes0 = logBytes(home);
        const auto start = Clock::now();
        probe.run(std::chrono::duration<double>(std::max(seconds, 31.0 - std::chrono::duration<double>(start - launched).count())));
        const LogRead log1 = readLog(home, log0.lines);
        const double length = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%-26s RSS %6.1f → %6.1f MB           hold %5.1f ms (log %lld)  %s  rows/s %6.1f  "
                    "log %8.1f KB/s\n",
                    "floor (the probe alone)", before, rssMB(pid), longestTracedHold(home, traced), log1.heldMs,
                    probe.summary().c_str(), static_cast<double>(log1.lines - log0.lines) / length,
                    static_cast<double>(logBytes(home) - bytes0) / 1024.0 / length);
        std::fflush(stdout);
    }

    struct Case {
        Flood kind;
        int rate;
    };
    const Case cases[] = {{Flood::longAddresses, 300}, {Flood::unique, 20000}, {Flood::unique, 100000},
                          {Flood::unique, 0},           {Flood::bundles, 20000}, {Flood::bundles, 100000},
                          {Flood::bundles, 0}};
    for (const auto& c : cases) {
        std::this_thread::sleep_for(3s);  // the last flood's folded rows and drains
        const double before = rssMB(pid);
        const LogRead log0 = readLog(home, 0);
        const long long bytes0 = logBytes(home);
        const long long drops0 = kernelDrops(oscIn);
        std::atomic<bool> flooding{true};
        double peak = before;
        long long sent = 0;
        std::thread sender([&] {
            sent = flood(c.kind, c.rate, std::chrono::duration<double>(seconds), oscIn);
            flooding = false;
        });
        std::thread sampler([&] {
            while (flooding) {
                peak = std::max(peak, rssMB(pid));
                std::this_thread::sleep_for(100ms);
            }
        });
        const auto start = Clock::now();
        probe.run(std::chrono::duration<double>(seconds));
        sender.join();
        sampler.join();
        const double length = std::chrono::duration<double>(Clock::now() - start).count();
        std::this_thread::sleep_for(2s);  // the drop rows of the flood's last second, the log's last turn
        const LogRead log1 = readLog(home, log0.lines);
        const long long drops = kernelDrops(oscIn) - drops0;
        const long long bytes = logBytes(home) - bytes0;
        char what[64];
        const char* const kind = c.kind == Flood::bundles ? "bundles" : c.kind == Flood::unique ? "unique" : "long";
        std::snprintf(what, sizeof what, "%s %s", kind,
                      c.rate ? (std::to_string(c.rate) + " msg/s").c_str() : "highest rate");
        std::printf("%-26s RSS %6.1f → %6.1f → %6.1f MB  hold %5.1f ms (log %lld)  %s  rows/s %6.1f  "
                    "log %8.1f KB/s  drops %lld (said %lld)  sent %.0f msg/s\n",
                    what, before, peak, rssMB(pid), longestTracedHold(home, traced), log1.heldMs,
                    probe.summary().c_str(), static_cast<double>(log1.lines - log0.lines) / length,
                    static_cast<double>(bytes) / 1024.0 / length, drops, log1.saidDrops,
                    static_cast<double>(sent) / seconds);
        std::fflush(stdout);
        if (::waitpid(pid, nullptr, WNOHANG) != 0) {
            std::fprintf(stderr, "bench_oscflood: the program ended\n");
            return stop(1);
        }
    }
    return stop(0);
}
