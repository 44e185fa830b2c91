#pragma once
// The decisions of the main window's frame, apart from its widgets: the tab
// list, the fixed texts of the header and the bottom bar, the text-scale
// step, the line a rebuild writes, and where a window that left the screen
// goes.
#include <QRect>
#include <QSize>

#include <array>
#include <optional>
#include <string>

namespace WindowChrome {

struct Tab {
    int tag;  // the number selectedTab uses: 0 Monitor, 1 Cues, 2 Settings, 3 Recall
    const char* title;
    const char* tip;
};
// In the order the buttons are made: Settings, Cues, Recall, Monitor.
const std::array<Tab, 4>& tabs();
// The tooltip of the tab with that tag; empty for none.
std::string tabTip(int tag);

// "cue translator · v" and the version.
std::string captionText(const std::string& version);
// "Parlane 0.1.0 (build 42)", a line break, and where the program lives.
std::string captionTip(const std::string& version, const std::string& build, const std::string& programPath);

inline constexpr const char* gateTip =
    "master switch (Ctrl+E / Shift+Ctrl+E) — DISABLED: listening and logging go on, no trigger sends anything. A "
    "Recall button and a test button still send";
inline constexpr const char* modeTip = "switch plate: night (cyanotype) / day (drafting paper)";
// The plate-mode button names the plate on screen.
inline const char* modeTitle(bool day) { return day ? "Day" : "Night"; }

// The scale one step away from the step nearest `current` (a tie goes to
// the smaller step), held to the first and last step; nothing when that is
// the scale already.
std::optional<double> steppedScale(double current, int delta);
// The scale in the shortest form that reads back exactly, with at least one
// digit after the point: "1.0", "1.25".
std::string scaleText(double scale);
// The session-log line of every rebuild.
inline std::string scaleLogLine(double scale) { return "text scale -> " + scaleText(scale); }

// How a window build puts the window on screen.
enum class Showing {
    offScreen,   // left hidden (started in the menu bar, or hidden before a rebuild)
    orderFront,  // in front of this program's windows, without taking the focus from another program
    makeKey,     // in front and taking the keys, this program being active already
    activate,    // in front, taking the keys, and this program brought forward
};
Showing showing(bool showWindowOnSetup, bool activateOnSetup, bool programActive);

// The least width of a tab button: the whole of its title, and never less
// than the kit's floor.
int tabFloor(int titleWidth, int floor = 110);

// The window's least size: what its rows need, but never wider than the
// screen's visible area, so that a large text scale still fits the screen
// (the caption and the free space have given way first).
QSize leastSize(QSize needed, const QRect& visible);

// The size a window build starts at: 1040 × 660 (plus the menu bar), as
// wide as the rows want, and tall enough for the Monitor's controls and
// pane (`monitorChrome`, the window's height less the table's rows) and
// eight table rows at the row pitch of the scale; never under the least
// size, and held to the screen's visible area where the least size allows.
inline constexpr int startRows = 8;
QSize startSize(int wantedWidth, int menuBar, int monitorChrome, int rowPitch, QSize least, const QRect& visible);

// Where a window goes so that it lies inside the visible area of its
// screen; nothing when it already does. A window wholly off that area is
// centred on it.
std::optional<QRect> clampedFrame(const QRect& frame, const QRect& visible);

} // namespace WindowChrome
