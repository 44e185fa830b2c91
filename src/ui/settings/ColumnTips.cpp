#include "ui/settings/ColumnTips.h"

#include <array>

namespace {

struct ColumnTipRule {
    enum class Test { endsWith, is };
    Test test;
    std::string_view word;
    std::string_view tip;
};

constexpr std::string_view kColumnTipHostPort =
    "IPv4 address; the port is the next column. A name works, but cannot be checked against virtual networks";

// In the order they are tried. The device tables' own columns join here.
constexpr std::array<ColumnTipRule, 4> kColumnTipRules{{
    {ColumnTipRule::Test::endsWith, "-name",
     "the alias name cues use \u2014 rename it here and every cue that uses it follows"},
    {ColumnTipRule::Test::is, "d-host", kColumnTipHostPort},
    {ColumnTipRule::Test::is, "g-host", kColumnTipHostPort},
    {ColumnTipRule::Test::endsWith, "-port", "port number"},
}};

}  // namespace

namespace ColumnTips {

std::string columnTip(std::string_view column) {
    for (const auto& rule : kColumnTipRules) {
        const bool match = rule.test == ColumnTipRule::Test::is ? column == rule.word : column.ends_with(rule.word);
        if (match) return std::string(rule.tip);
    }
    return {};
}

}  // namespace ColumnTips
