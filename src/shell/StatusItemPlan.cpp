#include "shell/StatusItemPlan.h"

namespace StatusItemPlan {

StatusDot statusDot(bool enabled, const std::optional<std::string>& bannerFault, bool bannerWarn) {
    if (!enabled) return StatusDot::disabled;
    if (!bannerFault) return StatusDot::ok;
    return bannerWarn ? StatusDot::warn : StatusDot::fault;
}

std::string caseName(StatusDot dot) {
    switch (dot) {
        case StatusDot::ok:
            return "ok";
        case StatusDot::warn:
            return "warn";
        case StatusDot::fault:
            return "fault";
        case StatusDot::disabled:
            return "disabled";
    }
    return "ok";
}

DotColour dotColour(StatusDot dot, bool blinkOn) {
    switch (dot) {
        case StatusDot::ok:
            return DotColour::green;
        case StatusDot::warn:
            return DotColour::orange;
        case StatusDot::fault:
            return blinkOn ? DotColour::red : DotColour::orange;
        case StatusDot::disabled:
            return DotColour::grey;
    }
    return DotColour::grey;
}

unsigned rgb(DotColour colour) {
    // The usual system green, orange, red and secondary grey of desktop
    // status lights: the tray sits on the desktop's panel, not on our plate.
    switch (colour) {
        case DotColour::green:
            return 0x34C759;
        case DotColour::orange:
            return 0xFF9500;
        case DotColour::red:
            return 0xFF3B30;
        case DotColour::grey:
            return 0x8E8E93;
    }
    return 0x8E8E93;
}

std::string dotKey(StatusDot dot, bool blinkOn, const std::optional<std::string>& bannerFault) {
    return caseName(dot) + "|" + (blinkOn ? "true" : "false") + "|" + bannerFault.value_or("");
}

std::string tooltip(const std::optional<std::string>& bannerFault) {
    return bannerFault ? "Parlane — " + *bannerFault : "Parlane";
}

std::vector<MenuRow> menuRows(bool enabled, const std::optional<std::string>& bannerFault, bool bannerWarn) {
    std::string state;
    Mark stateMark;
    if (!enabled) {
        state = "DISABLED";
        stateMark = Mark::faint;
    } else if (!bannerFault) {
        state = "ENABLED";
        stateMark = Mark::ok;
    } else if (bannerWarn) {
        state = "SILENCED";
        stateMark = Mark::warn;
    } else {
        state = "FAULT";
        stateMark = Mark::alarm;
    }
    std::vector<MenuRow> rows{{Row::state, "Parlane", state, stateMark}};
    if (bannerFault) {
        // A warning is marked as one only when the state row says so; while
        // DISABLED the problem keeps the alarm mark.
        rows.push_back({Row::problem, *bannerFault, std::nullopt, state == "SILENCED" ? Mark::warn : Mark::alarm});
    }
    rows.push_back({Row::separator, "", std::nullopt, std::nullopt});
    // The main menu's keys, shown for the operator to learn; the row itself
    // is picked with the pointer.
    if (enabled) rows.push_back({Row::gate, "Disable", "Shift+Ctrl+E", std::nullopt});
    else rows.push_back({Row::gate, "Enable", "Ctrl+E", std::nullopt});
    rows.push_back({Row::show, "Show Parlane", std::nullopt, std::nullopt});
    rows.push_back({Row::logFolder, "Open Log Folder", std::nullopt, std::nullopt});
    rows.push_back({Row::separator, "", std::nullopt, std::nullopt});
    rows.push_back({Row::quit, "Quit Parlane", std::nullopt, std::nullopt});
    return rows;
}

}  // namespace StatusItemPlan
