// Rows for the times the main thread was held: every message that arrived
// then waited that long, and the operator should be able to see it.
#include "shell/AppDelegate.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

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
    startHoldTrace();
}

// The rows say holds of 100 ms and more, ten seconds apart at most; a
// benchmark that checks for shorter holds asks for every one of them on
// stderr. The trace watches four times within its threshold, so a hold is
// measured short by at most a quarter of it. The operator's rows are the
// same either way.
void AppDelegate::startHoldTrace() {
    const char* text = std::getenv("PARLANE_HOLD_TRACE_MS");
    if (!text || !*text) return;
    char* end = nullptr;
    const double ms = std::strtod(text, &end);
    if (*end != '\0' || !(ms >= 1.0 && ms <= 1000.0)) {
        std::fprintf(stderr, "PARLANE_HOLD_TRACE_MS=%s is not a number of ms from 1 to 1000; no hold trace\n", text);
        return;
    }
    holdTrace = MainThreadWatch::create(ms / 4000.0, ms / 1000.0);
    holdTrace->setOnHeld([](double held, platform::WallTime) {
        std::fprintf(stderr, "main thread held %.1f ms\n", held * 1000.0);
        std::fflush(stderr);
    });
    holdTrace->start();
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
