// The HELO's engine states and the words the operator reads for them.
#include "devices/show/HELOState.h"

#include <gtest/gtest.h>

#include <string>

// The prefix is found by its capitals: in eRRSFailingInIdle the run after "e" is RRSF, its last
// capital begins the first word, and so eRRS is dropped and "failing in idle" remains. Text with a
// blank inside is kept as it is, apart from the cut at 40.
TEST(HELOWords, EveryTableNameAndTheOddOnes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"eRRSUninitialized", "uninitialized"},
        {"eRSSUninitialized", "uninitialized"},
        {"eRRSIdle", "idle"},
        {"eRSSIdle", "idle"},
        {"eRRSRecording", "recording"},
        {"eRSSStreaming", "streaming"},
        {"eRRSFailingInIdle", "failing in idle"},
        {"eRSSFailingInIdle", "failing in idle"},
        {"eRRSFailingInRecord", "failing in record"},
        {"eRSSFailingInStream", "failing in stream"},
        {"eRRSShutdown", "shutdown"},
        {"eRSSShutdown", "shutdown"},
        // A run of one capital after "e" drops nothing; two drop two.
        {"eX", "e x"},
        {"eXy", "e xy"},
        {"eXYz", "yz"},
        {"eAB", "b"},
        {"Recording", "recording"},
        {"FailingInIdle", "failing in idle"},
        {"\t eRRSIdle \t", "idle"},
        {"Stream failed", "Stream failed"},
        {"", ""},
        {" \t ", ""},
        {std::string(45, 'A') + " " + std::string(4, 'b'), std::string(40, 'A')},
        // Cut at 40 characters, never inside one.
        {std::string(39, 'a') + "\xC3\xA9\xC3\xA9", std::string(39, 'a') + "\xC3\xA9"},
    };
    for (const auto& [name, words] : cases) EXPECT_EQ(HELO::words(name), words) << name;
}

TEST(HELOEngineState, FromAReply) {
    using HELO::Engine;
    // A name the device sends is kept even where the value has one of its own: 2 stays "Busy".
    const HELO::EngineState named = HELO::EngineState::from(Engine::record, {"p", 2, "Busy"});
    EXPECT_EQ(named, (HELO::EngineState{Engine::record, 2, "Busy"}));
    // With no name sent, the engine and value together supply it, so the same 2 reads differently
    // for stream and record.
    EXPECT_EQ(HELO::EngineState::from(Engine::stream, {"p", 2, ""}).name, "eRSSStreaming");
    EXPECT_EQ(HELO::EngineState::from(Engine::record, {"p", 2, ""}).name, "eRRSRecording");
    // 7 has no known name, so the name stays empty and the words fall back to the number.
    const auto unknown = HELO::EngineState::from(Engine::record, {"p", 7, ""});
    EXPECT_EQ(unknown.name, "");
    EXPECT_EQ(unknown.words(), "state 7");
}

// Value and name can each decide. A record value of 2 runs even when named "Idle", and 3 is
// failing in idle with no name at all.
TEST(HELOEngineState, RunningAndFailing) {
    using HELO::Engine;
    struct Case {
        HELO::EngineState state;
        bool running, failing, failingInIdle;
    };
    // The value 9 says nothing by itself, as the "InIdle" row shows, so the stream rows test the
    // name alone. "FAILING" shows that letter case is ignored, and "InIdle" that being idle counts
    // only together with failing.
    const std::vector<Case> cases = {
        {{Engine::record, 2, "Idle"}, true, false, false},
        {{Engine::record, 1, "eRRSIdle"}, false, false, false},
        {{Engine::record, 3, ""}, false, true, true},
        {{Engine::record, 4, "eRRSFailingInRecord"}, false, true, false},
        {{Engine::stream, 9, "FailingInIdle"}, false, true, true},
        {{Engine::stream, 9, "FAILING"}, false, true, false},
        {{Engine::stream, 9, "InIdle"}, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.state.isRunning(), c.running) << c.state.name << c.state.value;
        EXPECT_EQ(c.state.isFailing(), c.failing) << c.state.name << c.state.value;
        EXPECT_EQ(c.state.isFailingInIdle(), c.failingInIdle) << c.state.name << c.state.value;
    }
}

// The middle dot, written as its two UTF-8 bytes, appears only between two engines that were both
// read. With one missing its label goes too, and with neither the text is empty.
TEST(HELOStateText, EachEngineOnlyWhenRead) {
    using HELO::Engine;
    const HELO::EngineState recording{Engine::record, 2, "eRRSRecording"};
    const HELO::EngineState idle{Engine::stream, 1, "eRSSIdle"};
    const HELO::EngineState streaming{Engine::stream, 2, "eRSSStreaming"};
    EXPECT_EQ(HELO::stateText(recording, idle), "rec recording \xC2\xB7 stream idle");
    EXPECT_EQ(HELO::stateText(std::nullopt, streaming), "stream streaming");
    EXPECT_EQ(HELO::stateText(recording, std::nullopt), "rec recording");
    EXPECT_EQ(HELO::stateText(std::nullopt, std::nullopt), "");
}

TEST(HELOCommandTable, ValuesEnginesAndTexts) {
    EXPECT_EQ(HELO::engine("record"), HELO::Engine::record);
    EXPECT_EQ(HELO::engine("stream"), HELO::Engine::stream);
    // Engine names match by exact case; anything else gives no engine instead of a default.
    EXPECT_EQ(HELO::engine("Record"), std::nullopt);
    // Swapped parameters would show one engine's state as the other's.
    EXPECT_EQ(HELO::stateParam(HELO::Engine::record), HELO::recordStateParam);
    EXPECT_EQ(HELO::stateParam(HELO::Engine::stream), HELO::streamStateParam);
}
