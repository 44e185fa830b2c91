/*
 * Builds the strings, button looks and log height of Test Mode from plain values. The functions
 * share no state, so the caller stores the log that appended() returns and passes it in again for
 * the next line.
 */
#include "ui/mainwindow/TestLog.h"

#include <algorithm>
#include <cmath>

namespace TestLog {

std::string appended(const std::string& log, const std::string& time, const std::string& text) {
    std::string out = log;
    if (!out.empty()) out += '\n';
    out += time + " " + text;
    const auto lines = static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')) + 1;
    if (lines <= maxLines) return out;
    // Drop the oldest lines: the newest 300 start after the line feed that
    // ends line (lines - 300).
    std::size_t at = 0;
    for (std::size_t dropped = 0; dropped < lines - keptLines; ++dropped) at = out.find('\n', at) + 1;
    return out.substr(at);
}

ButtonLook fireButton(bool live) {
    return {live ? ButtonLook::Tint::ok : ButtonLook::Tint::mute, true, 1.0,
            "fire this cue's actions now \u2014 the sends are real"};
}

ButtonLook exitButton(bool live, bool hasExitActions) {
    // Tested before live, so a live entry without exit actions is still disabled.
    if (!hasExitActions) return {ButtonLook::Tint::mute, false, 0.25, "this entry has no exit actions"};
    return {live ? ButtonLook::Tint::warn : ButtonLook::Tint::mute, true, 1.0,
            "fire this entry's EXIT actions now \u2014 the sends are REAL"};
}

double logHeight(double space, double rowPitch) {
    // At a pitch of 20, a space of 300 gives 80 (half is 150, capped) and a space of 120 gives 60.
    return std::clamp(std::floor(space * 0.5), rowPitch * 2, rowPitch * 4);
}

std::string runLine(const std::string& what, const std::vector<std::string>& steps) {
    std::string line = "\u25B6 " + what + " \u2014 ";
    if (steps.empty()) return line + "no actions";
    for (std::size_t i = 0; i < steps.size(); ++i) line += (i ? "  \u00B7  " : "") + steps[i];
    return line;
}

}  // namespace TestLog
