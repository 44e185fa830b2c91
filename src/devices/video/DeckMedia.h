#pragma once
// What a HyperDeck's media is doing, in two or three words and a severity,
// for the device status display: no card, card error, card full, or the
// recording time left. Pure functions over fields of the deck's snapshot.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace DeckMedia {

// How the status display colours a deck; warning and fault mark it not well.
enum class Level { plain, info, warning, fault };

struct State {
    std::string text;
    Level level = Level::plain;
    bool operator==(const State&) const = default;
};

// The media state, from the deck's own fault text first, then its slot
// status, its slot and the recording time left (seconds); nothing when none
// of them tells.
std::optional<State> state(const std::optional<std::string>& slot, const std::optional<std::string>& slotStatus,
                           std::optional<std::int64_t> recordingTime, const std::optional<std::string>& fault);

// True when the text says there is no medium ("no disk", "no card",
// "no media", any case).
bool isNoMedia(std::string_view text);

// "<1m" below a minute, "1h 02m" from an hour on, "10m" between.
std::string hoursMinutes(std::int64_t seconds);

} // namespace DeckMedia
