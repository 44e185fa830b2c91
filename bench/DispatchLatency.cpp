// Post-to-run latency of a serial queue: the floor under every hop a cue
// makes (listener → main queue → action queue).
#include "platform/Dispatch.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

namespace DispatchLatencyBench {

// Times one post at a time: the next starts only after the last has run, so no wait behind other
// posts is counted.
static void BM_AsyncPostToRun(benchmark::State& state) {
    auto q = platform::DispatchQueue::create("bench.queue");
    for (auto _ : state) {
        std::atomic<bool> ran{false};
        auto start = std::chrono::steady_clock::now();
        // A plain variable shared by two threads: it is written before the release store and read
        // after the acquire load that sees true, which orders the two.
        std::chrono::steady_clock::time_point at;
        // Captures this iteration's locals by reference, so the store to ran must stay its last
        // act; after it, the loop may move on and they are gone.
        q->async([&] {
            at = std::chrono::steady_clock::now();
            ran.store(true, std::memory_order_release);
        });
        // Spins instead of sleeping. The wake-up of this thread is not in the result, which ends
        // at the stamp taken inside the work.
        while (!ran.load(std::memory_order_acquire)) {}
        state.SetIterationTime(std::chrono::duration<double>(at - start).count());
    }
}
// Manual time makes the benchmark report the values given to SetIterationTime, not the loop's own
// duration.
BENCHMARK(BM_AsyncPostToRun)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same measurement through after() with no delay, to set beside the async() figure.
static void BM_AfterZeroPostToRun(benchmark::State& state) {
    auto q = platform::DispatchQueue::create("bench.after");
    for (auto _ : state) {
        std::atomic<bool> ran{false};
        auto start = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point at;
        q->after(std::chrono::steady_clock::duration::zero(), [&] {
            at = std::chrono::steady_clock::now();
            ran.store(true, std::memory_order_release);
        });
        while (!ran.load(std::memory_order_acquire)) {}
        state.SetIterationTime(std::chrono::duration<double>(at - start).count());
    }
}
BENCHMARK(BM_AfterZeroPostToRun)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same hop given with asyncOrHere to an idle queue: the work runs on the
// caller's thread, in the queue's stead, with no thread to wake.
static void BM_AsyncOrHereIdleToRun(benchmark::State& state) {
    auto q = platform::DispatchQueue::create("bench.here");
    // Returns once its empty work has run, so the queue has been used and has nothing of ours
    // pending when timing starts.
    q->sync([] {});
    for (auto _ : state) {
        std::atomic<bool> ran{false};
        auto start = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point at;
        q->asyncOrHere([&] {
            at = std::chrono::steady_clock::now();
            ran.store(true, std::memory_order_release);
        });
        // Work run on this thread is finished before asyncOrHere returns, so the first look ends
        // the loop; it waits only if the work went elsewhere.
        while (!ran.load(std::memory_order_acquire)) {}
        state.SetIterationTime(std::chrono::duration<double>(at - start).count());
    }
}
BENCHMARK(BM_AsyncOrHereIdleToRun)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace DispatchLatencyBench

int main(int argc, char** argv) {
    // Outlives the benchmarks and their queues, which are locals of the functions run below.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
