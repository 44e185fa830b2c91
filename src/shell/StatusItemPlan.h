#pragma once
// The decisions of the tray item, apart from its widgets: which state the
// dot shows, its colour in each blink phase, the key that says whether it
// must be painted again, and the rows of its menu.
#include <optional>
#include <string>
#include <vector>

namespace StatusItemPlan {

// In this order: all well, a warning, a fault (blinks), the gate shut.
enum class StatusDot { ok, warn, fault, disabled };

// The state of the show at a glance: DISABLED wins, then no problem, then
// a problem the banner calls a warning, else a fault.
StatusDot statusDot(bool enabled, const std::optional<std::string>& bannerFault, bool bannerWarn);

// "ok", "warn", "fault", "disabled".
std::string caseName(StatusDot dot);

// The colours of the dot; a fault alternates red (blink phase on) and orange.
enum class DotColour { green, orange, red, grey };
DotColour dotColour(StatusDot dot, bool blinkOn);
// 0xRRGGBB of each dot colour.
unsigned rgb(DotColour colour);

// What was painted: the state, the blink phase and the problem text. The dot
// is painted again only when this changes.
std::string dotKey(StatusDot dot, bool blinkOn, const std::optional<std::string>& bannerFault);

// The tooltip: "Parlane", or "Parlane — " and the problem.
std::string tooltip(const std::optional<std::string>& bannerFault);

// The rows of the tray menu, in order.
enum class Row { state, problem, separator, gate, show, logFolder, quit };
// The plate colour of a row's mark.
enum class Mark { faint, ok, warn, alarm };
struct MenuRow {
    Row row;
    std::string title;
    std::optional<std::string> detail;  // shown at the right end, never a working key
    std::optional<Mark> mark;
    bool operator==(const MenuRow&) const = default;
};
std::vector<MenuRow> menuRows(bool enabled, const std::optional<std::string>& bannerFault, bool bannerWarn);

}  // namespace StatusItemPlan
