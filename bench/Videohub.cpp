// The Videohub client's reading: the block cutter fed its 1 MiB cap one byte
// per read against one read (each byte looked at once: the two cost alike),
// beside the floor, one bare pass over the same bytes; and a 288 × 288
// router's full dump handled by a live client over loopback, with its
// snapshot copied, beside the floor of the same dump cut and put into plain
// maps, and a plain copy of a record of the same size.
#include "devices/video/VideohubBlocks.h"
#include "devices/video/VideohubClient.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

namespace VideohubBench {

namespace {

// One routing block of exactly the cutter's cap, ended by its empty line.
std::string capBlock() {
    std::string s = "VIDEO OUTPUT ROUTING:\n";
    while (s.size() + 8 < VideohubBlocks::Cutter::cap) s += "12 345\n";
    s.resize(VideohubBlocks::Cutter::cap - 2, '7');
    s += "\n\n";
    return s;
}

std::string dump(int ports) {
    std::string s = "PROTOCOL PREAMBLE:\nVersion: 2.8\n\nVIDEOHUB DEVICE:\nDevice present: true\n"
                    "Model name: Universal Videohub 288\nVideo inputs: " + std::to_string(ports) +
                    "\nVideo outputs: " + std::to_string(ports) + "\n\nINPUT LABELS:\n";
    for (int p = 0; p < ports; ++p) s += std::to_string(p) + " Camera input " + std::to_string(p + 1) + "\n";
    s += "\nOUTPUT LABELS:\n";
    for (int p = 0; p < ports; ++p) s += std::to_string(p) + " Monitor wall " + std::to_string(p + 1) + "\n";
    s += "\nVIDEO OUTPUT LOCKS:\n";
    for (int p = 0; p < ports; ++p) s += std::to_string(p) + " U\n";
    s += "\nVIDEO OUTPUT ROUTING:\n";
    for (int p = 0; p < ports; ++p) s += std::to_string(p) + " " + std::to_string((p * 7) % ports) + "\n";
    return s + "\n";
}

void perByte(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

} // namespace

static void BM_CutterCapInOneByteReads(benchmark::State& state) {
    const std::string s = capBlock();
    for (auto _ : state) {
        VideohubBlocks::Cutter c;
        std::size_t blocks = 0;
        for (char ch : s) blocks += c.feed(std::string_view(&ch, 1)).size();
        benchmark::DoNotOptimize(blocks);
    }
    perByte(state, s.size());
}
BENCHMARK(BM_CutterCapInOneByteReads)->Unit(benchmark::kMillisecond);

static void BM_CutterCapInOneRead(benchmark::State& state) {
    const std::string s = capBlock();
    for (auto _ : state) {
        VideohubBlocks::Cutter c;
        auto blocks = c.feed(s);
        benchmark::DoNotOptimize(blocks);
    }
    perByte(state, s.size());
}
BENCHMARK(BM_CutterCapInOneRead)->Unit(benchmark::kMillisecond);

// The floor: the bytes copied once, each compared with a line feed.
static void BM_CutterFloor(benchmark::State& state) {
    const std::string s = capBlock();
    for (auto _ : state) {
        std::string copy;
        std::size_t ends = 0;
        char last = 0;
        for (char ch : s) {
            if (ch == '\r') continue;
            if (ch == '\n' && last == '\n') ++ends;
            copy.push_back(ch);
            last = ch;
        }
        benchmark::DoNotOptimize(copy);
        benchmark::DoNotOptimize(ends);
    }
    perByte(state, s.size());
}
BENCHMARK(BM_CutterFloor)->Unit(benchmark::kMillisecond);

namespace {

// A live client on loopback, fed by the benchmark as its router.
struct LiveHub {
    int listener = -1, peer = -1;
    std::shared_ptr<VideohubClient> hub = std::make_shared<VideohubClient>("Bench");
    std::mutex m;
    std::condition_variable cv;
    int maps = 0;

    LiveHub() {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener, 1);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        hub->onEvent = [this](const std::string& kind, const std::string&) {
            if (kind != "vh") return;
            std::lock_guard l(m);
            ++maps;
            cv.notify_all();
        };
        hub->configure("127.0.0.1:" + std::to_string(ntohs(a.sin_port)), true);
        peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    ~LiveHub() {
        hub.reset();
        if (peer >= 0) ::close(peer);
        if (listener >= 0) ::close(listener);
    }
    // Sends the dump and waits until its routing block was handled.
    void feed(const std::string& bytes) {
        std::unique_lock l(m);
        const int before = maps;
        l.unlock();
        for (std::size_t o = 0; o < bytes.size();) {
            const ssize_t n = ::send(peer, bytes.data() + o, bytes.size() - o, MSG_NOSIGNAL);
            if (n <= 0) return;
            o += static_cast<std::size_t>(n);
        }
        l.lock();
        cv.wait(l, [&] { return maps > before; });
    }
};

} // namespace

static void BM_Dump288Handled(benchmark::State& state) {
    LiveHub live;
    const std::string d = dump(288);
    for (auto _ : state) live.feed(d);  // each device block forgets, so every dump is learned afresh
    perByte(state, d.size());
}
BENCHMARK(BM_Dump288Handled)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same dump cut into blocks and put into plain maps.
static void BM_Dump288Floor(benchmark::State& state) {
    const std::string d = dump(288);
    for (auto _ : state) {
        VideohubBlocks::Cutter c;
        VideohubClient::Snapshot s;
        for (const auto& b : c.feed(d)) {
            for (const auto& e : b.entries) {
                if (b.title == "VIDEO OUTPUT ROUTING:") {
                    if (auto r = VideohubBlocks::route(e)) s.routing[r->first] = r->second;
                } else if (auto l = VideohubBlocks::label(e)) {
                    (b.title == "INPUT LABELS:" ? s.inputLabels : s.outputLabels)[l->first] = l->second;
                }
            }
        }
        benchmark::DoNotOptimize(s);
    }
    perByte(state, d.size());
}
BENCHMARK(BM_Dump288Floor)->Unit(benchmark::kMillisecond);

static void BM_Snapshot288Copied(benchmark::State& state) {
    LiveHub live;
    live.feed(dump(288));
    for (auto _ : state) {
        auto s = live.hub->snapshot();
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_Snapshot288Copied)->Unit(benchmark::kMicrosecond);

// The floor: a plain copy of a record of the same content.
static void BM_Snapshot288Floor(benchmark::State& state) {
    LiveHub live;
    live.feed(dump(288));
    const auto record = live.hub->snapshot();
    for (auto _ : state) {
        auto s = record;
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_Snapshot288Floor)->Unit(benchmark::kMicrosecond);

}  // namespace VideohubBench

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
