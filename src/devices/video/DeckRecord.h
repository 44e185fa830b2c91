#pragma once
// The HyperDeck protocol lines of a cue's "record" step and the short text
// that says what they set. Pure functions over a calendar time; the cleaned
// clip-name prefix and the summary's options text live beside the action
// model (model/DeckRecordText.h) in the same namespace.
#include "model/DeckRecordText.h"
#include "platform/Clock.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace DeckRecord {

// "14:03:22:00": the time of day as a timecode, frames always 00.
std::string timeOfDayTimecode(const std::tm& at);
// "2025-03-14_19-05-09".
std::string timePart(const std::tm& at);
// The cleaned prefix, "_" and the time part; the time part alone when the
// prefix cleans to nothing.
std::string clipName(std::string_view prefix, const std::tm& at);

// The lines that start one recording, in sending order: the two timecode
// preset lines when stamping, then the record line ("record", or
// "record: name: " and the clip name when naming the clip).
std::vector<std::string> lines(bool stampTimeOfDay, bool nameClip, std::string_view namePrefix, const std::tm& at);
// The same at a wall time, read in this computer's time zone.
std::vector<std::string> lines(bool stampTimeOfDay, bool nameClip, std::string_view namePrefix,
                               platform::WallTime at);

// "sent", then " · timecode " and the preset and " · clip " and the clip
// name for the lines that set them.
std::string said(const std::vector<std::string>& lines);

} // namespace DeckRecord
