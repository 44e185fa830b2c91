// The camera's answers to the commands the PTZ client writes: VISCA
// acknowledges each command (and later reports it done), or refuses it. A
// command with no answer in time, or still unanswered when its connection is
// lost, is said as never confirmed; a camera that lets one command fall but
// still answers its power inquiry keeps its connection.
#include "devices/video/DeckRig.h"
#include "devices/video/PTZAwaited.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace ptzanswers {

std::string hex(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

int occurrences(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

}  // namespace ptzanswers

using namespace ptzanswers;

TEST(PTZAnswers, CommandsUnansweredInTimeOrWhenTheirConnectionGoesAreSaid) {
    testsupport::TcpFake fake{{.script = "ptz_fake.py"}};
    ASSERT_TRUE(fake.ok()) << fake.error();
    const std::string at = devtest::at(fake.port());
    auto heard = std::make_shared<devtest::Heard>();
    auto timing = decktest::quickCamera();
    timing.answerWait = 3;
    auto cam = decktest::camera(*heard, at, timing);
    ASSERT_TRUE(heard->waitFor("ptz: Cam: connected — PTZOptics at " + at));

    // Acknowledged and completed: nothing more to say.
    EXPECT_TRUE(cam->goHome().isSent());
    ASSERT_TRUE(fake.waitFor([&] { return fake.received(1).find(hex("81010604ff")) != std::string::npos; }, 30s));
    // Let fall by the camera: said at its time, and the camera asked
    // whether it is still there, which it answers, so it stays.
    ASSERT_TRUE(fake.command("answers none"));
    EXPECT_TRUE(cam->recallPreset(3).isSent());
    ASSERT_TRUE(
        heard->waitFor("fault: ptz 'Cam' recall preset 3 was never confirmed — the camera did not answer within 3 s; "
                       "the camera may still carry it out",
                       1, 30s))
        << testing::PrintToString(heard->texts());
    ASSERT_TRUE(fake.waitFor([&] { return occurrences(fake.received(1), hex("81090400ff")) >= 2; }, 30s));
    // Acknowledged only: accepted, so it is not said.
    ASSERT_TRUE(fake.command("answers ack"));
    EXPECT_TRUE(cam->storePreset(4).isSent());
    ASSERT_TRUE(fake.waitFor([&] { return fake.received(1).find(hex("8101043f0104ff")) != std::string::npos; }, 30s));
    // Written, then the connection is lost before any answer.
    ASSERT_TRUE(fake.command("answers none"));
    EXPECT_TRUE(cam->recallPreset(5).isSent());
    ASSERT_TRUE(fake.waitFor([&] { return fake.received(1).find(hex("8101043f0205ff")) != std::string::npos; }, 30s));
    ASSERT_TRUE(fake.command("close"));
    ASSERT_TRUE(
        heard->waitFor("fault: ptz 'Cam' recall preset 5 was never confirmed — the connection was lost first; the "
                       "camera may still carry it out",
                       1, 30s));
    ASSERT_TRUE(heard->waitFor("ptz: Cam: connected — PTZOptics at " + at, 2, 30s));

    const auto texts = heard->texts();
    EXPECT_EQ(heard->countPrefix("fault: ptz 'Cam' home "), 0) << testing::PrintToString(texts);
    EXPECT_EQ(heard->countPrefix("fault: ptz 'Cam' store preset 4 "), 0) << testing::PrintToString(texts);
    EXPECT_EQ(heard->countPrefix("fault: ptz 'Cam' recall preset 3 "), 1) << testing::PrintToString(texts);
    EXPECT_EQ(heard->countPrefix("fault: ptz 'Cam': not answering"), 0) << testing::PrintToString(texts);
    EXPECT_EQ(heard->count("fault: ptz 'Cam' connection dropped"), 1) << testing::PrintToString(texts);
    EXPECT_EQ(heard->count("system: resolved: ptz 'Cam' is answering at " + at), 1) << testing::PrintToString(texts);
}

TEST(PTZAnswers, EachReplySettlesTheCommandItAnswers) {
    using Kind = VISCA::Reply::Kind;
    const auto reply = [](Kind kind, int socket = 0) { return VISCA::Reply{kind, socket, {}}; };
    struct Case {
        const char* what;
        std::vector<VISCA::Reply> replies;  // to three commands: A, B, C written in that order
        std::vector<std::string> unanswered;
    };
    const std::vector<Case> cases = {
        {"no reply", {}, {"A", "B", "C"}},
        {"acknowledgements go to the oldest unanswered", {reply(Kind::ack, 1), reply(Kind::ack, 2)}, {"C"}},
        {"an inquiry answer answers no command", {reply(Kind::answer), reply(Kind::unknown)}, {"A", "B", "C"}},
        {"a completion ends the command in its socket, not another",
         {reply(Kind::ack, 1), reply(Kind::completion, 2), reply(Kind::completion, 1)},
         {"B", "C"}},
        {"an error in place of the acknowledgement settles the oldest unanswered",
         {reply(Kind::syntaxError), reply(Kind::noSocket, 1)},
         {"C"}},
        {"an error of a running command settles that one",
         {reply(Kind::ack, 2), reply(Kind::notExecutable, 2), reply(Kind::bufferFull)},
         {"C"}},
    };
    for (const auto& c : cases) {
        PTZAwaited awaited;
        for (const char* what : {"A", "B", "C"}) EXPECT_FALSE(awaited.add(what).pushedOut) << c.what;
        for (const auto& r : c.replies) awaited.reply(r);
        std::vector<std::string> left;
        for (const auto& command : awaited.takeAllUnanswered()) left.push_back(command.what);
        EXPECT_EQ(left, c.unanswered) << c.what;
        EXPECT_EQ(awaited.size(), 0u) << c.what;
    }

    // Bounded: a camera that answers nothing pushes out the oldest, which is
    // handed back to be said; an acknowledged one goes quietly.
    PTZAwaited awaited;
    const auto first = awaited.add("first").id;
    for (std::size_t i = 1; i < PTZAwaited::cap; ++i) awaited.add("more");
    const auto full = awaited.add("one too many");
    ASSERT_TRUE(full.pushedOut);
    EXPECT_EQ(full.pushedOut->what, "first");
    EXPECT_FALSE(awaited.takeUnanswered(first));
    EXPECT_EQ(awaited.size(), PTZAwaited::cap);
    awaited.reply(reply(Kind::ack, 1));
    EXPECT_FALSE(awaited.add("and another").pushedOut);
    EXPECT_TRUE(awaited.takeUnanswered(full.id));
}
