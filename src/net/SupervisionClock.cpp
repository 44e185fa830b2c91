/*
 * Finds how long a client has been idle from its latest sign of life, and words the restart
 * messages from such figures. It keeps no state.
 */
#include "net/SupervisionClock.h"

#include "net/SecondsText.h"

#include <algorithm>

namespace SupervisionClock {

std::optional<double> idleSeconds(std::initializer_list<std::optional<platform::MonoTime>> signs,
                                  platform::MonoTime now) {
    std::optional<platform::MonoTime> latest;
    for (const auto& s : signs)
        if (s && (!latest || *s > *latest)) latest = s;
    if (!latest) return std::nullopt;
    return platform::seconds(now - *latest);
}

std::string restartText(const std::string& who, double idleSeconds, bool connectionOpen) {
    // Clamped before the cast, because a double too large for long long has no defined conversion.
    // A negative idle time reads as 0, and 12.9 as 12.
    const auto whole = static_cast<long long>(std::clamp(idleSeconds, 0.0, 1e15));
    return who + (connectionOpen ? " had not been heard from in " : " had not tried to connect in ") +
           std::to_string(whole) + " s \u2014 restarting it";
}

std::string notReadyText(const std::string& who, double graceSeconds) {
    return who + " connected but never said it was ready in " + secondsText(graceSeconds) + " s \u2014 restarting it";
}

} // namespace SupervisionClock
