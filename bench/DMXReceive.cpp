// The cost of handling one received DMX datagram on the receive queue, after
// the socket read: validation, arbitration or ownership, the sequence rule,
// the frame update under its lock and the level report of one watched
// channel that changes in every frame. sACN with 1, 2 and 16 sources sending
// the same universe (each at 44 Hz, the highest priority winning), and
// Art-Net from one console. "allocs/packet" counts heap allocations per
// datagram once the universe is known: it should stay 0.
#include "dmx/ArtNetPackets.h"
#include "dmx/DMXReceiver.h"
#include "dmx/E131Packets.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

std::atomic<std::int64_t> allocations{0};

const std::optional<NetInterface> en0 = NetInterface{"en0", "en0", "10.0.0.1", "255.255.255.0"};

DMXReceiver::Stamp start() {
    return {platform::MonoTime{} + std::chrono::hours(1), platform::WallTime{} + std::chrono::seconds(1700000000)};
}

void advance(DMXReceiver::Stamp& at, std::chrono::nanoseconds step) {
    at.mono += step;
    at.wall += std::chrono::duration_cast<platform::WallClock::duration>(step);
}

// The watched channel's slot in each packet.
constexpr std::size_t watched = 100;

// Heap allocations per packet over 10,000 packets sent outside the timed
// loop (whose own bookkeeping allocates now and then).
template <typename Send>
double allocationsPerPacket(Send& send) {
    constexpr int packets = 10000;
    const auto before = allocations.load();
    for (int i = 0; i < packets; ++i) send();
    return static_cast<double>(allocations.load() - before) / packets;
}

} // namespace

void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

static void BM_HandleSACN(benchmark::State& state) {
    const auto sources = static_cast<std::size_t>(state.range(0));
    DMXReceiver rx;
    DMXReceiver::Config config;
    config.sacnUniverses = {1};
    config.channels = {{"sacn/1", {static_cast<int>(watched)}}};
    rx.setConfig(config);
    std::int64_t changes = 0;
    rx.onChange = [&](const std::string&, int, int, int, const std::string&) { ++changes; };
    rx.onEvent = [](const std::string&, const std::string&) {};

    std::vector<std::vector<std::uint8_t>> packets;
    for (std::size_t s = 0; s < sources; ++s) {
        E131Packets::DataFields f;
        f.cid[0] = static_cast<std::uint8_t>(s + 1);
        const char name[] = "Lighting console (backup)";
        std::copy(std::begin(name), std::end(name), f.sourceName.begin());
        f.priority = s == 0 ? 120 : 100;
        E131Packets::Levels levels{};
        for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>(i);
        packets.push_back(E131Packets::data(f, levels));
    }
    // Each source at 44 Hz: the receiver sees sources × 44 packets a second.
    const auto step = std::chrono::nanoseconds(1'000'000'000 / (44 * static_cast<std::int64_t>(sources)));
    auto at = start();
    std::size_t next = 0;
    std::uint8_t seq = 0;
    const auto send = [&] {
        auto& p = packets[next];
        if (next == 0) ++seq;
        p[111] = seq;                                         // Sequence Number
        p[126 + watched - 1] = static_cast<std::uint8_t>(seq);  // the watched channel moves
        rx.handleSACN(p, en0, at);
        advance(at, step);
        next = (next + 1) % packets.size();
    };
    for (std::size_t warm = 0; warm < 4 * sources; ++warm) send();
    state.counters["allocs/packet"] = allocationsPerPacket(send);
    changes = 0;
    for (auto _ : state) send();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["changes/packet"] = static_cast<double>(changes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HandleSACN)->Arg(1)->Arg(2)->Arg(16);

static void BM_HandleArtNet(benchmark::State& state) {
    DMXReceiver rx;
    DMXReceiver::Config config;
    config.artUniverses = {1};
    config.channels = {{"artnet/1", {static_cast<int>(watched)}}};
    rx.setConfig(config);
    std::int64_t changes = 0;
    rx.onChange = [&](const std::string&, int, int, int, const std::string&) { ++changes; };
    rx.onEvent = [](const std::string&, const std::string&) {};

    ArtNetPackets::Levels levels{};
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>(i);
    auto packet = ArtNetPackets::dmx(1, 1, levels);
    const std::string from = "10.0.0.7";
    auto at = start();
    std::uint8_t seq = 0;
    const auto send = [&] {
        seq = static_cast<std::uint8_t>(seq == 255 ? 1 : seq + 1);  // 0 means "not counted"
        packet[12] = seq;
        packet[18 + watched - 1] = seq;
        rx.handleArtNet(packet, from, -1, en0, at);
        advance(at, std::chrono::nanoseconds(1'000'000'000 / 44));
    };
    for (int warm = 0; warm < 4; ++warm) send();
    state.counters["allocs/packet"] = allocationsPerPacket(send);
    changes = 0;
    for (auto _ : state) send();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["changes/packet"] = static_cast<double>(changes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HandleArtNet);

BENCHMARK_MAIN();
