// OSC reading and writing throughput: the cost of every OSC cue that comes
// in (address, arguments, bundle unpacking, cutting TCP streams) and of every
// oscSend step that goes out.
#include "net/OSCEncode.h"
#include "net/OSCPacket.h"
#include "net/OSCStreamFramer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace OSCCodecBench {

namespace {

// By OSC's layout this makes a 28-byte message with the address /cue/go: 8 bytes of padded
// address, 8 for the padded type tags ,ifs, 4 each for the int and the float, and 4 for "ab" with
// its padding.
const std::vector<OSCArg> typicalArgs{OSCArg(std::int32_t{1}), OSCArg(0.5f), OSCArg(std::string("ab"))};

// Eight rounds of int, float and string give 24 arguments. The floats run from 0 to 1.75 in steps
// of 0.25, and each string is 15 characters, which OSC pads to 16 bytes.
std::vector<OSCArg> wideArgs() {
    std::vector<OSCArg> args;
    for (int i = 0; i < 8; ++i) {
        args.emplace_back(std::int32_t{i});
        args.emplace_back(static_cast<float>(i) * 0.25f);
        args.emplace_back(std::string("channel level ") + std::to_string(i));
    }
    return args;
}

std::vector<std::uint8_t> typical() { return *OSCEncode::message("/cue/go", typicalArgs); }

// Call this after the timing loop, because state.iterations() is still zero before it starts. One
// iteration counts as one item, so 1,000 iterations of a 28-byte message report 1,000 items and
// 28,000 bytes.
void setRate(benchmark::State& state, std::size_t bytesPerIteration) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytesPerIteration));
}

} // namespace

static void BM_EncodeTypicalMessage(benchmark::State& state) {
    std::size_t size = 0;
    for (auto _ : state) {
        auto b = OSCEncode::message("/cue/go", typicalArgs);
        // Kept outside the loop's scope because b is destroyed at the end of each iteration, so
        // freeing the result is timed too.
        size = b->size();
        benchmark::DoNotOptimize(b);
    }
    setRate(state, size);
}
BENCHMARK(BM_EncodeTypicalMessage);

static void BM_EncodeWideMessage(benchmark::State& state) {
    // Built before the loop, so that making the strings is not timed.
    const auto args = wideArgs();
    std::size_t size = 0;
    for (auto _ : state) {
        auto b = OSCEncode::message("/mixer/scene/recall/all", args);
        size = b->size();
        benchmark::DoNotOptimize(b);
    }
    setRate(state, size);
}
BENCHMARK(BM_EncodeWideMessage);

static void BM_ParseTypicalMessage(benchmark::State& state) {
    const auto msg = typical();
    for (auto _ : state) {
        auto a = OSCPacket::address(msg);
        auto args = OSCPacket::arguments(msg);
        // Without these the compiler could discard parsing whose results nobody reads.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(args);
    }
    setRate(state, msg.size());
}
BENCHMARK(BM_ParseTypicalMessage);

static void BM_ParseWideMessage(benchmark::State& state) {
    const auto msg = *OSCEncode::message("/mixer/scene/recall/all", wideArgs());
    for (auto _ : state) {
        auto a = OSCPacket::address(msg);
        auto args = OSCPacket::arguments(msg);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(args);
    }
    setRate(state, msg.size());
}
BENCHMARK(BM_ParseWideMessage);

static void BM_MeasureTypicalMessage(benchmark::State& state) {
    const auto msg = typical();
    for (auto _ : state) {
        auto m = OSCPacket::measure(msg);
        benchmark::DoNotOptimize(m);
    }
    setRate(state, msg.size());
}
BENCHMARK(BM_MeasureTypicalMessage);

// A bundle of eight messages, unpacked and every message read.
static void BM_UnpackBundle(benchmark::State& state) {
    const auto msg = typical();
    std::vector<std::uint8_t> bundle(OSCPacket::bundleTag.begin(), OSCPacket::bundleTag.end());
    // Zeros fill what the tag leaves of the 16-byte bundle header, including the 8-byte time tag.
    bundle.resize(16, 0);
    for (int i = 0; i < 8; ++i) {
        const auto n = static_cast<std::uint32_t>(msg.size());
        // Each element is preceded by its size as a big-endian 32-bit number: 28 becomes 0, 0, 0,
        // 28.
        bundle.insert(bundle.end(), {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                                     static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
        bundle.insert(bundle.end(), msg.begin(), msg.end());
    }
    for (auto _ : state) {
        auto elements = OSCPacket::bundleElements(bundle);
        for (const auto& e : *elements) {
            auto a = OSCPacket::address(e);
            auto args = OSCPacket::arguments(e);
            benchmark::DoNotOptimize(a);
            benchmark::DoNotOptimize(args);
        }
    }
    // Here an item is a whole bundle, not a message. With 28-byte messages its size is 16 + 8 × (4
    // + 28) = 272 bytes.
    setRate(state, bundle.size());
}
BENCHMARK(BM_UnpackBundle);

// 64 KiB of typical messages arriving in 4096-byte reads; items are packets.
static void framerThroughput(benchmark::State& state, OSCStreamFramer::Mode mode, const OSCStreamFramer::Framing& as) {
    const auto msg = typical();
    std::vector<std::uint8_t> stream;
    std::size_t packets = 0;
    // Only whole packets are appended, so the stream may end slightly past 65,536 bytes.
    while (stream.size() < 65536) {
        const auto framed = OSCStreamFramer::encode(msg, as);
        stream.insert(stream.end(), framed.begin(), framed.end());
        ++packets;
    }
    for (auto _ : state) {
        // A new framer for each pass keeps bytes buffered in one pass out of the next; its
        // construction is timed as well.
        OSCStreamFramer f(mode);
        std::size_t cut = 0;
        for (std::size_t o = 0; o < stream.size(); o += 4096) {
            // The last read takes what is left: a 65,548-byte stream needs 17 reads, the last of
            // 12 bytes.
            const std::size_t n = std::min<std::size_t>(4096, stream.size() - o);
            cut += f.feed(std::span(stream).subspan(o, n)).size();
        }
        benchmark::DoNotOptimize(cut);
    }
    // setRate would count a whole pass as one item, so the packet count is multiplied in here.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * packets));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

static void BM_FramerSlip(benchmark::State& state) {
    framerThroughput(state, OSCStreamFramer::Mode::slip, OSCStreamFramer::Slip{});
}
BENCHMARK(BM_FramerSlip);

static void BM_FramerLengthPrefixed(benchmark::State& state) {
    framerThroughput(state, OSCStreamFramer::Mode::lengthPrefixed, OSCStreamFramer::LengthPrefixed{});
}
BENCHMARK(BM_FramerLengthPrefixed);

static void BM_FramerUnframed(benchmark::State& state) {
    framerThroughput(state, OSCStreamFramer::Mode::unframed, OSCStreamFramer::Unframed{});
}
BENCHMARK(BM_FramerUnframed);

}  // namespace OSCCodecBench

// Supplies main, which runs the benchmarks that the BENCHMARK lines registered during static
// initialization.
BENCHMARK_MAIN();
