// The health beacon's cost. One send pass asked for at once (a gate change):
// the hop to the beacon's queue, the interface walk, the message built with
// a deck list of 50 HyperDecks (about 9 kB) and one datagram on each of four
// interface addresses, all on the loopback here so nothing leaves the machine.
// Its floor: the same four datagrams sent from a plain socket with the
// message already built, plus one round trip to a queue. And the deck list of
// 50 decks made from their snapshots, beside its floor: the 50 snapshot
// copies and one copy of the list's bytes. The aim for the pass is under
// three times its floor; the list, made once a second, is written a field at
// a time and stays under ten times its floor (here about 16 us against 2).
#include "beacon/HealthBeacon.h"
#include "devices/video/HyperDeckClient.h"
#include "platform/Dispatch.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace BeaconPassBench {

namespace {

constexpr int kBenchDecks = 50;
// Not the beacon's own port: a companion running here hears nothing of it.
constexpr std::uint16_t kBenchBeaconPort = 57199;

class BenchDeck : public HyperDeckClient {
public:
    BenchDeck(std::string name, std::string host, Snapshot snap)
        : HyperDeckClient(std::move(name), std::move(host), Inert{}), snap_(std::move(snap)) {}
    Snapshot snapshot() const override {
        std::lock_guard l(lock_);
        return snap_;
    }

private:
    mutable std::mutex lock_;
    Snapshot snap_;
};

std::vector<std::shared_ptr<HyperDeckClient>> benchDecks() {
    std::vector<std::shared_ptr<HyperDeckClient>> decks;
    for (int i = 0; i < kBenchDecks; ++i) {
        HyperDeckClient::Snapshot s;
        s.state = HyperDeckClient::State::connected;
        s.model = "HyperDeck Studio HD Plus";
        s.transport = i % 2 ? "record" : "preview";
        s.timecode = "01:02:03:04";
        s.slot = "1";
        s.clip = std::to_string(i);
        s.recordingTime = 5400;
        s.slotStatus = "mounted";
        decks.push_back(std::make_shared<BenchDeck>("Deck " + std::to_string(kBenchDecks - i),
                                                    "127.0.0.1:" + std::to_string(9993 + i), s));
    }
    return decks;
}

// Four addresses, all this machine's loopback, as the interface walk sees them.
std::optional<std::vector<HealthBeacon::InterfaceAddress>> fourLoopbacks() {
    std::vector<HealthBeacon::InterfaceAddress> list;
    for (int i = 0; i < 4; ++i)
        list.push_back(
            {.name = "lo", .address = htonl(INADDR_LOOPBACK), .up = true, .multicast = false, .loopback = true});
    return list;
}

void BM_SendPassFiftyDecksFourInterfaces(benchmark::State& state) {
    HealthBeacon beacon({.firstPass = std::chrono::hours(1), .every = std::chrono::hours(1)}, fourLoopbacks);
    beacon.configure(true, kBenchBeaconPort, std::nullopt, false);
    beacon.update(true, "OSC /cue/1/go from desk", "OSC /light/go → Desk → ok", "Show.parlane", 1234,
                  HealthBeacon::decksField(benchDecks()));
    (void)beacon.pokes();
    for (auto _ : state) {
        beacon.update(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
        benchmark::DoNotOptimize(beacon.pokes());
    }
    state.counters["bytes"] = static_cast<double>(beacon.payload().size());
}

void BM_FloorFourSendsAndAQueueRoundTrip(benchmark::State& state) {
    HealthBeacon beacon({.firstPass = std::chrono::hours(1), .every = std::chrono::hours(1)}, fourLoopbacks);
    beacon.update(true, "OSC /cue/1/go from desk", "OSC /light/go → Desk → ok", "Show.parlane", 1234,
                  HealthBeacon::decksField(benchDecks()));
    const auto bytes = beacon.payload();
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const unsigned char one = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &one, sizeof one);
    in_addr lo{};
    lo.s_addr = htonl(INADDR_LOOPBACK);
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &lo, sizeof lo);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kBenchBeaconPort);
    ::inet_pton(AF_INET, HealthBeacon::group, &to.sin_addr);
    auto queue = platform::DispatchQueue::create("bench.floor");
    for (auto _ : state) {
        queue->sync([] {});
        for (int i = 0; i < 4; ++i)
            benchmark::DoNotOptimize(
                ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to));
    }
    ::close(fd);
}

void BM_DecksFieldOfFifty(benchmark::State& state) {
    const auto decks = benchDecks();
    for (auto _ : state) benchmark::DoNotOptimize(HealthBeacon::decksField(decks));
}

void BM_FloorFiftySnapshotsAndTheListsBytes(benchmark::State& state) {
    const auto decks = benchDecks();
    const std::string list = HealthBeacon::decksField(decks);
    for (auto _ : state) {
        for (const auto& d : decks) benchmark::DoNotOptimize(d->snapshot());
        std::string copy = list;
        benchmark::DoNotOptimize(copy);
    }
}

}  // namespace

BENCHMARK(BM_FloorFourSendsAndAQueueRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SendPassFiftyDecksFourInterfaces)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorFiftySnapshotsAndTheListsBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecksFieldOfFifty)->Unit(benchmark::kMicrosecond);

}  // namespace BeaconPassBench

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
