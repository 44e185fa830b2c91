// The DMX change sieve alone through an hour of a show, in simulated time:
// 64 sACN universes at 44 frames a second, channel 1 of each watched by one
// cue and changing in every frame (a sawtooth that enters 200-255 once every
// 100 frames, the universes out of step, as bench/dmx_program.py's desk
// sends), the changes it hands on judged at once as the main thread would,
// and the rows' 1-second pass (due) as the program runs it.
//
// Every ten simulated minutes it prints the rows the pass walks (at most one
// per row key: 64) and the longest pass in that stretch, and beside it the
// floor: the same pass's bare work, a walk of 64 rows reading each one's
// last-shown time, measured the same way. Both should stay flat over the
// hour; a list that grows shows here as entries and a pass that lengthens.
#include "dmx/DMXChangeSieve.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace DMXSieveSoakBench {

namespace {

constexpr int kUniverses = 64;
constexpr int kPeriod = 100;  // frames of one sawtooth
const auto kFrame = std::chrono::microseconds(1'000'000 / 44);

int levelOf(int universe, long frame) {
    const long phase = (frame + 37L * universe) % kPeriod;
    return static_cast<int>(phase * 255 / (kPeriod - 1));
}

bool inside(int level) { return level >= 200; }

double msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// The floor: the pass over one row per key, reading what due() reads.
struct BareRow {
    platform::MonoTime lastShown{};
    int pending = 0;
};

volatile int sink = 0;  // keeps the floor's walk

double floorPass(std::vector<BareRow>& rows, platform::MonoTime now) {
    const auto t = std::chrono::steady_clock::now();
    int due = 0;
    for (auto& r : rows)
        if (r.pending > 0 && LogThrottle::passed(r.lastShown, now, LogThrottle::window)) ++due;
    const double ms = msSince(t);
    sink = due;
    return ms;
}

}  // namespace

}  // namespace DMXSieveSoakBench

int main() {
    using namespace DMXSieveSoakBench;
    DMXChangeSieve sieve;
    sieve.heldRowText = [](const DMXChangeSieve::Change& c) { return std::to_string(c.value); };
    DMXChangeSieve::Plan plan;
    for (int u = 1; u <= kUniverses; ++u) plan.windows[{true, u, 1}] = {{200, 255}};
    sieve.setPlan(plan);
    std::vector<BareRow> bare(kUniverses);

    const auto start = platform::MonoTime{} + std::chrono::hours(1000);
    const auto hour = std::chrono::hours(1);
    auto nextTick = start + std::chrono::seconds(1);
    auto nextReport = start + std::chrono::minutes(10);
    std::size_t most = 0;
    double longest = 0, floorLongest = 0;
    long folded = 0;
    std::printf("DMX change sieve, %d universes at 44 Hz, one hour simulated; the 1 s pass:\n", kUniverses);
    std::string key;
    long frame = 0;
    for (auto at = start; at < start + hour + std::chrono::seconds(1); at += kFrame, ++frame) {
        for (int u = 1; u <= kUniverses; ++u) {
            const int level = levelOf(u, frame);
            const auto handed = sieve.sift("sacn", u, 1, level, "en0", at);
            if (handed && !handed->row) {
                DMXChangeSieve::rowKey(key, "sacn", u, 1, "en0");
                const bool fired = inside(level) != inside(levelOf(u, frame - 1 + kPeriod));
                sieve.judge(key, at, fired, [] { return std::string("row"); });
            }
        }
        if (at < nextTick) continue;
        nextTick += std::chrono::seconds(1);
        const auto t = std::chrono::steady_clock::now();
        folded += static_cast<long>(sieve.due(at).size());
        longest = std::max(longest, msSince(t));
        floorLongest = std::max(floorLongest, floorPass(bare, at));
        most = std::max(most, sieve.rowsHolding());
        if (at >= nextReport) {
            nextReport += std::chrono::minutes(10);
            std::printf("  %3ld min: rows listed %6zu (most %6zu)  longest pass %8.4f ms  floor %8.4f ms  "
                        "folded rows %ld\n",
                        static_cast<long>(std::chrono::duration_cast<std::chrono::minutes>(at - start).count()),
                        sieve.rowsHolding(), most, longest, floorLongest, folded);
            longest = floorLongest = 0;
            most = 0;
        }
    }
    return 0;
}
