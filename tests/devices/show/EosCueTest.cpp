// Eos cue numbers, the rule by which an Eos cue trigger accepts an event, the
// cue events a console sends and what the program may send it.
#include "devices/show/EosCue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace eos_cue_test {

using EosCue::Action;
using EosCue::Event;

// A cue number is ASCII digits with at most one point and at least one digit. Signs, spaces and
// exponents give no value, even though the usual number parsers would take some of them.
TEST(EosCueEvent, CueValue) {
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    // Sixteen digits are read and seventeen refused. The sixteen-digit value here lies below 2^53,
    // so a double holds it exactly and comparing with equality is sound. The last row passes its
    // length because a plain literal would end at the NUL and test "5" again.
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

TEST(EosCueEvent, Matches) {
    // Leaves part and label empty, since these cases vary only the list, the cue and the action.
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
    // A range may be given in either order and includes its ends: 5 to 3 accepts 4 and 3. Cues are
    // compared as numbers, so "5.0" and "05" both equal 5 while "5.5" does not. With no cue asked
    // for, any cue of the list passes, and with no list given the list is not checked.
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
    // The names in the first column are what tells a failing row apart, so keep them distinct.
    for (const auto& c : cases) EXPECT_EQ(EosCue::matches(c.list, c.lo, c.hi, c.event), c.matches) << c.what;
}

// Every address a console may send, read once bare and once with a message
// whose first string is the label: the label never decides whether an
// address is an event, and it rides along only when the address is one.
TEST(EosCueEvent, ParsesEveryAddressWithAndWithoutALabel) {
    struct Case {
        std::string address;
        std::optional<Event> event;  // as read with no arguments
    };
    const std::string p = "/eos/out/event/cue/";
    // The list has to be from 1 to the largest 64-bit integer: one more is refused and does not
    // wrap to a negative. The part is optional but must be above zero when present. Empty
    // segments, extra segments and other letter case are refused. The cue keeps the text as sent,
    // so "007" stays "007" and is turned into a number only when matched.
    const Case cases[] = {
        {p + "1/5/fire", Event{1, "5", std::nullopt, Action::fire, std::nullopt}},
        {p + "2/12.5/3/stop", Event{2, "12.5", 3, Action::stop, std::nullopt}},
        {p + "3/007/resume", Event{3, "007", std::nullopt, Action::resume, std::nullopt}},
        {p + "+1/5/fire", Event{1, "5", std::nullopt, Action::fire, std::nullopt}},
        {p + "1/+2/fire", std::nullopt},  // a sign is a list's, not a cue's
        {p + "1/5/+2/fire", Event{1, "5", 2, Action::fire, std::nullopt}},
        {p + "1/.5/fire", Event{1, ".5", std::nullopt, Action::fire, std::nullopt}},
        {p + "1/5./fire", Event{1, "5.", std::nullopt, Action::fire, std::nullopt}},
        {p + "9223372036854775807/1/fire", Event{INT64_MAX, "1", std::nullopt, Action::fire, std::nullopt}},
        {p + "9223372036854775808/1/fire", std::nullopt},
        {p + "1/5/FIRE", std::nullopt},
        {p + "1/5/Stop", std::nullopt},
        {p + "1/5/fire ", std::nullopt},
        {p + "1//fire", std::nullopt},
        {p + "/5/fire", std::nullopt},
        {p + "1/5/fire/", std::nullopt},
        {p + "1/5//fire", std::nullopt},
        {p + "0/5/fire", std::nullopt},
        {p + "-1/5/fire", std::nullopt},
        {p + "+/5/fire", std::nullopt},
        {p + "3a/5/fire", std::nullopt},
        {p + "1/5/0/fire", std::nullopt},
        {p + "1/5/-2/fire", std::nullopt},
        {p + "1/5", std::nullopt},
        {p + "1/5/1/2/fire", std::nullopt},
        {p + "1/5/1/2/3/fire", std::nullopt},
        {p + "1/1.2.3/fire", std::nullopt},
        {p + "1/./fire", std::nullopt},
        {p + "1/12345678901234567/fire", std::nullopt},
        {p + "1/1234567890123456/fire", Event{1, "1234567890123456", std::nullopt, Action::fire, std::nullopt}},
        {p + "1/ 5/fire", std::nullopt},
        {p, std::nullopt},
        {"/eos/out/event/cue", std::nullopt},
        {"/eos/out/event/cu/1/5/fire", std::nullopt},
        {"/EOS/out/event/cue/1/5/fire", std::nullopt},
        {"/eos/ping", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        // An empty argument list and no list at all must read the same.
        EXPECT_EQ(EosCue::parse(c.address, std::vector<OSCArg>{}), c.event) << c.address;
        EXPECT_EQ(EosCue::parse(c.address, std::nullopt), c.event) << c.address;
        // The label is added only to an expected event; where the address is not one, the
        // expectation stays empty even though a label is sent.
        auto labelled = c.event;
        if (labelled) labelled->label = "Act 1";
        // The label stands third, behind an integer and a float, and another string follows it, so
        // taking simply the first or the last argument would fail.
        const std::vector<OSCArg> args = {std::int32_t{7}, 0.5f, std::string("Act 1"), std::string("x")};
        EXPECT_EQ(EosCue::parse(c.address, args), labelled) << c.address;
    }
}

TEST(EosCueEvent, TheLabelIsTheFirstStringArgument) {
    const std::string address = "/eos/out/event/cue/1/5/fire";
    struct Case {
        std::vector<OSCArg> args;
        std::optional<std::string> label;
    };
    // An empty string is still a label and differs from having none: {""} gives a label of length
    // zero, while numbers alone give no label.
    const Case cases[] = {
        {{}, std::nullopt},
        {{std::int32_t{7}, 1.5f}, std::nullopt},
        {{std::string("")}, ""},
        {{std::string("x"), std::string("Act 1")}, "x"},
        {{std::int32_t{7}, std::string("Act 1"), std::string("x")}, "Act 1"},
    };
    for (const auto& c : cases) {
        const auto event = EosCue::parse(address, c.args);
        // Stops the test before the event is dereferenced below, which would be undefined if the
        // address had not parsed.
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->label, c.label);
    }
}

TEST(EosCueEvent, ActionsReadOnlyTheirExactText) {
    // A round trip: each action's text has to read back as the same action, so the two mappings
    // cannot drift apart.
    for (auto a : {Action::fire, Action::stop, Action::resume}) EXPECT_EQ(EosCue::action(EosCue::rawValue(a)), a);
    EXPECT_EQ(EosCue::rawValue(Action::resume), "resume");
    for (std::string_view raw : {"Fire", "FIRE", "stop ", " resume", "", "go"})
        EXPECT_EQ(EosCue::action(raw), std::nullopt) << raw;
    // The explicit length keeps the trailing NUL in the view; without it the view would end at
    // "fire" and be accepted.
    EXPECT_EQ(EosCue::action(std::string_view("fire\0", 5)), std::nullopt);
}

TEST(EosCueConsole, PortsFramingAndRequests) {
    EXPECT_EQ(EosCue::defaultPort, 3037);
    EXPECT_EQ(EosCue::lengthPrefixedPort, 3032);
    // Only 3032 itself is length-prefixed. Its neighbour 3033 and both ends of the 16-bit range
    // show that this is an exact match and not a range.
    const std::pair<std::uint16_t, bool> ports[] = {
        {3032, true}, {3037, false}, {8000, false}, {3033, false}, {0, false}, {65535, false}};
    for (const auto& [port, prefixed] : ports) EXPECT_EQ(EosCue::isLengthPrefixed(port), prefixed) << port;

    EXPECT_EQ(EosCue::getVersion, "/eos/get/version");
    EXPECT_EQ(EosCue::ping, "/eos/ping");
    // Compared whole and in order, so any address added to the list fails here first. EosClient
    // refuses to send a cue address, which is not on it.
    EXPECT_EQ(std::vector<std::string_view>(EosCue::allowedOutbound.begin(), EosCue::allowedOutbound.end()),
              (std::vector<std::string_view>{"/eos/get/version", "/eos/ping"}));
    // A console never hears a cue event back from the program.
    for (auto address : EosCue::allowedOutbound) EXPECT_FALSE(address.starts_with(EosCue::eventPrefix));
}

}  // namespace eos_cue_test
