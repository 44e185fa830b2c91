#pragma once
// A time as a device client's row says it: "25", "0.5", "0.25" — whole
// seconds without a point, else the shortest decimal that reads back as the
// same number, whatever the locale. Rows name the client's own Timing
// values with it, so a shortened time is said as it is.
#include <charconv>
#include <string>
#include <system_error>

inline std::string secondsText(double seconds) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, seconds);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}
