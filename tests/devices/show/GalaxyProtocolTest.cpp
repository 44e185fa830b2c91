// The GALAXY client against a fake processor on 127.0.0.1: a set and its
// read-back, snapshot recalls, the lines it drops or shows, and the show's
// text refused when it could break a line.
#include "devices/show/GalaxyRig.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using devtest::Heard;

namespace {

struct GalaxyProtocol : ::testing::Test {
    testsupport::TcpFake fake{{.script = "galaxy_fake.py"}};
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    std::shared_ptr<GalaxyClient> gal;
    void SetUp() override {
        ASSERT_TRUE(fake.ok()) << fake.error();
        gal = galtest::client(*heard, fake.port());
        ASSERT_TRUE(heard->waitFor("system: galaxy 'Gal' connected (127.0.0.1:" + std::to_string(fake.port()) + ")"));
    }
    // What the client sent from `from` on, without its pings.
    std::string wire(std::size_t from = 0) const {
        std::string out = fake.received(1).substr(from);
        for (auto at = out.find(":ping parlane\n"); at != std::string::npos; at = out.find(":ping parlane\n"))
            out.erase(at, 14);
        return out;
    }
    bool sent(const std::string& bytes) {
        return fake.waitFor([&] { return wire().find(bytes) != std::string::npos; });
    }
};

}  // namespace

TEST_F(GalaxyProtocol, ASetIsAskedBackAndConfirmedReportedOtherwiseOrUnanswered) {
    struct Case {
        const char* fakeMode;
        std::string said;
    } cases[] = {
        {"stuck on", "fault: galaxy 'Gal' /test/mute=true: device reports /test/mute=false"},  // it stays false
        {"shout on", "gal: 'Gal' /test/mute=true confirmed (/test/mute=TRUE)"},                // "/test/mute = TRUE"
        {"deaf on", "fault: galaxy 'Gal' /test/mute=true: no confirmation from the device"},
    };
    for (const auto& c : cases) {
        for (const char* off : {"shout off", "stuck off", "deaf off"}) ASSERT_TRUE(fake.command(off));
        ASSERT_TRUE(fake.command(c.fakeMode));
        const auto before = fake.received(1).size();
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(gal->setControl("/test/mute", "true"), std::nullopt);
        ASSERT_TRUE(heard->waitFor(c.said)) << c.fakeMode;
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The fake may answer the query before its record of it is read.
        EXPECT_TRUE(fake.waitFor([&] { return wire(before).find("/test/mute=true\n/test/mute\n") == 0; }))
            << wire(before);
        if (std::string(c.fakeMode) == "deaf on") EXPECT_GE(took, galtest::quick().confirmWithin - 0.001);
        // The query comes after its wait, so the answer cannot come sooner.
        EXPECT_GE(took, galtest::quick().queryAfter - 0.001);
        heard->clear();
    }
}

TEST_F(GalaxyProtocol, SnapshotRecallsAreCheckedOnTheActiveSnapshot) {
    EXPECT_EQ(gal->recall(4, std::nullopt), std::nullopt);
    ASSERT_TRUE(heard->waitFor("gal: 'Gal' recall snapshot 4 confirmed (/project/snapshot/active/id=4)"));
    EXPECT_EQ(gal->recall(4, 2), std::nullopt);
    ASSERT_TRUE(heard->waitFor("gal: 'Gal' recall snapshot 4 confirmed (/project/snapshot/active/id=4)", 2));
    EXPECT_TRUE(sent(":recall_snapshot 4\n/project/snapshot/active/id\n:recall_snapshot 4 2\n"));
    ASSERT_TRUE(fake.command("stuck on"));
    EXPECT_EQ(gal->recall(3, std::nullopt), std::nullopt);
    ASSERT_TRUE(heard->waitFor("fault: galaxy 'Gal' recall snapshot 3: device reports /project/snapshot/active/id=4"));
}

TEST_F(GalaxyProtocol, PingAnswersAndBlankLinesAreDroppedAndOtherLinesShown) {
    ASSERT_TRUE(fake.waitFor([&] { return fake.received(1).find(":ping parlane\n") != std::string::npos; }));
    // The fake's own pongs held back, so that none lands inside the line
    // sent over two reads.
    ASSERT_TRUE(fake.command("withhold"));
    ASSERT_TRUE(fake.command("send " + devtest::hex(":pong x\n::pong\npong\n\n  \t\r\nping\r\na=")));
    ASSERT_TRUE(fake.command("send " + devtest::hex("b\r\n")));  // one line over two reads
    ASSERT_TRUE(fake.command("deliver"));
    ASSERT_TRUE(heard->waitFor("gal: 'Gal' → a=b"));
    std::vector<std::string> shown;
    for (const auto& t : heard->texts())
        if (t.rfind("gal: ", 0) == 0) shown.push_back(t);
    EXPECT_EQ(shown, (std::vector<std::string>{"gal: 'Gal' → ping", "gal: 'Gal' → a=b"}));

    // A reply before the check is recorded is an ordinary line.
    ASSERT_TRUE(fake.command("deaf on"));
    EXPECT_EQ(gal->setControl("/x", "1"), std::nullopt);
    ASSERT_TRUE(sent("/x=1\n"));
    ASSERT_TRUE(fake.command("send " + devtest::hex("/x=1\n")));
    ASSERT_TRUE(heard->waitFor("gal: 'Gal' → /x=1"));
    ASSERT_TRUE(heard->waitFor("fault: galaxy 'Gal' /x=1: no confirmation from the device"));
}

TEST_F(GalaxyProtocol, PathsAndValuesThatCouldBreakALineAreRefused) {
    const std::string refused = "galaxy 'Gal': a path or value cannot hold a line break or NUL — nothing sent";
    const std::pair<std::string, std::string> bad[] = {
        {"/a\n:recall_snapshot 9", "1"}, {"/a", "1\r"}, {"/a", std::string("1\0", 2)}, {"/a\r", "1"}};
    for (const auto& [path, value] : bad) EXPECT_EQ(gal->setControl(path, value), refused) << path;
    EXPECT_EQ(gal->setControl("/ok", "1"), std::nullopt);
    ASSERT_TRUE(sent("/ok=1\n"));
    EXPECT_EQ(fake.received(1).find("recall"), std::string::npos);
}
