// The GALAXY client when the processor or the network misbehaves: every
// fault with its text and the callback it goes through, commands caught by
// a drop, and the way back with one "resolved" line.
#include "devices/show/GalaxyRig.h"
#include "net/DeviceText.h"

#include <algorithm>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using devtest::Heard;
using GalState = GalaxyClient::State;

namespace {

// Runs a GALAXY client against a scripted fake processor and judges it by the lines it says. Each
// test gets its own fake and its own record: commands put the fake into a fault, the client's
// states, faults and log lines land in the record, and the test waits there for exact texts before
// it counts them or compares their times. A fault that must meet the first connect is commanded
// before the client is made, because making it also starts it. Counts run from the start of the
// test unless the record is cleared.
struct GalaxyFaults : ::testing::Test {
    testsupport::TcpFake fake{{.script = "galaxy_fake.py"}};
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    // A fatal failure here keeps the test body from running, so no client is started against a
    // fake that never came up.
    void SetUp() override { ASSERT_TRUE(fake.ok()) << fake.error(); }
    std::string connected() const {
        return "system: galaxy 'Gal' connected (127.0.0.1:" + std::to_string(fake.port()) + ")";
    }
};

}  // namespace

TEST_F(GalaxyFaults, ARefusedConnectIsSaidOnceAndItsEndSaidOnce) {
    ASSERT_TRUE(fake.command("refuse"));
    auto gal = galtest::client(*heard, fake.port());
    // The sixth attempt begins only after five have failed, so the counts below cover repeated
    // refusals and not just the first.
    ASSERT_TRUE(heard->waitFor("state: connecting", 6, testsupport::patience));
    // A timing fault: the Monitor holds it back while the show settles.
    EXPECT_EQ(heard->count("fault-timing: galaxy 'Gal' failed: Connection refused"), 1);
    // The prefix has no colon, so it takes in "fault:" and "fault-timing:" alike.
    EXPECT_EQ(heard->countPrefix("fault"), 1);
    EXPECT_EQ(heard->countPrefix("log: "), 0);
    const auto t = heard->times("state: connecting");
    const double base = galtest::quick().retryBase;
    // Checks four gaps with base 0.06: at least 0.06, 0.12, 0.24 and 0.48 s. The ceiling of 0.6 s
    // would first matter at the fifth gap. The millisecond taken off allows for rounding.
    for (std::size_t i = 0; i + 1 < 5; ++i) EXPECT_GE(t[i + 1] - t[i], std::min(base * (1 << i), 10 * base) - 0.001);
    EXPECT_EQ(gal->setControl("/test/mute", "true"), "galaxy 'Gal' not connected");

    ASSERT_TRUE(fake.command("back"));
    ASSERT_TRUE(heard->waitFor(connected()));
    // Said once the processor speaks: it answers the first ping.
    ASSERT_TRUE(heard->waitFor("system: resolved: galaxy 'Gal' is answering at 127.0.0.1"));

    // A drop is said once; the next connection resolves it.
    ASSERT_TRUE(fake.command("close"));
    // The 2 is a total: the connection after "back" was the first.
    ASSERT_TRUE(heard->waitFor(connected(), 2));
    EXPECT_EQ(heard->count("fault: galaxy 'Gal' dropped"), 1);
    ASSERT_TRUE(heard->waitFor("system: resolved: galaxy 'Gal' is answering at 127.0.0.1", 2));
    // One timing fault for the refusals and one fault for the drop.
    EXPECT_EQ(heard->countPrefix("fault"), 2);
}

TEST_F(GalaxyFaults, AConnectThatHangsEndsAtTheDeadline) {
    // A second fake whose full backlog leaves the connect hanging, where "refuse" would end it at
    // once.
    testsupport::TcpFake hung({.args = {"--full-backlog"}});
    ASSERT_TRUE(hung.ok()) << hung.error();
    auto gal = galtest::client(*heard, hung.port());
    // By the third attempt two have run into the deadline, yet the fault is said once.
    ASSERT_TRUE(heard->waitFor("state: connecting", 3));
    EXPECT_EQ(heard->count("fault: galaxy 'Gal': not answering at 127.0.0.1"), 1);
    const auto t = heard->times("state: connecting");
    // The deadline is 0.2 s and the first retry wait only 0.06 s, so an attempt that failed at
    // once would be followed too soon to pass.
    EXPECT_GE(t[1] - t[0], galtest::quick().connectDeadline);
}

TEST_F(GalaxyFaults, AProcessorThatNeverSpeaksOrStopsAnsweringIsDroppedForSilence) {
    for (const char* mode : {"mute", "stall"}) {
        // Without this the second round's waits would be met by lines left from the first.
        heard->clear();
        // A mute processor is silent from the start, while the one that stalls must serve until
        // the connection is up.
        ASSERT_TRUE(fake.command(std::string(mode) == "mute" ? "mute" : "serve"));
        auto gal = galtest::client(*heard, fake.port());
        ASSERT_TRUE(heard->waitFor(connected()));  // connected at TCP ready
        if (std::string(mode) == "stall") ASSERT_TRUE(fake.command("stall"));
        ASSERT_TRUE(heard->waitFor("fault: galaxy 'Gal' silent for 0.6 s — reconnecting")) << mode;
        ASSERT_TRUE(heard->waitFor("state: failed"));
        // Ended before the fake serves again, so that this client does not go on reconnecting into
        // the next round.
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
    // 0a is the line feed: the 3000 bytes are shown only once their line ends.
    ASSERT_TRUE(fake.command("send 0a"));
    ASSERT_TRUE(heard->waitForPrefix("gal: 'Gal' → "));
    // 262144 is 256 × 1024, exactly the most an unfinished line may hold. The line feed after it
    // empties the buffer, so the later flood of 262145 is over the limit by its own one byte.
    ASSERT_TRUE(fake.command("flood 262144", 20s));
    ASSERT_TRUE(fake.command("send 0a"));
    // Shown cut to a readable length.
    ASSERT_TRUE(heard->waitFor("gal: 'Gal' → " + std::string(DeviceText::maxChars, 'A') + "…"));
    ASSERT_TRUE(fake.sync());
    EXPECT_EQ(gal->state(), GalState::connected);
    EXPECT_EQ(fake.closed(), 0);

    ASSERT_TRUE(fake.command("flood 262145", 20s));
    ASSERT_TRUE(heard->waitFor("fault: galaxy 'Gal' buffer overflow — reconnecting"));
    ASSERT_TRUE(heard->waitFor(connected(), 2));
}

TEST_F(GalaxyFaults, ACommandCaughtByADropIsReportedUnconfirmed) {
    auto gal = galtest::client(*heard, fake.port());
    ASSERT_TRUE(heard->waitFor(connected()));
    ASSERT_TRUE(fake.command("refuse"));
    // No value means the command was accepted, not that it was confirmed. The close has to come
    // before the query, due 0.1 s later, or an answer could still confirm the set.
    EXPECT_EQ(gal->setControl("/test/mute", "true"), std::nullopt);
    ASSERT_TRUE(fake.command("close"));
    ASSERT_TRUE(heard->waitFor("fault: galaxy 'Gal' /test/mute=true: no confirmation from the device"));
    EXPECT_TRUE(heard->has("fault: galaxy 'Gal' dropped"));
    EXPECT_EQ(heard->countPrefix("gal: 'Gal' /test/mute=true confirmed"), 0);
}

TEST_F(GalaxyFaults, ASecondSetOfOneControlIsJudgedOnItsOwnTime) {
    // A slow processor answers the second set of a control after the first
    // set's time is up but within the second's: the first set's expiry must
    // not take the second set's check with it.
    auto timing = galtest::quick();
    // With the first set at 0 s, its query goes out at 0.5 and its time ends at 1.5. The second
    // set follows that query, so it is asked back at about 1.0 and ends at about 2.0. The answer
    // has to arrive between 1.5 and 2.0.
    timing.queryAfter = 0.5;
    timing.confirmWithin = 1.5;
    auto gal = galtest::client(*heard, fake.port(), timing);
    ASSERT_TRUE(heard->waitFor(connected()));
    ASSERT_TRUE(fake.command("deaf on"));
    EXPECT_EQ(gal->setControl("/test/mute", "true"), std::nullopt);
    // Set at the same moment, so its expiry comes right after the first set's.
    EXPECT_EQ(gal->setControl("/other", "1"), std::nullopt);
    // The line feed right after the path picks out the query, since the set itself reads
    // "/test/mute=true".
    ASSERT_TRUE(fake.waitFor([&] { return fake.received(1).find("/test/mute\n") != std::string::npos; }));
    EXPECT_EQ(gal->setControl("/test/mute", "true"), std::nullopt);
    // Looks for a second query past the first: the second set's check is then under way.
    ASSERT_TRUE(fake.waitFor([&] {
        const std::string r = fake.received(1);
        return r.find("/test/mute\n", r.find("/test/mute\n") + 1) != std::string::npos;
    }));
    // The other control's expiry marks that the first set's time is up as well.
    ASSERT_TRUE(heard->waitFor("fault: galaxy 'Gal' /other=1: no confirmation from the device"));
    ASSERT_TRUE(fake.command("send " + devtest::hex("/test/mute=true\n")));
    ASSERT_TRUE(heard->waitFor("gal: 'Gal' /test/mute=true confirmed (/test/mute=true)"));
    EXPECT_EQ(heard->countPrefix("fault: galaxy 'Gal' /test/mute=true: no confirmation"), 0);
}

TEST_F(GalaxyFaults, AHostIsDialledWholeAndPortZeroIsNotDialledAtAll) {
    auto gal = galtest::client(*heard, 0);
    ASSERT_TRUE(heard->waitFor("fault: galaxy 'Gal': “127.0.0.1:0” is not a usable host:port — not connecting"));
    ASSERT_TRUE(heard->waitFor("state: failed"));
    EXPECT_EQ(gal->state(), GalState::failed);
    EXPECT_EQ(heard->count("state: connecting"), 1);
    // The client makes no further attempt of its own here, so supervision is asked again and again
    // until its grace of 0.6 s has passed and it speaks up.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            gal->supervise();
            return heard->countPrefix("fault: galaxy 'Gal' had not tried to connect in ") > 0;
        },
        5s));
}

TEST_F(GalaxyFaults, ADropAndTheRefusalsAfterItAreOneOutage) {
    auto gal = galtest::client(*heard, fake.port());
    ASSERT_TRUE(heard->waitFor(connected(), 1, 20s));
    ASSERT_TRUE(fake.command("refuse"));
    ASSERT_TRUE(fake.command("close"));
    ASSERT_TRUE(heard->waitFor("fault: galaxy 'Gal' dropped", 1, 20s));
    // The first of the five made the connection that dropped; the other four are retries, and at
    // least three of them have been refused.
    ASSERT_TRUE(heard->waitFor("state: connecting", 5, 20s));
    // The refusals belong to the outage the drop began: the log has them.
    EXPECT_EQ(heard->count("log: galaxy 'Gal' failed: Connection refused"), 1);
    EXPECT_EQ(heard->countPrefix("fault"), 1);

    ASSERT_TRUE(fake.command("back"));
    ASSERT_TRUE(heard->waitFor("system: resolved: galaxy 'Gal' is answering at 127.0.0.1", 1, 20s));
    EXPECT_EQ(heard->count("system: resolved: galaxy 'Gal' is answering at 127.0.0.1"), 1);
    EXPECT_EQ(heard->countPrefix("fault"), 1);
}

TEST_F(GalaxyFaults, SupervisionLeavesADroppedConnectionToItsRetry) {
    auto timing = galtest::quick();
    // The retry wait is made longer than the supervision grace of 0.6 s, so supervision has time
    // to step in wrongly.
    timing.retryBase = 1.5;
    auto gal = galtest::client(*heard, fake.port(), timing);
    ASSERT_TRUE(heard->waitFor(connected(), 1, 20s));
    const auto up = std::chrono::steady_clock::now();
    // Lets the connection grow older than 1.2 s, twice the grace, so the last connect attempt is
    // already long past when the drop comes.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return std::chrono::steady_clock::now() - up > 2 * std::chrono::duration<double>(timing.supervisionGrace);
        },
        20s));
    heard->clear();
    ASSERT_TRUE(fake.command("close"));
    ASSERT_TRUE(heard->waitFor("state: failed", 1, 20s));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            gal->supervise();
            return heard->has("state: connecting");
        },
        20s));
    EXPECT_EQ(heard->countPrefix("fault: galaxy 'Gal' had not tried to connect"), 0);
    // A gap shorter than 1.5 s would mean that supervision had hurried the retry.
    EXPECT_GE(heard->times("state: connecting").front() - heard->times("state: failed").front(),
              timing.retryBase - 0.001);
    ASSERT_TRUE(heard->waitFor(connected(), 1, 20s));
}

TEST_F(GalaxyFaults, AProcessorsControlBytesAreShownEscaped) {
    auto timing = galtest::quick();
    timing.pingEvery = 60;
    auto gal = galtest::client(*heard, fake.port(), timing);
    ASSERT_TRUE(heard->waitFor(connected(), 1, 20s));
    ASSERT_TRUE(fake.command("send " + devtest::hex("level\x07\x1b[2J=1\n")));
    // The doubled backslashes stand for the escapes as readable text, with hex digits in capitals;
    // the printable "[2J=1" passes unchanged.
    ASSERT_TRUE(heard->waitFor("gal: 'Gal' → level\\x07\\x1B[2J=1", 1, 20s));
}

TEST_F(GalaxyFaults, APeerThatClosesEveryConnectionAtOnceIsOneOutageBackingOff) {
    // TCP comes up every time, but the processor never speaks: the outage
    // is not over, and the retries keep backing off.
    ASSERT_TRUE(fake.command("slam on"));
    auto gal = galtest::client(*heard, fake.port());
    ASSERT_TRUE(heard->waitFor("state: connecting", 5, 20s));
    EXPECT_EQ(heard->count("fault: galaxy 'Gal' dropped"), 1);
    EXPECT_EQ(heard->countPrefix("fault"), 1);
    EXPECT_EQ(heard->countPrefix("system: resolved: "), 0);
    const auto t = heard->times("state: connecting");
    const double base = galtest::quick().retryBase;
    // Gaps one to three must reach 0.12, 0.24 and 0.48 s. If a bare TCP connect reset the backoff,
    // they could stay near 0.06.
    for (std::size_t i = 1; i + 1 < t.size() && i < 4; ++i) EXPECT_GE(t[i + 1] - t[i], base * (1 << i) - 0.001) << i;

    ASSERT_TRUE(fake.command("slam off"));
    // Only an answer from the processor ends the outage, so this line cannot come while
    // connections are still being slammed.
    ASSERT_TRUE(heard->waitFor("system: resolved: galaxy 'Gal' is answering at 127.0.0.1", 1, 20s));
    EXPECT_EQ(heard->countPrefix("fault"), 1);
    EXPECT_EQ(gal->state(), GalState::connected);
}
