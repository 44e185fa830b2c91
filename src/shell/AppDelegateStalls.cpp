// Rows for the times the main thread was held: every message that arrived
// then waited that long, and the operator should be able to see it.
#include "shell/AppDelegate.h"

#include <cmath>

namespace {
constexpr auto kLaunchGrace = std::chrono::seconds(30);
constexpr auto kRowSpacing = std::chrono::seconds(10);

long long roundedMs(double seconds) { return std::llround(seconds * 1000.0); }
} // namespace

void AppDelegate::startMainThreadWatch() {
    mainWatch->setOnHeld([this, alive = lifetime()](double held, platform::WallTime at) {
        if (alive.expired()) return;
        noteMainHeld(held, at);
    });
    mainWatch->start();
}

void AppDelegate::noteMainHeld(double held, platform::WallTime at) {
    if (platform::monoNow() - launchedAt < kLaunchGrace) return;
    if (at < lastHeldRow + kRowSpacing) {
        ++heldSinceRow;
        heldSinceRowLongest = std::max(heldSinceRowLongest, held);
        return;
    }
    std::string message = "Parlane was held " + std::to_string(roundedMs(held)) + " ms at " +
                          platform::formatLocalMillis(at).substr(11) +
                          " \u2014 anything that arrived then waited that long";
    if (heldSinceRow >= 1) {
        message += " (and " + std::to_string(heldSinceRow) + " more since the last line, longest " +
                   std::to_string(roundedMs(heldSinceRowLongest)) + " ms)";
    }
    addRow("\u2014", "system", message);
    lastHeldRow = at;
    heldSinceRow = 0;
    heldSinceRowLongest = 0;
}
