// What storing a preference (Day/Night, the text scale, this machine's
// record) costs the main thread now that the defaults store writes its file
// on a queue of its own, beside its floor, the bare in-memory store (the
// key set in a JSON object under a lock); beside the same change waiting for
// its write (as when the file was written on the main thread); and how long
// the write takes off the main thread, from the change to its file synced
// and renamed into place, beside the bare synced atomic write of the same
// bytes on the calling thread. Also the main thread's time to store a value
// while a write of the file is held up behind another writer (a slow disk).
//
// The file lives in a temporary folder of the run's own.
#include "platform/UserDefaults.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace DefaultsWriteBench {

namespace {

const char* kMode = "Parlane.plateMode";

std::filesystem::path folder() {
    static const auto dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("parlane-bench-defaults-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// A store holding what a running program keeps: the machine record and a
// few preferences.
std::filesystem::path preparedFile(const std::string& name) {
    const auto file = folder() / name;
    std::filesystem::remove(file);
    platform::UserDefaults store(file);
    nlohmann::json record = nlohmann::json::object();
    for (int i = 0; i < 16; ++i) record["interface " + std::to_string(i)] = {{"osc", true}, {"sacn", i % 2 == 0}};
    store.setValue("Parlane.machineConfig", record);
    store.setValue("Parlane.textScale", 1.25);
    store.setValue(kMode, "night");
    return file;
}

const char* modeAt(std::int64_t i) { return i % 2 ? "day" : "night"; }

}  // namespace

// The floor: the value kept in memory, as the store keeps it, and nothing
// written.
static void BM_FloorKeptInMemory(benchmark::State& state) {
    std::mutex lock;
    nlohmann::json kept = nlohmann::json::object();
    std::int64_t i = 0;
    for (auto _ : state) {
        std::lock_guard hold(lock);
        kept[kMode] = modeAt(++i);
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(BM_FloorKeptInMemory)->Unit(benchmark::kMicrosecond);

// Now: the main thread's time in setValue; the write goes on the queue.
static void BM_SetValue(benchmark::State& state) {
    platform::UserDefaults store(preparedFile("now.json"));
    std::int64_t i = 0;
    for (auto _ : state) store.setValue(kMode, modeAt(++i));
    store.flush();
}
BENCHMARK(BM_SetValue)->Unit(benchmark::kMicrosecond);

// The same while a write of the file waits behind another writer holding
// its lock: the main thread does not wait with it.
static void BM_SetValueWhileTheWriteIsHeld(benchmark::State& state) {
    const auto file = preparedFile("held.json");
    platform::UserDefaults store(file);
    const int fd = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ::flock(fd, LOCK_EX);
    std::int64_t i = 0;
    for (auto _ : state) store.setValue(kMode, modeAt(++i));
    ::close(fd);  // lets the write go
    store.flush();
}
BENCHMARK(BM_SetValueWhileTheWriteIsHeld)->Unit(benchmark::kMicrosecond);

// Before: the change waiting for its write, as when the main thread wrote
// the file itself.
static void BM_SetValueWaitingForItsWrite(benchmark::State& state) {
    platform::UserDefaults store(preparedFile("before.json"));
    std::int64_t i = 0;
    for (auto _ : state) {
        store.setValue(kMode, modeAt(++i));
        store.flush();
    }
}
BENCHMARK(BM_SetValueWaitingForItsWrite)->Unit(benchmark::kMicrosecond);

// The write off the main thread: from the change to its file in place
// (the hop to the queue, the re-read under the lock, the synced write).
static void BM_WriteOnTheQueue(benchmark::State& state) {
    platform::UserDefaults store(preparedFile("queue.json"));
    std::int64_t i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        store.setValue(kMode, modeAt(++i));
        store.flush();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_WriteOnTheQueue)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Its floor: the same bytes written atomically and synced on the calling
// thread, nothing read first.
static void BM_FloorSyncedAtomicWrite(benchmark::State& state) {
    const auto file = preparedFile("floor.json");
    nlohmann::json object = nlohmann::json::parse(std::ifstream(file));
    std::int64_t i = 0;
    for (auto _ : state) {
        object[kMode] = modeAt(++i);
        if (!platform::writeFileAtomically(file, object.dump(2) + "\n").empty()) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_FloorSyncedAtomicWrite)->Unit(benchmark::kMicrosecond);

}  // namespace DefaultsWriteBench

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(DefaultsWriteBench::folder(), ec);
    return 0;
}
