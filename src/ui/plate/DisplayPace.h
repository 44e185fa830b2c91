#pragma once
// Paces the repaints that arriving messages cause to the display's own
// pace: a change shows at once when nothing was shown within the last
// frame; otherwise it waits for the next showing (the flash clock's tick),
// however many changes come in between. Plain logic; the caller owns the
// clock.
#include "platform/Clock.h"

#include <chrono>

class DisplayPace {
public:
    // About 30 showings a second at most.
    static constexpr std::chrono::milliseconds frame{33};

    // A change at `now`: true when it is to show at once (then counted as
    // shown at `now`), false when it waits for the next showing.
    bool showNow(platform::MonoTime now);
    // Everything waiting was shown at `now`.
    void shown(platform::MonoTime now) { lastShown_ = now; }
    // When a change that waits may show: a frame after the last showing.
    platform::MonoTime nextShowing() const { return lastShown_ + frame; }

private:
    platform::MonoTime lastShown_ = platform::distantPastMono();
};
