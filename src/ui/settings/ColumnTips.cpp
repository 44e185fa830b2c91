/*
 * Finds a column's tooltip from its id by trying a fixed list of rules from top to bottom, where
 * the first match wins. The camera-link sheet's editable cells take their tips from here.
 */
#include "ui/settings/ColumnTips.h"

#include <array>

namespace {

// One rule: the tip applies when the column id equals the word or ends with it. The views point at
// string literals, so they stay valid for the whole run.
struct ColumnTipRule {
    enum class Test { endsWith, is };
    Test test;
    std::string_view word;
    std::string_view tip;
};

constexpr std::string_view kColumnTipHostPort =
    "IPv4 address; the port is the next column. A name works, but cannot be checked against virtual networks";

// In the order they are tried: the GALAXY host before every other host.
constexpr std::array<ColumnTipRule, 11> kColumnTipRules{{
    {ColumnTipRule::Test::endsWith, "-name",
     "the alias name cues use \u2014 rename it here and every cue that uses it follows"},
    {ColumnTipRule::Test::is, "d-host", kColumnTipHostPort},
    {ColumnTipRule::Test::is, "g-host", kColumnTipHostPort},
    {ColumnTipRule::Test::endsWith, "-host",
     "IPv4 address, or address:port. A name works, but cannot be followed by MAC or checked against virtual "
     "networks"},
    {ColumnTipRule::Test::endsWith, "-mac",
     "the device's MAC address, learned when it answers. Follow uses it when DHCP moves the device"},
    {ColumnTipRule::Test::endsWith, "-port", "port number"},
    {ColumnTipRule::Test::is, "cl-channel", "the DMX channel that drives this setting, 1\u2013512"},
    {ColumnTipRule::Test::is, "cl-lo", "the setting's value when the channel is at 0 %"},
    {ColumnTipRule::Test::is, "cl-hi", "the setting's value when the channel is at 100 %"},
    {ColumnTipRule::Test::is, "cl-mid",
     "the setting's value at 50 % \u2014 the camera's own default when that is inside the range"},
    {ColumnTipRule::Test::is, "cl-lost",
     "what to send once if this universe stops arriving. Blank holds the last value"},
}};

}  // namespace

namespace ColumnTips {

// For example, "g-host" meets its exact rule before the "-host" ending, while another id ending in
// "-host" falls through to the general one. An id that no rule matches gets an empty string.
std::string columnTip(std::string_view column) {
    for (const auto& rule : kColumnTipRules) {
        const bool match = rule.test == ColumnTipRule::Test::is ? column == rule.word : column.ends_with(rule.word);
        if (match) return std::string(rule.tip);
    }
    return {};
}

}  // namespace ColumnTips
