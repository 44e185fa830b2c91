// The GALAXY line cutter's count of ping answers: what tells the client the
// processor has answered, though the answers themselves are left out of the
// lines it shows.
#include "devices/show/GalaxyLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(GalaxyLines, PingAnswersAreCountedWhenTheirLineEndsAndForgottenAtAReset) {
    struct Case {
        std::vector<std::string> reads;
        std::size_t pingAnswers;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {{":pong parlane\n"}, 1, {}},
        {{":po", "ng parlane"}, 0, {}},  // no line end yet
        {{":po", "ng parlane", "\r\n"}, 1, {}},
        {{"pong\n::pong x\n/a=1\n"}, 2, {"/a=1"}},
        {{"\x16\x03\x01 hello"}, 0, {}},
        {{"hello\n", "\n"}, 0, {"hello"}},
    };
    for (const auto& c : cases) {
        GalaxyLines::Cutter cutter;
        std::vector<std::string> lines;
        for (const auto& r : c.reads)
            for (auto& l : cutter.feed(r)) lines.push_back(std::move(l));
        EXPECT_EQ(cutter.pingAnswers(), c.pingAnswers) << ::testing::PrintToString(c.reads);
        EXPECT_EQ(lines, c.lines) << ::testing::PrintToString(c.reads);
        cutter.reset();
        EXPECT_EQ(cutter.pingAnswers(), 0u);
    }
}
