#include "platform/Clock.h"

#include <cstdio>
#include <ctime>

namespace platform {

std::string formatLocal(WallTime t, const char* pattern) {
    std::time_t secs = WallClock::to_time_t(t);
    std::tm tm{};
    localtime_r(&secs, &tm);
    char buf[128];
    std::size_t n = std::strftime(buf, sizeof buf, pattern, &tm);
    return std::string(buf, n);
}

std::string formatLocalMillis(WallTime t) {
    // to_time_t may round; take whole seconds explicitly so the milliseconds
    // never carry into the wrong second.
    auto since = t.time_since_epoch();
    auto secs = std::chrono::floor<std::chrono::seconds>(since);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since - secs).count();
    std::string base = formatLocal(WallTime(std::chrono::duration_cast<WallClock::duration>(secs)), "%Y-%m-%d %H:%M:%S");
    char tail[8];
    std::snprintf(tail, sizeof tail, ".%03d", static_cast<int>(ms));
    return base + tail;
}

} // namespace platform
