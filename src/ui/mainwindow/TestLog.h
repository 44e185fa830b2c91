#pragma once
// The texts of Test Mode: the test log under the cue table, which keeps its
// newest lines, and what a test firing writes.
#include <string>
#include <vector>

namespace TestLog {

constexpr std::size_t maxLines = 400;
constexpr std::size_t keptLines = 300;

// The log with one line more: the time ("HH:mm:ss"), a blank and the text.
// Past 400 lines only the newest 300 are kept.
std::string appended(const std::string& log, const std::string& time, const std::string& text);

// How a cue row's test button looks in Test Mode: its tint, whether it can
// be pressed, its opacity and its tooltip.
struct ButtonLook {
    enum class Tint { ok, warn, mute };
    Tint tint;
    bool enabled;
    double opacity;
    std::string tooltip;
    bool operator==(const ButtonLook&) const = default;
};
// The first button fires the cue's actions; it is lit while the cue is live.
ButtonLook fireButton(bool live);
// The second fires its exit actions; without any it is dimmed and closed.
ButtonLook exitButton(bool live, bool hasExitActions);

// The log's height under the cue table, given the height the table and the
// log share (the gap between them left out) and the row pitch: four pitches,
// fewer on a short window down to two, and never more than half the space,
// so it never grows over the table.
double logHeight(double space, double rowPitch);

// The line of a finished run: "▶ ", what ran, " — " and its steps, or
// "no actions" when none ran.
std::string runLine(const std::string& what, const std::vector<std::string>& steps);

}  // namespace TestLog
