// The titles of a router's ports in the editor.
#include "ui/editor/PortTitles.h"

#include <gtest/gtest.h>

namespace {

// Case and the space before the number do not matter, so "output3" still repeats port 3, but
// "Output 4" names another port and is kept. Spaces, tabs and no-break spaces are trimmed, while
// newlines stay. A label without letters or digits, such as dashes or an emoji, counts as empty.
TEST(PortTitles, ALabelThatOnlyRepeatsThePortSaysNothing) {
    struct Case {
        std::optional<std::string> label;
        std::string title;
    } cases[] = {
        {"Output 3", "3"},          {"output3", "3"},           {"OUTPUT 3", "3"},       {std::nullopt, "3"},
        {"", "3"},                  {" - -  ", "3"},            {"Camera 1", "3 — Camera 1"},
        {" \tVT\u00A0 ", "3 — VT"}, {"Output 4", "3 — Output 4"}, {"VT\n", "3 — VT\n"},  {"\nVT", "3 — \nVT"},
        {"Ausgang 3", "3 — Ausgang 3"}, {"３", "3 — ３"}, {"𝐀", "3 — 𝐀"}, {"😀", "3"},
    };
    for (const auto& c : cases) EXPECT_EQ(PortTitles::portText(3, c.label, "Output"), c.title) << c.label.value_or("(none)");
}

TEST(PortTitles, ARouterGetsAtLeastSixteenAndAtMostTheCapOfEachSide) {
    using State = VideohubClient::State;
    struct Case {
        std::int64_t outputs, inputs;
        State state;
        std::size_t outTitles, inTitles;
        // The connected state alone is not enough: with 0 ports on both sides it still reads as
        // not connected. A failed router keeps its 288 titles.
        bool connected;
    } cases[] = {
        {40, 40, State::connected, 40, 40, true},
        {12, 8, State::connected, 16, 16, true},
        {0, 0, State::connecting, 16, 16, false},
        {0, 0, State::connected, 16, 16, false},
        {288, 288, State::failed, 288, 288, false},
        {5000, 1'000'000'000'000, State::connected, 1024, 1024, true},
    };
    for (const auto& c : cases) {
        VideohubClient::Snapshot s;
        s.outputs = c.outputs, s.inputs = c.inputs, s.state = c.state;
        const auto ports = PortTitles::vhTitles(s);
        EXPECT_EQ(ports.out.size(), c.outTitles) << c.outputs;
        EXPECT_EQ(ports.ins.size(), c.inTitles) << c.inputs;
        EXPECT_EQ(ports.connected, c.connected) << c.outputs;
    }
}

TEST(PortTitles, TitlesCarryTheirSideAndLabel) {
    VideohubClient::Snapshot s;
    s.outputs = 12, s.inputs = 2, s.state = VideohubClient::State::connected;
    // Label keys count from 0, so key 2 belongs to "out 3". "Output 1" on key 0 only repeats its
    // port and is dropped.
    s.outputLabels = {{2, " VT "}, {0, "Output 1"}};
    s.inputLabels = {{1, "Camera 1"}};
    const auto ports = PortTitles::vhTitles(s);
    EXPECT_EQ(ports.out[0], "out 1");
    EXPECT_EQ(ports.out[2], "out 3 — VT");
    // The router has 12 outputs; this title exists because of the minimum of sixteen.
    EXPECT_EQ(ports.out[15], "out 16");
    EXPECT_EQ(ports.ins[1], "in 2 — Camera 1");
}

}  // namespace
