#include "ui/plate/DisplayPace.h"

bool DisplayPace::showNow(platform::MonoTime now) {
    // A clock that went back counts as a quiet frame, so nothing waits on it.
    const bool quiet = lastShown_ == platform::distantPastMono() || now < lastShown_ || now - lastShown_ >= frame;
    if (quiet) lastShown_ = now;
    return quiet;
}
