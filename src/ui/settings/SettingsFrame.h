#pragma once
// The Settings tab's frame as plain decisions: its sub-tabs, the next-step
// rows between them, the footnote, the labels of an interface pop-up and
// the text of a number of seconds in a field.
#include "net/NetInterface.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SettingsFrame {

struct SubTab {
    std::string_view name, tooltip;
};
inline constexpr int subTabCount = 5;
// In the order of the bar; a button's tag is its index.
const std::array<SubTab, subTabCount>& subTabs();
// The index of the named sub-tab (exact text), or nothing.
std::optional<int> subTabIndex(std::string_view name);

inline constexpr std::string_view footnote =
    "Settings live in the document (.parlane) and apply immediately. Enable/Disable gates sending only — "
    "listening and logging never stop.";

// A next-step button: its title, tooltip and identifier; and the target an
// identifier names ("cues" is the Cues tab, any other a sub-tab).
std::string nextStepTitle(std::string_view target);
std::string nextStepTip(std::string_view target);
std::string nextStepIdentifier(std::string_view target);
std::string nextStepTarget(std::string_view identifier);

// The candidates an interface pop-up is as wide as: "default route", then
// each interface's display name, with its kernel name when that differs
// other than by letter case, and its address when it has one.
std::vector<std::string> ifacePickerLabels(const std::vector<NetInterface>& interfaces);
// The widest label's width plus the pop-up's own room, at most 560 points
// at the text scale.
double ifacePickerWidth(double widestLabel, double scale);

// A number of seconds as a field shows it, whatever the process locale: a
// whole number below a billion in magnitude as digits, any other in the
// shortest of fixed or exponent form with six significant digits.
std::string trimNumber(double x);

}  // namespace SettingsFrame
