// The receiver on real sockets under load (needs root): in a network
// namespace of its own, a generator sends N universes of sACN at 44 Hz to
// their multicast groups out of one end of a veth pair, levels changing in
// every frame; the receiver, in a process of its own, listens on the other
// end with one watched channel per universe. Over 20 s the harness reports
// the receiver's CPU time (user + system) per packet and the datagrams the
// kernel dropped for want of buffer (Udp RcvbufErrors), at stock kernel
// settings. Usage: bench_dmxrx_sockets [seconds] [N...]
#include "dmx/ArtNetWire.h"
#include "dmx/DMXReceiver.h"
#include "dmx/E131Packets.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace DMXReceiveSocketsBench {

namespace {

const NetInterface va{"va", "va", "10.60.0.1", "255.255.255.0"};

long rcvbufErrors() {
    std::ifstream f("/proc/net/snmp");
    std::string line, header;
    while (std::getline(f, line)) {
        if (!line.starts_with("Udp:")) continue;
        if (header.empty()) {
            header = line;
            continue;
        }
        std::istringstream names(header), values(line);
        std::string name, value;
        while (names >> name && values >> value)
            if (name == "RcvbufErrors") return std::stol(value);
    }
    return -1;
}

double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Result {
    double cpu = 0;
    long packets = 0;
    long changes = 0;
};

// The receiver's process: listens until told to stop through `control`,
// then writes what it measured to `report`.
[[noreturn]] void receiver(int universes, int control, int report) {
    int argc = 1;
    char name[] = "receiver";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    std::atomic<long> changes{0};
    {
        DMXReceiver rx;
        rx.onChange = [&](const std::string&, int, int, int, const std::string&) { ++changes; };
        DMXReceiver::Config c;
        c.sacnIfaces = {va};
        for (int u = 1; u <= universes; ++u) {
            c.sacnUniverses.insert(u);
            c.channels["sacn/" + std::to_string(u)] = {1};
        }
        rx.configure(c);
        rx.settle();
        rx.settle();
        char go = 0;
        (void)!::write(report, &go, 1);  // ready
        (void)!::read(control, &go, 1);  // the generator starts
        const double cpu0 = cpuSeconds();
        (void)!::read(control, &go, 1);  // the generator has stopped
        rx.settle();
        Result r;
        r.cpu = cpuSeconds() - cpu0;
        for (int u = 1; u <= universes; ++u)
            if (const auto f = rx.frame("sacn", u, "va")) r.packets += f->frames;
        r.changes = changes.load();
        (void)!::write(report, &r, sizeof r);
    }
    std::_Exit(0);
}

void run(int universes, int seconds) {
    int toRx[2], fromRx[2];
    if (::pipe(toRx) != 0 || ::pipe(fromRx) != 0) std::exit(1);
    const pid_t child = ::fork();
    if (child == 0) receiver(universes, toRx[0], fromRx[1]);
    char ready = 0;
    if (::read(fromRx[0], &ready, 1) != 1) std::exit(1);

    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    in_addr out{};
    ::inet_pton(AF_INET, "10.60.0.2", &out);
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof out);
    std::vector<sockaddr_in> groups(static_cast<std::size_t>(universes) + 1);
    for (int u = 1; u <= universes; ++u) {
        groups[u].sin_family = AF_INET;
        groups[u].sin_port = htons(5568);
        ::inet_pton(AF_INET, ArtNetWire::sacn4Group(u).c_str(), &groups[u].sin_addr);
    }
    E131Packets::DataFields f;
    f.cid[0] = 0x42;
    f.priority = 100;

    const long dropped0 = rcvbufErrors();
    (void)!::write(toRx[1], &ready, 1);
    long sent = 0;
    const auto period = std::chrono::nanoseconds(1'000'000'000 / 44);
    auto next = std::chrono::steady_clock::now();
    const auto end = next + std::chrono::seconds(seconds);
    for (std::uint8_t frame = 0; next < end; ++frame) {
        for (int u = 1; u <= universes; ++u) {
            f.universe = static_cast<std::uint16_t>(u);
            f.sequenceNumber = frame;
            E131Packets::Levels levels{};
            levels.fill(frame);
            const auto bytes = E131Packets::data(f, levels);
            if (::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&groups[u]),
                         sizeof groups[u]) == static_cast<ssize_t>(bytes.size()))
                ++sent;
        }
        next += period;
        std::this_thread::sleep_until(next);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    (void)!::write(toRx[1], &ready, 1);
    Result r;
    if (::read(fromRx[0], &r, sizeof r) != sizeof r) std::exit(1);
    ::waitpid(child, nullptr, 0);
    const long dropped = rcvbufErrors() - dropped0;
    std::printf("N=%4d  sent %8ld  received %8ld  changes %8ld  dropped %6ld  cpu %6.3f s  %6.2f us/packet\n",
                universes, sent, r.packets, r.changes, dropped, r.cpu,
                r.packets ? r.cpu * 1e6 / static_cast<double>(r.packets) : 0.0);
    ::close(fd);
}

} // namespace

}  // namespace DMXReceiveSocketsBench

int main(int argc, char** argv) {
    using namespace DMXReceiveSocketsBench;
    if (::unshare(CLONE_NEWNET) != 0) {
        std::perror("unshare (run as root)");
        return 1;
    }
    if (std::system("ip link set lo up && ip link add va type veth peer name vb && "
                    "ip addr add 10.60.0.1/24 dev va && ip addr add 10.60.0.2/24 dev vb && "
                    "ip link set va up && ip link set vb up && "
                    "sysctl -qw net.ipv4.conf.all.accept_local=1 net.ipv4.conf.va.accept_local=1 "
                    "net.ipv4.conf.all.rp_filter=0 net.ipv4.conf.va.rp_filter=0") != 0)
        return 1;
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {16, 64, 256, 512};
    for (int n : sizes) run(n, seconds);
    return 0;
}
