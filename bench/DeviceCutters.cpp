// The HyperDeck and GALAXY receive cutters at their 256 KiB cap: the bytes of
// a reply that never completes, fed one byte at a time (a deck or processor
// trickling a huge reply), against the same bytes in one read (the floor).
// A cutter that scanned its whole buffer again at every byte would cost
// 32 Ki times more per byte at 256 KiB than at 8 KiB; these stay flat.
// (At 256 KiB a fresh cutter's buffer outgrows glibc's mmap threshold, and
// the pages given back at the end of one iteration are faulted in again in
// the next; GLIBC_TUNABLES=glibc.malloc.mmap_threshold=4194304 shows the
// cutters without that cost.)
#include "devices/show/GalaxyLines.h"
#include "devices/video/HyperDeckDrain.h"

#include <benchmark/benchmark.h>

#include <string>

namespace DeviceCuttersBench {

namespace {

// A transport block whose empty line never comes: the worst case for the
// deck's cutter, which looks for the block's end.
std::string openBlock(std::size_t size) {
    std::string s = "208 transport info:\r\n";
    while (s.size() < size) s += "status: record\r\n";
    s.resize(size);
    return s;
}

std::string noLineFeed(std::size_t size) { return std::string(size, 'A'); }

void perByte(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

}  // namespace

static void BM_HyperDeckCutterByteAtATime(benchmark::State& state) {
    const std::string data = openBlock(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        HyperDeckDrain::Cutter cutter;
        for (char c : data) {
            benchmark::DoNotOptimize(cutter.append(std::string_view(&c, 1)));
            benchmark::DoNotOptimize(cutter.drain());
        }
    }
    perByte(state, data.size());
}
BENCHMARK(BM_HyperDeckCutterByteAtATime)->Arg(8 << 10)->Arg(64 << 10)->Arg(HyperDeckDrain::cap);

// The floor: the same bytes in one read.
static void BM_HyperDeckCutterOneRead(benchmark::State& state) {
    const std::string data = openBlock(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        HyperDeckDrain::Cutter cutter;
        benchmark::DoNotOptimize(cutter.append(data));
        benchmark::DoNotOptimize(cutter.drain());
    }
    perByte(state, data.size());
}
BENCHMARK(BM_HyperDeckCutterOneRead)->Arg(8 << 10)->Arg(64 << 10)->Arg(HyperDeckDrain::cap);

static void BM_GalaxyCutterByteAtATime(benchmark::State& state) {
    const std::string data = noLineFeed(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        GalaxyLines::Cutter cutter;
        for (char c : data) benchmark::DoNotOptimize(cutter.feed(std::string_view(&c, 1)));
        benchmark::DoNotOptimize(cutter.overflowed());
    }
    perByte(state, data.size());
}
BENCHMARK(BM_GalaxyCutterByteAtATime)->Arg(8 << 10)->Arg(64 << 10)->Arg(GalaxyLines::cap);

// The floor: the same bytes in one read.
static void BM_GalaxyCutterOneRead(benchmark::State& state) {
    const std::string data = noLineFeed(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        GalaxyLines::Cutter cutter;
        benchmark::DoNotOptimize(cutter.feed(data));
        benchmark::DoNotOptimize(cutter.overflowed());
    }
    perByte(state, data.size());
}
BENCHMARK(BM_GalaxyCutterOneRead)->Arg(8 << 10)->Arg(64 << 10)->Arg(GalaxyLines::cap);

}  // namespace DeviceCuttersBench

BENCHMARK_MAIN();
