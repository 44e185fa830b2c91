#pragma once
// The words of a Universe window: the title of a received universe, the
// window's title and its status line with the frame rate it samples.
#include "dmx/DMXReceiver.h"
#include "platform/Clock.h"

#include <cstdint>
#include <optional>
#include <string>

namespace UniverseTexts {

inline constexpr const char* nothingArriving = "nothing arriving \u2014 declare a DMX alias in Settings \u2192 Aliases";
inline constexpr const char* noFrames = "no frames yet";

// "sACN universe 1 · lo", "Art-Net universe 300 (net 1·sub 2·uni 12) · en0";
// Art-Net below 16 without the parenthesis.
std::string entryTitle(const DMXReceiver::Observed& entry);
// "Universe", or "Universe — " and the entry's title.
std::string windowTitle(const std::optional<DMXReceiver::Observed>& current);

// The frame rate shown: sampled at least a second apart, held between
// samples, and started again after a gap of 2 s or more.
struct Rate {
    std::int64_t lastFrames = 0;
    platform::MonoTime lastRateAt{};
    double shownRate = 0;
};
// The status of a frame as of `now` (the monotonic clock its lastFrame is
// on), sampling the rate into `rate`: "live · 44 Hz  ·  1 missed packet  ·
// source “Desk”  ·  priority 100  ·  3 channels above zero  ·  right-click a
// channel to make a cue from it".
std::string status(const DMXReceiver::Frame& frame, platform::MonoTime now, Rate& rate);
// A number as "%.0f" writes it (halves to even), in any locale.
std::string wholeNumber(double value);

}  // namespace UniverseTexts
