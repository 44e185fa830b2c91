// Loopback harness: a DMX level change into the program's DMX receiver as
// sACN over UDP to 127.0.0.1, through the receive queue, the hop to the main
// queue, handleDMX, the router and the action runner, to the OSC datagram
// its cue sends to a socket of the harness. Measured from the sendto of the
// packet that changes the level to the recv of the datagram: p50, p99, max
// and loss, at 10 and 44 changes per second.
//
// Under it, a background sender plays a desk of 64 other universes at 44 Hz,
// every level moving in every frame; each of those universes is an alias
// with a cue watching one of its channels (never reached), so the receiver
// diffs every frame and the main queue handles every watched change.
//
// Beside it, on the same machine and the same show: the program's OSC input
// to the same OSC output (as bench_oscloop drives it), at the same rates,
// without and with the background load.
//
// The program's receiver listens on the standard sACN port, 5568, on lo:
// the harness stops at once when another socket holds that port (another
// Parlane, a test), since it would share the probes' datagrams. Run it
// alone on the machine.
//
// Bounded: each rate sends a fixed count, then waits at most two seconds for
// stragglers; the whole run stops by itself.
#include "LoopbackLatency.h"
#include "ProgramHarness.h"
#include "dmx/E131Packets.h"
#include "net/NetIfaces.h"
#include "platform/Dispatch.h"
#include "shell/AppDelegate.h"

#include <QApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace DMXInputLatencyBench {

namespace {

using namespace loopback;

constexpr int kOscCues = 1000;
constexpr int kProbeUniverse = 1;
constexpr int kLoadUniverses = 64;  // 2 .. 65
constexpr int kLoadHz = 44;
// The program listens for sACN on the standard port only.
constexpr std::uint16_t kSacnPort = E131Packets::port;

struct Rate {
    int perSecond;
    int count;  // even: the probe level ends where it began
};
constexpr Rate kRates[] = {{10, 50}, {44, 440}};

// One sACN source: its CID, name and a sequence number per universe.
struct Source {
    E131Packets::DataFields fields;
    std::uint8_t sequence[70]{};

    Source(std::uint8_t id, const char* name) {
        fields.cid.fill(id);
        std::memcpy(fields.sourceName.data(), name, std::strlen(name));
    }
    E131Packets::Bytes packet(int universe, const E131Packets::Levels& levels) {
        fields.universe = static_cast<std::uint16_t>(universe);
        fields.sequenceNumber = sequence[universe]++;
        return E131Packets::data(fields, levels);
    }
};

sockaddr_in loopbackTo(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

void sendTo(int fd, const sockaddr_in& to, const E131Packets::Bytes& bytes) {
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// The desk: every load universe once per frame, all levels moving.
class Load {
public:
    explicit Load(std::uint16_t port) : to_(loopbackTo(port)), fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~Load() {
        stop();
        ::close(fd_);
    }
    void start() {
        running_ = true;
        thread_ = std::thread([this] { run(); });
    }
    void stop() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }
    long sent() const { return sent_; }

private:
    void run() {
        Source desk(0x4c, "Bench load");
        const auto period = std::chrono::nanoseconds(1'000'000'000 / kLoadHz);
        auto next = Clock::now();
        for (int frame = 0; running_; ++frame) {
            E131Packets::Levels levels;
            levels.fill(static_cast<std::uint8_t>(frame % 101));  // below every load cue's range
            for (int u = kProbeUniverse + 1; u <= kProbeUniverse + kLoadUniverses; ++u) {
                sendTo(fd_, to_, desk.packet(u, levels));
                ++sent_;
            }
            next += period;
            std::this_thread::sleep_until(next);
        }
    }

    sockaddr_in to_;
    int fd_;
    std::atomic<bool> running_{false};
    std::atomic<long> sent_{0};
    std::thread thread_;
};

// Level changes of channel 1 of the probe universe: probe k sets 255 when k
// is even (the cue's range is entered: "/dmx/1") and 0 when odd (left:
// "/dmx/0").
Probes dmxProbes(std::uint16_t port, int tx, std::shared_ptr<Source> source) {
    const auto to = loopbackTo(port);
    auto keyOf = [](int k) { return k % 2 == 0 ? 1 : 0; };
    return {"/dmx/", 2, keyOf, [=](int k) {
                E131Packets::Levels levels{};
                levels[0] = keyOf(k) ? 255 : 0;
                sendTo(tx, to, source->packet(kProbeUniverse, levels));
            }};
}

std::string loadAlias(int universe) { return "Load " + std::to_string(universe); }

DMXAlias alias(const std::string& name, int universe) {
    DMXAlias a;
    a.name = name;
    a.net = "sacn";
    a.universe = universe;
    return a;
}

void buildShow(AppDelegate& app, std::uint16_t oscOut, std::uint16_t oscIn) {
    OSCDestination bench;
    bench.name = "Bench";
    bench.host = "127.0.0.1";
    bench.port = oscOut;
    app.doc.settings.oscDestinations = {bench};
    app.doc.settings.oscInEnabled = true;
    app.doc.settings.oscInPort = oscIn;
    app.doc.settings.oscInTCP = false;
    IfaceRule lo;
    lo.name = "lo";
    app.machine.ifaceRules = {lo};

    for (int i = 0; i < kOscCues; ++i) {
        CueEntry e;
        e.name = "cue " + std::to_string(i);
        e.trigger = trigger::OscAddress{"/cue/" + std::to_string(i)};
        e.actions = {action::OscSend{.dest = "Bench", .address = "/out/" + std::to_string(i), .args = {}}};
        app.doc.entries.push_back(e);
    }

    app.doc.settings.dmxAliases.push_back(alias("Probe", kProbeUniverse));
    CueEntry probe;
    probe.name = "probe";
    probe.trigger = trigger::DmxLevel{.slot = "Probe", .channel = 1, .lo = 128, .hi = 255};
    probe.actions = {action::OscSend{.dest = "Bench", .address = "/dmx/1", .args = {}}};
    probe.exitActions = {action::OscSend{.dest = "Bench", .address = "/dmx/0", .args = {}}};
    app.doc.entries.push_back(probe);

    for (int u = kProbeUniverse + 1; u <= kProbeUniverse + kLoadUniverses; ++u) {
        app.doc.settings.dmxAliases.push_back(alias(loadAlias(u), u));
        CueEntry e;
        e.name = "load " + std::to_string(u);
        e.trigger = trigger::DmxLevel{.slot = loadAlias(u), .channel = 1, .lo = 200, .hi = 255};
        e.actions = {action::OscSend{.dest = "Bench", .address = "/load/" + std::to_string(u), .args = {}}};
        app.doc.entries.push_back(e);
    }

    app.router.entries = app.doc.entries;
    app.router.debounceDefaultMs = 0;
    app.setEnabled(true);
}

// The program's DMX input as start-up wires it (the receiver's callbacks
// hop to the main queue and call the inbound handlers) and as the show
// configures it, on lo alone: the configuration sees no other interface.
void listenForDMX(AppDelegate& app) {
    app.ifaceSource.all = [] {
        std::vector<NetInterface> lo;
        for (const auto& i : NetIfaces::all())
            if (i.name == "lo") lo.push_back(i);
        return lo;
    };
    app.ifaceSource.defaultRoute = [] { return std::optional<std::string>(); };
    app.wireDMXReceiver();
    app.applyDMXConfig();
    app.dmxRx.settle();
    app.dmxRx.settle();
}

// The one-minute load average: the figures mean little on a busy machine.
std::string loadAverage() {
    std::ifstream f("/proc/loadavg");
    std::string first;
    f >> first;
    return first.empty() ? "unknown" : first;
}

// Whether a socket without port sharing may bind the sACN port: another
// receiver there would share the probes' datagrams with this one.
bool sacnPortFree() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(kSacnPort);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return free;
}

}  // namespace

}  // namespace DMXInputLatencyBench

int main(int argc, char** argv) {
    using namespace DMXInputLatencyBench;
    const std::filesystem::path home = scratchHome();
    QApplication qt(argc, argv);

    if (!sacnPortFree()) {
        std::fprintf(stderr, "UDP port %u is in use: stop the other sACN receiver (a Parlane, a test) first\n",
                     static_cast<unsigned>(kSacnPort));
        return 1;
    }
    auto defaults = std::make_unique<platform::UserDefaults>(home / "defaults.json");
    auto app = std::make_unique<AppDelegate>(*defaults);
    const int rx = udpSocket();
    const std::uint16_t oscIn = freePort();
    buildShow(*app, portOf(rx), oscIn);
    app->configureOSCIn();
    listenForDMX(*app);

    std::printf("machine: %u hardware threads, load average %s; sACN load: %d universes at %d Hz\n",
                std::thread::hardware_concurrency(), loadAverage().c_str(), kLoadUniverses, kLoadHz);
    std::fflush(stdout);

    // The harness drives from its own threads; the main thread runs the
    // program's event loop, where handleDMX and OSC input live.
    const int status = runBeside(
        qt,
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the deferred bind
            const int tx = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            auto probe = std::make_shared<Source>(0x50, "Bench probe");
            // The probe universe's first frame is its baseline.
            sendTo(tx, loopbackTo(kSacnPort), probe->packet(kProbeUniverse, E131Packets::Levels{}));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // and its current state, fired

            for (const auto& rate : kRates)
                report("Parlane OSC in→out", rate.perSecond, "msg/s",
                       drive(oscProbes(oscIn, tx, kOscCues), rx, rate.perSecond, rate.count));

            Load load(kSacnPort);
            load.start();
            std::this_thread::sleep_for(std::chrono::seconds(1));  // every load universe past its baseline
            for (const auto& rate : kRates)
                report("Parlane OSC in→out, sACN load", rate.perSecond, "msg/s",
                       drive(oscProbes(oscIn, tx, kOscCues), rx, rate.perSecond, rate.count));
            for (const auto& rate : kRates)
                report("Parlane DMX in→out, sACN load", rate.perSecond, "chg/s",
                       drive(dmxProbes(kSacnPort, tx, probe), rx, rate.perSecond, rate.count));
            load.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            app->dmxRx.settle();
            long received = 0;
            for (int u = kProbeUniverse + 1; u <= kProbeUniverse + kLoadUniverses; ++u)
                if (const auto f = app->dmxRx.frame("sacn", u, "lo")) received += f->frames;
            std::printf("sACN load: %ld packets sent, %ld frames taken by the receiver\n", load.sent(), received);
            ::close(tx);
        },
        std::chrono::seconds(120));
    app->actionQueue->sync([] {});
    QApplication::processEvents();
    app.reset();
    ::close(rx);
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return status;
}
