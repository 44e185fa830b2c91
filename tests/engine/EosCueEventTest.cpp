// Eos cue numbers and the rule by which an Eos cue trigger accepts an event.
#include "engine/EosCueEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using EosCue::Action;
using EosCue::Event;

// A cue number is ASCII digits with at most one dot and at least one digit, so "5." is 5 and ".5"
// is 0.5, while a sign, space, letter or exponent gives no value. Sixteen digits are accepted and
// seventeen are not. The last row passes a length of 2 to keep the NUL inside the string, which a
// plain literal would lose.
TEST(EosCueEvent, CueValue) {
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    const std::vector<Case> cases = {
        {"5", 5},           {"12.5", 12.5},     {"007", 7},       {"5.", 5},
        {".5", 0.5},        {"1234567890123456", 1234567890123456.0},
        {"12345678901234567", std::nullopt},    {"1.2.3", std::nullopt},
        {".", std::nullopt}, {"", std::nullopt}, {" 5", std::nullopt}, {"-5", std::nullopt},
        {"+5", std::nullopt}, {"5a", std::nullopt}, {"1e5", std::nullopt},
        {"\xD9\xA5", std::nullopt},  // an Arabic-Indic five is not an ASCII digit
        {std::string("5\0", 2), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(EosCue::cueValue(c.text), c.value) << c.text;
}

// Without a list any list matches, and without lo and hi any cue does. lo alone asks for an equal
// value, so "05" and "5.0" both match 5. Both together form a range that includes its ends in
// either order: 5 and 3 accept cue 3 and cue 4. Only fire events can match.
TEST(EosCueEvent, Matches) {
    // Fills in just the fields the table varies and leaves the two optional ones empty; the action
    // is fire unless a row says otherwise.
    auto ev = [](std::int64_t list, std::string cue, Action action = Action::fire) {
        return Event{list, std::move(cue), std::nullopt, action, std::nullopt};
    };
    struct Case {
        const char* what;
        std::optional<std::int64_t> list;
        std::optional<double> lo, hi;
        Event event;
        bool matches;
    };
    const std::vector<Case> cases = {
        {"reversed range, inside", std::nullopt, 5, 3, ev(1, "4"), true},
        {"reversed range, edge", std::nullopt, 5, 3, ev(1, "3"), true},
        {"range, outside", std::nullopt, 3, 5, ev(1, "5.5"), false},
        {"single 5.0", std::nullopt, 5, std::nullopt, ev(1, "5.0"), true},
        {"single 05", std::nullopt, 5, std::nullopt, ev(1, "05"), true},
        {"single 5.5", std::nullopt, 5, std::nullopt, ev(1, "5.5"), false},
        {"any cue of the list", 2, std::nullopt, std::nullopt, ev(2, "99"), true},
        {"any cue, other list", 2, std::nullopt, std::nullopt, ev(3, "99"), false},
        {"stop never", std::nullopt, std::nullopt, std::nullopt, ev(1, "5", Action::stop), false},
        {"resume never", std::nullopt, 5, std::nullopt, ev(1, "5", Action::resume), false},
        {"cue without a value", std::nullopt, 5, std::nullopt, ev(1, "5a"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(EosCue::matches(c.list, c.lo, c.hi, c.event), c.matches) << c.what;
}
