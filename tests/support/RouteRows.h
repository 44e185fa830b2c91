#pragma once
// The routes a hub's Monitor rows say: one route to a row ("route
// confirmed: out 3 ← in 5"), or several sharing a row ("route changed
// EXTERNALLY: out 1 ← in 2, out 2 ← in 3  (×40)"), for the tests that judge
// which route of each output the rows said last. Ports are numbers here
// (the hubs of the tests have no labels of their own). Header only.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace routerows {

struct Said {
    std::string lead;  // "route confirmed: " and the like
    std::int64_t output = 0;
    std::int64_t input = 0;
    bool operator==(const Said&) const = default;
};

inline const std::vector<std::string>& leads() {
    static const std::vector<std::string> all = {
        "route changed EXTERNALLY: ", "route confirmed: ", "route took effect late: "};
    return all;
}

// A decimal number at the front of `s`, taken off it.
inline std::optional<std::int64_t> number(std::string_view& s) {
    std::int64_t n = 0;
    std::size_t i = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') n = n * 10 + (s[i++] - '0');
    if (i == 0) return std::nullopt;
    s.remove_prefix(i);
    return n;
}

// The routes of one row's message, in order; none when it says no route.
inline std::vector<Said> routes(std::string_view message) {
    // The count note a row that stands for several changes ends with.
    if (const auto note = message.rfind("  (\u00D7"); note != std::string_view::npos && message.ends_with(")"))
        message = message.substr(0, note);
    std::vector<Said> out;
    for (const auto& lead : leads()) {
        if (!message.starts_with(lead)) continue;
        std::string_view rest = message.substr(lead.size());
        while (rest.starts_with("out ")) {
            rest.remove_prefix(4);
            const auto o = number(rest);
            constexpr std::string_view arrow = " \u2190 in ";
            if (!o || !rest.starts_with(arrow)) return out;
            rest.remove_prefix(arrow.size());
            const auto i = number(rest);
            if (!i) return out;
            out.push_back({lead, *o, *i});
            const auto next = rest.find(", out ");
            if (next == std::string_view::npos) break;
            rest.remove_prefix(next + 2);
        }
    }
    return out;
}

// Each output's route as the rows said it last, by output, from rows whose
// source is `hub`; `message` reads a row's message.
template <class Rows, class Source, class Message>
std::map<std::int64_t, Said> lastSaid(const Rows& rows, const std::string& hub, Source source, Message message) {
    std::map<std::int64_t, Said> last;
    for (const auto& row : rows) {
        if (source(row) != hub) continue;
        for (auto& s : routes(message(row))) last[s.output] = s;
    }
    return last;
}

}  // namespace routerows
