// The GALAXY client when the processor or the network misbehaves: every
// fault with its text and the callback it goes through, commands caught by
// a drop, and the way back with one "resolved" line.
#include "devices/show/GalaxyRig.h"

#include <algorithm>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using devtest::Heard;
using GalState = GalaxyClient::State;

namespace {

struct GalaxyFaults : ::testing::Test {
    testsupport::TcpFake fake{{.script = "galaxy_fake.py"}};
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    void SetUp() override { ASSERT_TRUE(fake.ok()) << fake.error(); }
    std::string connected() const {
        return "system: galaxy 'Gal' connected (127.0.0.1:" + std::to_string(fake.port()) + ")";
    }
};

}  // namespace

TEST_F(GalaxyFaults, ARefusedConnectIsLoggedOnceAndItsEndSaidOnce) {
    ASSERT_TRUE(fake.command("refuse"));
    auto gal = galtest::client(*heard, fake.port());
    ASSERT_TRUE(heard->waitFor("state: connecting", 6, 10s));
    EXPECT_EQ(heard->count("log: galaxy 'Gal' failed: Connection refused"), 1);
    EXPECT_EQ(heard->countPrefix("fault: "), 0);
    const auto t = heard->times("state: connecting");
    const double base = galtest::quick().retryBase;
    for (std::size_t i = 0; i + 1 < 5; ++i) EXPECT_GE(t[i + 1] - t[i], std::min(base * (1 << i), 10 * base) - 0.001);
    EXPECT_EQ(gal->setControl("/test/mute", "true"), "galaxy 'Gal' not connected");

    ASSERT_TRUE(fake.command("back"));
    ASSERT_TRUE(heard->waitFor(connected()));
    EXPECT_EQ(heard->count("system: resolved: galaxy 'Gal' is answering at 127.0.0.1"), 1);

    // A drop is logged once; the next connection resolves it.
    ASSERT_TRUE(fake.command("close"));
    ASSERT_TRUE(heard->waitFor(connected(), 2));
    EXPECT_EQ(heard->count("log: galaxy 'Gal' dropped"), 1);
    EXPECT_EQ(heard->count("system: resolved: galaxy 'Gal' is answering at 127.0.0.1"), 2);
}

TEST_F(GalaxyFaults, AConnectThatHangsEndsAtTheDeadline) {
    testsupport::TcpFake hung({.args = {"--full-backlog"}});
    ASSERT_TRUE(hung.ok()) << hung.error();
    auto gal = galtest::client(*heard, hung.port());
    ASSERT_TRUE(heard->waitFor("state: connecting", 3));
    EXPECT_EQ(heard->count("fault: galaxy 'Gal': not answering at 127.0.0.1"), 1);
    const auto t = heard->times("state: connecting");
    EXPECT_GE(t[1] - t[0], galtest::quick().connectDeadline);
}

TEST_F(GalaxyFaults, AProcessorThatNeverSpeaksOrStopsAnsweringIsDroppedForSilence) {
    for (const char* mode : {"mute", "stall"}) {
        heard->clear();
        ASSERT_TRUE(fake.command(std::string(mode) == "mute" ? "mute" : "serve"));
        auto gal = galtest::client(*heard, fake.port());
        ASSERT_TRUE(heard->waitFor(connected()));  // connected at TCP ready
        if (std::string(mode) == "stall") ASSERT_TRUE(fake.command("stall"));
        ASSERT_TRUE(heard->waitFor("fault: galaxy 'Gal' silent for 35 s — reconnecting")) << mode;
        ASSERT_TRUE(heard->waitFor("state: failed"));
        gal->shutdown();
        ASSERT_TRUE(testsupport::waitUntil([&] { return gal->state() == GalState::failed; }));
        ASSERT_TRUE(fake.command("serve"));
        ASSERT_TRUE(fake.command("close"));
    }
}

TEST_F(GalaxyFaults, GarbageIsShownAndOnlyMoreThan256KiBWithoutALineEndDrops) {
    auto timing = galtest::quick();
    timing.pingEvery = 60;  // no ping answer may land in the middle of the flood
    auto gal = galtest::client(*heard, fake.port(), timing);
    ASSERT_TRUE(heard->waitFor(connected()));
    ASSERT_TRUE(fake.command("garbage 3000"));
    ASSERT_TRUE(fake.command("send 0a"));
    ASSERT_TRUE(heard->waitForPrefix("gal: 'Gal' → "));
    ASSERT_TRUE(fake.command("flood 262144", 20s));
    ASSERT_TRUE(fake.command("send 0a"));
    ASSERT_TRUE(heard->waitFor("gal: 'Gal' → " + std::string(262144, 'A')));
    EXPECT_EQ(gal->state(), GalState::connected);
    EXPECT_EQ(fake.closed(), 0);

    ASSERT_TRUE(fake.command("flood 262145", 20s));
    ASSERT_TRUE(heard->waitFor("log: galaxy 'Gal' buffer overflow — reconnecting"));
    ASSERT_TRUE(heard->waitFor(connected(), 2));
}

TEST_F(GalaxyFaults, ACommandCaughtByADropIsReportedUnconfirmed) {
    auto gal = galtest::client(*heard, fake.port());
    ASSERT_TRUE(heard->waitFor(connected()));
    ASSERT_TRUE(fake.command("refuse"));
    EXPECT_EQ(gal->setControl("/test/mute", "true"), std::nullopt);
    ASSERT_TRUE(fake.command("close"));
    ASSERT_TRUE(heard->waitFor("fault: 'Gal' /test/mute=true: no confirmation from the device"));
    EXPECT_TRUE(heard->has("log: galaxy 'Gal' dropped"));
    EXPECT_EQ(heard->countPrefix("gal: 'Gal' /test/mute=true confirmed"), 0);
}

TEST_F(GalaxyFaults, ASecondSetOfOneControlIsJudgedOnItsOwnTime) {
    // A slow processor answers the second set of a control after the first
    // set's time is up but within the second's: the first set's expiry must
    // not take the second set's check with it.
    auto timing = galtest::quick();
    timing.queryAfter = 0.5;
    timing.confirmWithin = 1.5;
    auto gal = galtest::client(*heard, fake.port(), timing);
    ASSERT_TRUE(heard->waitFor(connected()));
    ASSERT_TRUE(fake.command("deaf on"));
    EXPECT_EQ(gal->setControl("/test/mute", "true"), std::nullopt);
    // Set at the same moment, so its expiry comes right after the first set's.
    EXPECT_EQ(gal->setControl("/other", "1"), std::nullopt);
    ASSERT_TRUE(fake.waitFor([&] { return fake.received(1).find("/test/mute\n") != std::string::npos; }));
    EXPECT_EQ(gal->setControl("/test/mute", "true"), std::nullopt);
    ASSERT_TRUE(fake.waitFor([&] {
        const std::string r = fake.received(1);
        return r.find("/test/mute\n", r.find("/test/mute\n") + 1) != std::string::npos;
    }));
    ASSERT_TRUE(heard->waitFor("fault: 'Gal' /other=1: no confirmation from the device"));
    ASSERT_TRUE(fake.command("send " + devtest::hex("/test/mute=true\n")));
    ASSERT_TRUE(heard->waitFor("gal: 'Gal' /test/mute=true confirmed (/test/mute=true)"));
    EXPECT_EQ(heard->countPrefix("fault: 'Gal' /test/mute=true: no confirmation"), 0);
}

TEST_F(GalaxyFaults, AHostIsDialledWholeAndPortZeroIsNotDialledAtAll) {
    auto gal = galtest::client(*heard, 0);
    ASSERT_TRUE(heard->waitFor("fault: Gal: “127.0.0.1:0” is not a usable host:port — not connecting"));
    ASSERT_TRUE(heard->waitFor("state: failed"));
    EXPECT_EQ(gal->state(), GalState::failed);
    EXPECT_EQ(heard->count("state: connecting"), 1);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            gal->supervise();
            return heard->countPrefix("fault: galaxy 'Gal' had not tried to connect in ") > 0;
        },
        5s));
}
