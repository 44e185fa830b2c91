#pragma once
// The program's two clocks: monotonic time for deadlines, arrival times and
// intervals; wall time only for what the operator reads (log stamps, file names).
#include <chrono>
#include <cstdint>
#include <string>

namespace platform {

using MonoClock = std::chrono::steady_clock;   // CLOCK_MONOTONIC
using MonoTime = MonoClock::time_point;
using WallClock = std::chrono::system_clock;
using WallTime = WallClock::time_point;

inline MonoTime monoNow() { return MonoClock::now(); }
inline WallTime wallNow() { return WallClock::now(); }

// Seconds as a double, the unit most intervals are written in.
inline double seconds(MonoClock::duration d) {
    return std::chrono::duration<double>(d).count();
}
inline MonoClock::duration fromSeconds(double s) {
    return std::chrono::duration_cast<MonoClock::duration>(std::chrono::duration<double>(s));
}

// "Distant past": the first value of every "last time X happened" field.
inline constexpr MonoTime distantPastMono() { return MonoTime::min(); }
inline constexpr WallTime distantPastWall() { return WallTime::min(); }

// Local wall time through a strftime pattern ("%Y-%m-%d %H%M%S").
std::string formatLocal(WallTime t, const char* strftimePattern);
// "yyyy-MM-dd HH:mm:ss.SSS" in local time: the stamp of every log line.
std::string formatLocalMillis(WallTime t);

} // namespace platform
