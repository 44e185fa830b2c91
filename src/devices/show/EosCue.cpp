/*
 * Turns a console's cue-event address into an Event and decides whether a trigger accepts that
 * event. The message form of parse picks out the label and hands over to the address form, which
 * splits the address and passes each piece to a strict reader. One bad piece refuses the whole
 * address. matches reads the cue text again with cueValue, so "12.50" and "12.5" count as the same
 * cue. No state is kept between calls.
 */
#include "devices/show/EosCue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace EosCue {

std::string_view rawValue(Action action) {
    switch (action) {
    case Action::fire: return "fire";
    case Action::stop: return "stop";
    case Action::resume: return "resume";
    }
    return "fire";
}

std::optional<Action> action(std::string_view raw) {
    // Compares against rawValue, so each spelling lives in one place; a new action must join this
    // list too or its text is refused.
    for (auto a : {Action::fire, Action::stop, Action::resume})
        if (rawValue(a) == raw) return a;
    return std::nullopt;
}

std::optional<double> cueValue(std::string_view text) {
    if (text.empty() || text.size() > 16) return std::nullopt;
    int digits = 0;
    int stops = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.') ++stops;
        else return std::nullopt;
    }
    // The character check above also keeps out signs, exponents, "inf" and "nan", some of which
    // from_chars would read as numbers.
    if (digits == 0 || stops > 1) return std::nullopt;
    double value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
    if (!std::isfinite(value) || value < 0) return std::nullopt;
    return value;
}

bool matches(std::optional<std::int64_t> list, std::optional<double> lo, std::optional<double> hi,
             const Event& event) {
    if (event.action != Action::fire) return false;
    if (list && *list != event.list) return false;
    // Without lo the range is open, so a hi given alone has no effect.
    if (!lo) return true;
    auto value = cueValue(event.cue);
    if (!value) return false;
    if (!hi) return *value == *lo;
    // The bounds may come in either order: lo 20 and hi 10 accept cue 15.
    return std::min(*lo, *hi) <= *value && *value <= std::max(*lo, *hi);
}

namespace {

std::optional<std::int64_t> positiveInteger(std::string_view text) {
    if (text.empty()) return std::nullopt;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // Tests before multiplying, since signed overflow is undefined: after 922337203685477580 a
        // 7 still fits, an 8 is refused.
        if (value > (std::numeric_limits<std::int64_t>::max() - (c - '0')) / 10) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (negative || value < 1) return std::nullopt;
    return value;
}

} // namespace

std::optional<Event> parse(std::string_view address, std::optional<std::string> label) {
    if (!address.starts_with(eventPrefix)) return std::nullopt;
    std::string_view rest = address.substr(eventPrefix.size());
    std::vector<std::string_view> pieces;
    for (;;) {
        const auto slash = rest.find('/');
        pieces.push_back(rest.substr(0, slash));
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
        // Stops a long address early. Empty pieces are kept, so "1//fire" yields three and fails
        // on its empty cue.
        if (pieces.size() > 4) return std::nullopt;
    }
    if (pieces.size() != 3 && pieces.size() != 4) return std::nullopt;
    Event event;
    const auto list = positiveInteger(pieces[0]);
    if (!list || !cueValue(pieces[1])) return std::nullopt;
    event.list = *list;
    event.cue = std::string(pieces[1]);
    const auto act = action(pieces.back());
    if (!act) return std::nullopt;
    event.action = *act;
    if (pieces.size() == 4) {
        event.part = positiveInteger(pieces[2]);
        // An unreadable part refuses the event instead of passing it on as one without a part.
        if (!event.part) return std::nullopt;
    }
    event.label = std::move(label);
    return event;
}

std::optional<Event> parse(std::string_view address, const std::vector<OSCArg>& args) {
    if (!address.starts_with(eventPrefix)) return std::nullopt;
    std::optional<std::string> label;
    for (const auto& a : args) {
        if (a.isString()) {
            label = std::get<std::string>(a);
            break;
        }
    }
    return parse(address, std::move(label));
}

} // namespace EosCue
