/*
 * Works out the main window's tab list, fixed texts, text-scale steps and sizes from its arguments
 * alone; WindowFrame applies the results to the widgets. In a window build leastSize comes first,
 * and its result is the lower bound given to startSize. Both take an empty visible rectangle as no
 * known screen area and then set no upper limit. An empty optional from steppedScale or
 * clampedFrame tells the caller to change nothing.
 */
#include "shell/WindowChrome.h"

#include "ui/plate/Plate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>

namespace WindowChrome {

const std::array<Tab, 4>& tabs() {
    static const std::array<Tab, 4> list{{
        {2, "Settings",
         "set up first: network, what to listen for, and the aliases cues aim at; then remote control and show "
         "settings"},
        {1, "Cues", "the cue table — what fires and what it sends"},
        {3, "Recall", "buttons you press to fire cues, and what they are doing now"},
        {0, "Monitor", "everything received and sent, live"},
    }};
    return list;
}

std::string tabTip(int tag) {
    for (const auto& t : tabs())
        if (t.tag == tag) return t.tip;
    return {};
}

std::string captionText(const std::string& version) { return "cue translator · v" + version; }

std::string captionTip(const std::string& version, const std::string& build, const std::string& programPath) {
    return "Parlane " + version + " (build " + build + ")\n" + programPath;
}

std::optional<double> steppedScale(double current, int delta) {
    const auto& steps = Plate::scaleSteps;
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < steps.size(); ++i)
        if (std::abs(steps[i] - current) < std::abs(steps[nearest] - current)) nearest = i;
    // Signed arithmetic lets a step down from index 0 reach -1 and be clamped to 0; an unsigned
    // index would wrap to a huge value.
    const long last = static_cast<long>(steps.size()) - 1;
    const double next = steps[static_cast<std::size_t>(std::clamp(static_cast<long>(nearest) + delta, 0L, last))];
    if (next == current) return std::nullopt;
    return next;
}

std::string scaleText(double scale) {
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, scale).ptr;
    std::string text(buf, end);
    // The shortest form of 1.0 is "1", which becomes "1.0"; text with an exponent, infinity and
    // NaN stay as they are.
    if (std::isfinite(scale) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

Showing showing(bool showWindowOnSetup, bool activateOnSetup, bool programActive) {
    if (!showWindowOnSetup) return Showing::offScreen;
    if (activateOnSetup) return Showing::activate;
    return programActive ? Showing::makeKey : Showing::orderFront;
}

int tabFloor(int titleWidth, int floor) { return std::max(titleWidth, floor); }

QSize leastSize(QSize needed, const QRect& visible) {
    if (visible.isEmpty()) return needed;
    return QSize(std::min(needed.width(), visible.width()), needed.height());
}

QSize startSize(int wantedWidth, int menuBar, int monitorChrome, int rowPitch, QSize least, const QRect& visible) {
    QSize size(std::max(1040, wantedWidth), std::max(660 + menuBar, monitorChrome + startRows * rowPitch));
    // The order matters: bounding to the screen first and expanding to the least size last lets
    // the least size win, even past the screen's height.
    if (!visible.isEmpty()) size = size.boundedTo(visible.size());
    return size.expandedTo(least);
}

std::optional<QRect> clampedFrame(const QRect& frame, const QRect& visible) {
    if (frame.width() <= visible.width() && frame.height() <= visible.height() && visible.contains(frame))
        return std::nullopt;
    const QRect inside = frame.intersected(visible);
    // A partly visible window is cut, not moved: 400 wide at x 900 on an area 1000 wide from 0, it
    // keeps x 900 and becomes 100 wide.
    if (!inside.isEmpty()) return inside;
    QRect centred(QPoint(0, 0), frame.size().boundedTo(visible.size()));
    centred.moveCenter(visible.center());
    return centred;
}

} // namespace WindowChrome
