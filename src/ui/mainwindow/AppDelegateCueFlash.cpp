// The marks the cue table's flash is drawn from. The drawing comes with the
// Cues tab; until then the marks are kept so the tab finds them.
#include "shell/AppDelegate.h"

void AppDelegate::markFired(const Uuid& id, std::int64_t sweepMs) {
    const auto now = platform::monoNow();
    if (sweepMs < 1) firedAt[id] = now;
    else sweep[id] = {now, static_cast<double>(sweepMs) / 1000.0};
    startFlashClock();
}
