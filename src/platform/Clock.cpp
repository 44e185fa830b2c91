#include "platform/Clock.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>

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
    // Every row of a fade over hundreds of universes is stamped, thousands a
    // second: the date and time of a second are made once, on each thread,
    // and reused for the stamps of that same second only. The local time of
    // one second of the clock is one text, whatever the zone's daylight
    // saving does around it; the next second is read anew.
    thread_local std::int64_t madeSecond = std::numeric_limits<std::int64_t>::min();
    thread_local std::string madeText;
    if (secs.count() != madeSecond) {
        madeText = formatLocal(WallTime(std::chrono::duration_cast<WallClock::duration>(secs)), "%Y-%m-%d %H:%M:%S");
        madeSecond = secs.count();
    }
    std::string out;
    out.reserve(madeText.size() + 4);
    out = madeText;
    const int m = static_cast<int>(ms);
    out += '.';
    out += static_cast<char>('0' + m / 100);
    out += static_cast<char>('0' + m / 10 % 10);
    out += static_cast<char>('0' + m % 10);
    return out;
}

} // namespace platform
