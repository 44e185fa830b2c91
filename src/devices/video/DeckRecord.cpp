/*
 * Builds the command lines that start a recording, and a short summary of them. The wall-time
 * overload of lines breaks the time into local calendar fields once and hands them to the other,
 * so timecode and clip name come from the same second. The summary is read back from the finished
 * lines by their prefixes, so the literals in said must match those written in lines.
 */
#include "devices/video/DeckRecord.h"

#include <cstdio>

namespace DeckRecord {

namespace {
std::string twoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}
} // namespace

std::string timeOfDayTimecode(const std::tm& at) {
    return twoDigits(at.tm_hour) + ":" + twoDigits(at.tm_min) + ":" + twoDigits(at.tm_sec) + ":00";
}

std::string timePart(const std::tm& at) {
    char year[16];
    // tm_year counts from 1900 and tm_mon from 0, so 125 and 2 give "2025-03".
    std::snprintf(year, sizeof year, "%04d", at.tm_year + 1900);
    return std::string(year) + "-" + twoDigits(at.tm_mon + 1) + "-" + twoDigits(at.tm_mday) + "_" +
           twoDigits(at.tm_hour) + "-" + twoDigits(at.tm_min) + "-" + twoDigits(at.tm_sec);
}

std::string clipName(std::string_view prefix, const std::tm& at) {
    const std::string clean = sanitizePrefix(prefix);
    if (clean.empty()) return timePart(at);
    return clean + "_" + timePart(at);
}

std::vector<std::string> lines(bool stampTimeOfDay, bool nameClip, std::string_view namePrefix, const std::tm& at) {
    std::vector<std::string> out;
    if (stampTimeOfDay) {
        // The input is set to preset before the preset value itself is sent.
        out.emplace_back("configuration: timecode input: preset");
        out.push_back("configuration: timecode preset: " + timeOfDayTimecode(at));
    }
    out.push_back(nameClip ? "record: name: " + clipName(namePrefix, at) : "record");
    return out;
}

std::vector<std::string> lines(bool stampTimeOfDay, bool nameClip, std::string_view namePrefix,
                               platform::WallTime at) {
    const std::time_t t = platform::WallClock::to_time_t(at);
    std::tm local{};
    ::localtime_r(&t, &local);
    return lines(stampTimeOfDay, nameClip, namePrefix, local);
}

std::string said(const std::vector<std::string>& lines) {
    constexpr std::string_view preset = "configuration: timecode preset: ";
    constexpr std::string_view named = "record: name: ";
    std::string out = "sent";
    for (const auto& l : lines) {
        // The timecode input line and a bare "record" match neither prefix and add nothing.
        if (l.starts_with(preset)) out += " \u00B7 timecode " + l.substr(preset.size());
        else if (l.starts_with(named)) out += " \u00B7 clip " + l.substr(named.size());
    }
    return out;
}

} // namespace DeckRecord
