// The cost of handling one received DMX datagram on the receive queue, after
// the socket read: validation, arbitration or ownership, the sequence rule,
// the frame update under its lock and the level report of one watched
// channel that changes in every frame. sACN with 1, 2 and 16 sources sending
// the same universe (each at 44 Hz, the highest priority winning), and
// Art-Net from one console. "allocs/packet" counts heap allocations per
// datagram once the universe is known: it should stay 0.
//
// Then a desk's long fade over 512 universes, as the program meets it: one
// datagram per universe and frame, channel 1 of each watched and changing in
// every frame (entering 200-255 once every 100 frames, as
// bench/dmx_program.py's desk does). BM_SACNBurst512 is the receiver alone,
// BM_SACNBurst512Sieve the receiver with the change sieve of a show with one
// cue per universe on that channel (and the main thread's judging of what
// it hands on, every 32 datagrams, a read batch). Their floor,
// BM_SACNBurst512Floor, is the bare work on the same datagrams: the layer
// checks of bench/dmxprogram/sacn_rig.c, the universe's slots compared with
// those kept and copied. All three print ns per datagram.
#include "dmx/ArtNetPackets.h"
#include "dmx/DMXChangeSieve.h"
#include "dmx/DMXReceiver.h"
#include "dmx/E131Packets.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace DMXReceiveBench {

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

}  // namespace DMXReceiveBench

// Replacement allocation functions are global by rule: they count every
// allocation of the program.
void* operator new(std::size_t n) {
    DMXReceiveBench::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace DMXReceiveBench {

static void BM_HandleSACN(benchmark::State& state) {
    const auto sources = static_cast<std::size_t>(state.range(0));
    DMXReceiver rx;
    DMXReceiver::Config config;
    config.sacnUniverses = {1};
    config.channels = {{"sacn/1", {static_cast<int>(watched)}}};
    rx.setConfig(config);
    std::int64_t changes = 0;
    rx.onChange = [&](const std::string&, int, int, int, const std::string&) { ++changes; };
    rx.onEvent = [](const std::string&, const std::string&, const std::string&) {};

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
    rx.onEvent = [](const std::string&, const std::string&, const std::string&) {};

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

namespace {

constexpr int burstUniverses = 512;
constexpr long fadePeriod = 100;

int fadeLevel(int universe, long frame) {
    const long phase = (frame + 37L * universe) % fadePeriod;
    return static_cast<int>(phase * 255 / (fadePeriod - 1));
}

// The desk: one datagram per universe, sent in turn, each frame's levels and
// sequence number written into it as it goes.
struct FadeDesk {
    std::vector<std::vector<std::uint8_t>> packets;
    long frame = 0;
    int next = 0;
    DMXReceiver::Stamp at = start();

    FadeDesk() {
        for (int u = 1; u <= burstUniverses; ++u) {
            E131Packets::DataFields f;
            f.cid[0] = 0x50;
            const char name[] = "Desk";
            std::copy(std::begin(name), std::end(name), f.sourceName.begin());
            f.priority = 100;
            f.universe = static_cast<std::uint16_t>(u);
            packets.push_back(E131Packets::data(f, E131Packets::Levels{}));
        }
    }
    // The next datagram, and the time it is handled.
    std::vector<std::uint8_t>& send() {
        auto& p = packets[static_cast<std::size_t>(next)];
        p[111] = static_cast<std::uint8_t>(frame);
        p[126] = static_cast<std::uint8_t>(fadeLevel(next + 1, frame));
        advance(at, std::chrono::nanoseconds(1'000'000'000 / (44 * burstUniverses)));
        if (++next == burstUniverses) {
            next = 0;
            ++frame;
        }
        return p;
    }
};

DMXReceiver::Config fadeConfig() {
    DMXReceiver::Config config;
    for (int u = 1; u <= burstUniverses; ++u) {
        config.sacnUniverses.insert(u);
        config.channels["sacn/" + std::to_string(u)] = {1};
    }
    return config;
}

// The receive queue's sift as the program calls it, on a sieve of either
// form.
template <typename Sieve>
std::optional<DMXChangeSieve::Handed> siftOne(Sieve& sieve, const std::string& net, int universe, int channel,
                                              int value, const std::string& iface, platform::MonoTime at) {
    if constexpr (requires { sieve.sift(net, universe, channel, value, iface, at); })
        return sieve.sift(net, universe, channel, value, iface, at);
    else
        return sieve.sift(DMXChangeSieve::Change{net, universe, channel, value, iface, at});
}

} // namespace

static void BM_SACNBurst512Floor(benchmark::State& state) {
    FadeDesk desk;
    static std::uint8_t kept[burstUniverses + 1][512];
    std::int64_t changes = 0;
    for (auto _ : state) {
        const auto& p = desk.send();
        if (p.size() < 126 || std::memcmp(p.data() + 4, "ASC-E1.17", 9) != 0 || p[21] != 4 || p[43] != 2 ||
            p[117] != 2)
            continue;
        const int u = (p[113] << 8) | p[114];
        if (u < 1 || u > burstUniverses) continue;
        const std::size_t n = std::min<std::size_t>(p.size() - 126, 512);
        if (std::memcmp(kept[u], p.data() + 126, n) != 0) {
            if (kept[u][0] != p[126]) ++changes;
            std::memcpy(kept[u], p.data() + 126, n);
        }
        benchmark::DoNotOptimize(kept[u]);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["changes/packet"] = static_cast<double>(changes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SACNBurst512Floor);

static void BM_SACNBurst512(benchmark::State& state) {
    DMXReceiver rx;
    rx.setConfig(fadeConfig());
    std::int64_t changes = 0;
    rx.onChange = [&](const std::string&, int, int, int, const std::string&) { ++changes; };
    rx.onEvent = [](const std::string&, const std::string&, const std::string&) {};
    FadeDesk desk;
    const auto send = [&] {
        const auto& p = desk.send();
        rx.handleSACN(p, en0, desk.at);
    };
    for (int warm = 0; warm < 2 * burstUniverses; ++warm) send();
    state.counters["allocs/packet"] = allocationsPerPacket(send);
    changes = 0;
    for (auto _ : state) send();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["changes/packet"] = static_cast<double>(changes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SACNBurst512);

static void BM_SACNBurst512Sieve(benchmark::State& state) {
    DMXReceiver rx;
    rx.setConfig(fadeConfig());
    rx.onEvent = [](const std::string&, const std::string&, const std::string&) {};
    DMXChangeSieve sieve;
    sieve.heldRowText = [](const DMXChangeSieve::Change& c) {
        return "u" + std::to_string(c.universe) + " ch" + std::to_string(c.channel) + " = " + std::to_string(c.value);
    };
    DMXChangeSieve::Plan plan;
    for (int u = 1; u <= burstUniverses; ++u) plan.windows[{true, u, 1}].emplace_back(200, 255);
    sieve.setPlan(std::move(plan));

    // What the sieve hands on without a row decision, judged by the main
    // thread after each read batch.
    struct Waiting {
        std::string key;
        platform::MonoTime at;
        bool fires;
    };
    std::vector<Waiting> waiting;
    std::int64_t changes = 0;
    std::int64_t handed = 0;
    FadeDesk desk;
    rx.onChange = [&](const std::string& net, int universe, int channel, int value, const std::string& iface) {
        ++changes;
        const platform::MonoTime at = desk.at.mono;
        const auto h = siftOne(sieve, net, universe, channel, value, iface, at);
        if (!h) return;
        ++handed;
        if (!h->row) waiting.push_back({DMXChangeSieve::rowKey({net, universe, channel, value, iface, at}), at,
                                        h->mayMoveEdge && value >= 200});
    };
    platform::MonoTime lastDue = desk.at.mono;
    int inBatch = 0;
    const auto send = [&] {
        const auto& p = desk.send();
        rx.handleSACN(p, en0, desk.at);
        if (++inBatch < 32) return;
        inBatch = 0;
        for (const auto& w : waiting) sieve.judge(w.key, w.at, w.fires, [] { return std::string("row"); });
        waiting.clear();
        if (desk.at.mono - lastDue >= std::chrono::milliseconds(300)) {
            lastDue = desk.at.mono;
            benchmark::DoNotOptimize(sieve.due(lastDue));
        }
    };
    for (int warm = 0; warm < 2 * burstUniverses; ++warm) send();
    changes = 0;
    handed = 0;
    for (auto _ : state) send();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["changes/packet"] = static_cast<double>(changes) / static_cast<double>(state.iterations());
    state.counters["handed/change"] = changes ? static_cast<double>(handed) / static_cast<double>(changes) : 0.0;
}
BENCHMARK(BM_SACNBurst512Sieve);

}  // namespace DMXReceiveBench

BENCHMARK_MAIN();
