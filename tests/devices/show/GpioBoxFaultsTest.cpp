// The GPIO box client against a fake Modbus TCP box (tests/peers/
// modbus_fake.py) that makes the faults a real server does not make on
// demand: wrong transactions and units, silence, bad headers, drops in the
// middle of a pulse or of a write.
#include "devices/show/GpioRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

using namespace std::chrono_literals;
using testsupport::TcpFake;
using testsupport::waitUntil;

namespace {

TcpFake::Options modbusFake(std::vector<std::string> args = {}) {
    return {.script = "modbus_fake.py", .args = std::move(args)};
}

std::string hostOf(const TcpFake& fake) { return "127.0.0.1:" + std::to_string(fake.port()); }

// The relays as the fake holds them, relay 1 first.
std::string relaysOf(TcpFake& fake) {
    if (!fake.command("relays")) return "?";
    const auto lines = fake.lines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->starts_with("relays ")) return it->substr(7);
    return "?";
}

class GpioBoxFaults : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fake.ok()) << fake.error(); }
    TcpFake fake{modbusFake()};
};

TEST_F(GpioBoxFaults, AReplyWithAnotherTransactionOrUnitIsIgnoredUntilTheReplyTimeout) {
    for (const std::string mode : {"wrong-tx", "wrong-unit"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(fake.command("answer ok"));
        GpioRig box("Pit", hostOf(fake));
        ASSERT_TRUE(waitUntil([&] { return box.connected(); }, testsupport::patience)) << box.log.dump();
        ASSERT_TRUE(fake.command("answer " + mode));
        const auto from = platform::monoNow();
        const std::string stopped = "GPIO box 'Pit' stopped answering at " + hostOf(fake);
        ASSERT_TRUE(waitUntil([&] { return box.log.count("fault", stopped) == 1; }, testsupport::patience)) << box.log.dump();
        EXPECT_GE(platform::seconds(platform::monoNow() - from), 0.3);
        // Told before the state is published: the drop follows the line.
        EXPECT_TRUE(waitUntil([&] { return !box.connected(); }, testsupport::patience));
        EXPECT_FALSE(box.client->snapshot().inputs);
    }
}

TEST_F(GpioBoxFaults, ABoxThatNeverAnswersIsToldToCheckItsModeOnceWhileItRepeats) {
    ASSERT_TRUE(fake.command("mute"));
    GpioRig box("Pit", hostOf(fake));
    const std::string text = "GPIO box 'Pit': " + hostOf(fake) +
                             " accepted a connection but did not answer as a Modbus TCP box \u2014 check it is set "
                             "to Modbus TCP, not RTU over TCP";
    ASSERT_TRUE(waitUntil([&] { return fake.accepted() >= 3; }, testsupport::patience)) << box.log.dump();
    EXPECT_EQ(box.log.count("fault-timing", text), 1) << box.log.dump();
    EXPECT_NE(box.state(), ModbusClient::State::connected);

    ASSERT_TRUE(fake.command("serve"));
    EXPECT_TRUE(waitUntil(
        [&] { return box.log.count("system", "resolved: GPIO box 'Pit' is answering at " + hostOf(fake)) == 1; }, 5s))
        << box.log.dump();
    EXPECT_TRUE(box.connected());
}

TEST_F(GpioBoxFaults, ABadHeaderIsNotModbusTCPAndEndsTheConnection) {
    GpioRig box("Pit", hostOf(fake));
    ASSERT_TRUE(waitUntil([&] { return box.connected(); }, testsupport::patience)) << box.log.dump();
    ASSERT_TRUE(fake.sync());
    const int accepted = fake.accepted();
    ASSERT_TRUE(fake.command("answer bad-mbap"));
    const std::string text = "GPIO box 'Pit': " + hostOf(fake) +
                             " is not speaking Modbus TCP \u2014 check the box is set to Modbus TCP, not RTU over TCP";
    ASSERT_TRUE(waitUntil([&] { return box.log.count("fault", text) == 1; }, testsupport::patience)) << box.log.dump();
    EXPECT_TRUE(waitUntil([&] { return fake.accepted() > accepted; }, testsupport::patience));
}

TEST_F(GpioBoxFaults, APulseCutByADropIsOwedAndItsOffIsTheFirstWriteOnReturn) {
    GpioRig box("Pit", hostOf(fake));
    ASSERT_TRUE(waitUntil([&] { return box.connected(); }, testsupport::patience)) << box.log.dump();
    ASSERT_TRUE(box.client->pulseRelay(3, 300).isSent());
    ASSERT_TRUE(waitUntil([&] { return relaysOf(fake) == "00100000"; }, testsupport::patience));

    ASSERT_TRUE(fake.command("refuse"));
    ASSERT_TRUE(fake.command("close"));
    const std::string leftOn =
        "GPIO box 'Pit': relay 3 was left ON \u2014 the box dropped off the network before its 300 ms "
        "pulse ended; it will be switched off when the box answers again";
    ASSERT_TRUE(waitUntil([&] { return box.log.count("fault", leftOn) == 1; }, testsupport::patience)) << box.log.dump();
    EXPECT_EQ(relaysOf(fake), "00100000");

    const std::size_t before = requestsOf(fake).size();
    ASSERT_TRUE(fake.command("back"));
    ASSERT_TRUE(waitUntil([&] { return relaysOf(fake) == "00000000"; }, testsupport::patience)) << box.log.dump();
    // On the new connection: the input read that makes the box connected,
    // then the owed off ahead of any relay read.
    const auto sent = requestsOf(fake);
    std::vector<std::string> after(sent.begin() + static_cast<long>(before), sent.end());
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[0], "0200000008");
    EXPECT_EQ(after[1], "0500020000");
    EXPECT_EQ(box.log.containing("NOT done"), 0) << box.log.dump();
    EXPECT_TRUE(waitUntil([&] {
        return box.log.count("system", "resolved: GPIO box 'Pit' relay 3 is off \u2014 switched off when the box "
                                       "answered again") == 1;
    }))
        << box.log.dump();
}

// A pulse whose time is up while the box holds its requests unanswered:
// its off waits behind them, or goes unanswered, when the client ends. The
// relay may be on as much as in a pulse still running, and is said so.
TEST_F(GpioBoxFaults, APulseWhoseOffIsUnconfirmedWhenItsClientEndsIsSaidAsMaybeLeftOn) {
    auto options = GpioRig::quick();
    options.pollMs = 60000;             // no read ahead of the pulse's on
    options.timing.replyTimeout = 600;  // the end, not a drop, meets the unanswered requests
    GpioRig box("Pit", hostOf(fake), options);
    ASSERT_TRUE(waitUntil([&] { return box.connected(); }, testsupport::patience)) << box.log.dump();
    ASSERT_TRUE(fake.command("answer none"));
    const std::size_t before = requestsOf(fake).size();
    // A pulse of a millisecond: over long before the box has read its on.
    ASSERT_TRUE(box.client->pulseRelay(3, 1).isSent());
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto sent = requestsOf(fake);
            return std::find(sent.begin() + static_cast<long>(before), sent.end(), "050002ff00") != sent.end();
        },
        testsupport::patience))
        << box.log.dump();

    box.client->shutdown();
    const std::string leftOn =
        "GPIO box 'Pit' relay 3 may be left ON \u2014 Parlane could not switch it off before it was removed";
    EXPECT_TRUE(waitUntil([&] { return box.log.count("fault", leftOn) == 1; }, testsupport::patience))
        << box.log.dump();
}

TEST_F(GpioBoxFaults, EveryWriteLostAtADropIsReported) {
    GpioRig box("Pit", hostOf(fake));
    ASSERT_TRUE(waitUntil([&] { return box.connected(); }, testsupport::patience)) << box.log.dump();
    ASSERT_TRUE(fake.command("answer none"));
    ASSERT_TRUE(box.client->setRelay(1, true).isSent());
    ASSERT_TRUE(box.client->setRelay(2, true).isSent());
    const std::string dropped = " \u2014 the box dropped off the network before it answered";
    ASSERT_TRUE(waitUntil([&] { return box.log.containing(dropped) == 2; }, testsupport::patience)) << box.log.dump();
    // The one sent may have been done; the one behind it was not.
    EXPECT_EQ(box.log.count("fault", "GPIO box 'Pit': relay 1 on was not confirmed" + dropped +
                                         ", so it may or may not have been done"),
              1)
        << box.log.dump();
    EXPECT_EQ(box.log.count("fault", "GPIO box 'Pit': relay 2 on was NOT done" + dropped), 1) << box.log.dump();
}

TEST_F(GpioBoxFaults, AnOffTheBoxNeverAnsweredIsSentAgainAsSoonAsItAnswers) {
    GpioRig box("Pit", hostOf(fake));
    ASSERT_TRUE(waitUntil([&] { return box.connected(); }, testsupport::patience)) << box.log.dump();
    ASSERT_TRUE(box.client->setRelay(2, true).isSent());
    ASSERT_TRUE(waitUntil([&] { return relaysOf(fake) == "01000000"; }, testsupport::patience));

    // The off goes out and its answer never comes (this fake does not take
    // it either): the relay is still on when the connection is given up.
    ASSERT_TRUE(fake.command("answer none"));
    ASSERT_TRUE(box.client->setRelay(2, false).isSent());
    const std::string owed = "GPIO box 'Pit': relay 2 off was not confirmed \u2014 the box dropped off the network "
                             "before it answered; relay 2 may be left ON \u2014 it will be switched off when the box "
                             "answers again";
    ASSERT_TRUE(waitUntil([&] { return box.log.count("fault", owed) == 1; }, testsupport::patience)) << box.log.dump();
    EXPECT_EQ(relaysOf(fake), "01000000");

    ASSERT_TRUE(fake.command("answer ok"));
    const std::string off = "resolved: GPIO box 'Pit' relay 2 is off \u2014 switched off when the box answered again";
    ASSERT_TRUE(waitUntil([&] { return box.log.count("system", off) == 1; }, testsupport::patience)) << box.log.dump();
    EXPECT_EQ(relaysOf(fake), "00000000");
}

TEST_F(GpioBoxFaults, AReadTheBoxRefusesIsSaidOnceAndItsEndOnceWhileTheOtherReadGoesWell) {
    ASSERT_TRUE(fake.command("refuse-coils on"));
    GpioRig box("Pit", hostOf(fake));
    const std::string relays = "0100000008";
    const auto relayReads = [&] {
        const auto sent = requestsOf(fake);
        return std::count(sent.begin(), sent.end(), relays);
    };
    // Relays are read every tenth poll, inputs between: each good input
    // read must not be taken for the end of the relays' refusal.
    ASSERT_TRUE(waitUntil([&] { return relayReads() >= 4; }, testsupport::patience)) << box.log.dump();
    EXPECT_EQ(box.log.count("fault", "GPIO box 'Pit': reading relays \u2014 the box has no such relay or input "
                                     "(exception 02)"),
              1)
        << box.log.dump();
    EXPECT_EQ(box.log.containing("resolved:"), 0) << box.log.dump();

    ASSERT_TRUE(fake.command("refuse-coils off"));
    const std::string resolved = "resolved: GPIO box 'Pit' relays are being read";
    ASSERT_TRUE(waitUntil([&] { return box.log.count("system", resolved) == 1; }, testsupport::patience)) << box.log.dump();
    const auto reads = relayReads();
    ASSERT_TRUE(waitUntil([&] { return relayReads() >= reads + 2; }, testsupport::patience));
    EXPECT_EQ(box.log.containing("resolved:"), 1) << box.log.dump();
}

TEST_F(GpioBoxFaults, SupervisionLeavesAClientWaitingOutItsRetryAlone) {
    auto options = GpioRig::quick();
    options.timing.retryBase = 1;
    options.timing.retryCap = 1;
    options.timing.supervisionGrace = 0;
    GpioRig box("Pit", hostOf(fake), options);
    ASSERT_TRUE(waitUntil([&] { return box.connected(); }, testsupport::patience)) << box.log.dump();
    ASSERT_TRUE(fake.command("relays"));  // its answer follows every line it printed before
    const int accepted = fake.accepted();

    ASSERT_TRUE(fake.command("close"));
    ASSERT_TRUE(waitUntil([&] { return box.log.containing("closed the connection") == 1 && !box.connected(); }, testsupport::patience))
        << box.log.dump();
    // Its retry is a second away: the tick finds it waiting, not idle.
    for (int tick = 0; tick < 3; ++tick) box.client->supervise();
    ASSERT_TRUE(waitUntil([&] { return box.connected(); }, testsupport::patience)) << box.log.dump();
    EXPECT_EQ(box.log.containing("had not tried to connect"), 0) << box.log.dump();
    ASSERT_TRUE(fake.command("relays"));
    EXPECT_EQ(fake.accepted(), accepted + 1);
}

TEST_F(GpioBoxFaults, AWriteQueuedWhileAwayIsSentFirstOnReturn) {
    // Asked in the moment the box is lost: the close is being said, the
    // snapshot still says connected, and the write reaches the client's
    // queue after the connection is gone. What the hook reads is made
    // before the rig, so it outlives the client's thread that calls it.
    const std::string closed = "GPIO box 'Pit' closed the connection at " + hostOf(fake);
    std::atomic<bool> asked{false};
    GpioRig box("Pit", hostOf(fake));
    ASSERT_TRUE(waitUntil([&] { return box.connected(); }, testsupport::patience)) << box.log.dump();
    box.hookEvents([&](const std::string& text) {
        if (text == closed && !asked.exchange(true)) box.client->setRelay(4, true);
    });
    const std::size_t before = requestsOf(fake).size();
    ASSERT_TRUE(fake.command("close"));
    ASSERT_TRUE(waitUntil([&] { return asked.load() && box.connected() && relaysOf(fake) == "00010000"; }, testsupport::patience))
        << box.log.dump();
    const auto sent = requestsOf(fake);
    const auto first = std::find_if(sent.begin() + static_cast<long>(before), sent.end(),
                                    [](const std::string& pdu) { return pdu.starts_with("05"); });
    ASSERT_NE(first, sent.end());
    EXPECT_EQ(*first, "050003ff00");
    EXPECT_EQ(box.log.containing("NOT done"), 0) << box.log.dump();
    EXPECT_EQ(box.log.containing("did not answer"), 0) << box.log.dump();
}

TEST_F(GpioBoxFaults, AStandardToggleWaitsForTheFirstRelayRead) {
    ASSERT_TRUE(fake.command("refuse-coils on"));
    auto options = GpioRig::quick();
    options.profile = ModbusClient::Profile::standard;
    GpioRig box("Pit", hostOf(fake), options);
    ASSERT_TRUE(waitUntil([&] { return box.client->snapshot().lastRefusal.has_value(); }, testsupport::patience)) << box.log.dump();
    EXPECT_EQ(box.client->toggleRelay(3),
              SendOutcome::refused("relay 3 has not been read back from 'Pit' yet, and a toggle needs it \u2014 "
                                   "nothing sent"));

    ASSERT_TRUE(fake.command("refuse-coils off"));
    ASSERT_TRUE(waitUntil([&] { return box.client->snapshot().relays.has_value(); }, testsupport::patience));
    EXPECT_EQ(box.client->toggleRelay(3), SendOutcome::sent("now on"));
    EXPECT_TRUE(waitUntil([&] { return relaysOf(fake) == "00100000"; }, testsupport::patience));
}

TEST_F(GpioBoxFaults, AnInputReadRefusedFirstConnectsAndTheFirstGoodReadIsTheBaseline) {
    ASSERT_TRUE(fake.command("inputs 01000000"));
    ASSERT_TRUE(fake.command("refuse-reads 1"));
    GpioRig box("Pit", hostOf(fake));
    ASSERT_TRUE(waitUntil([&] { return !box.baselinesSeen().empty(); }, testsupport::patience)) << box.log.dump();
    EXPECT_EQ(box.log.count("fault",
                            "GPIO box 'Pit': reading inputs \u2014 the box has no such relay or input "
                            "(exception 02)"),
              1);
    EXPECT_EQ(box.log.count("system", "resolved: GPIO box 'Pit' inputs are being read"), 1);
    EXPECT_EQ(box.baselinesSeen().front(), (std::vector<bool>{0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(box.inputsSeen().empty());
}

TEST_F(GpioBoxFaults, AOnePollGlitchIsNeverReported) {
    auto options = GpioRig::quick();
    options.debounceMs = {400};
    GpioRig box("Pit", hostOf(fake), options);
    ASSERT_TRUE(waitUntil([&] { return !box.baselinesSeen().empty(); }, testsupport::patience)) << box.log.dump();
    // Closed long enough for polls to see it, open again before its hold.
    ASSERT_TRUE(fake.command("inputs 10000000"));
    std::size_t seen = requestsOf(fake).size();
    ASSERT_TRUE(waitUntil([&] { return requestsOf(fake).size() >= seen + 2; }, testsupport::patience));
    ASSERT_TRUE(fake.command("inputs 00000000"));
    // Then closed for good: that is the one change reported.
    seen = requestsOf(fake).size();
    ASSERT_TRUE(waitUntil([&] { return requestsOf(fake).size() >= seen + 2; }, testsupport::patience));
    ASSERT_TRUE(fake.command("inputs 10000000"));
    ASSERT_TRUE(waitUntil([&] { return !box.inputsSeen().empty(); }, testsupport::patience));
    const auto changes = box.inputsSeen();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].closed);
}

TEST(GpioBoxHost, AHostWithoutAnAddressIsSaidOnceAndNeverRestarted) {
    // The rig checks its host is local, so the client is made here.
    ClientLog log;
    ModbusClient::Callbacks cb;
    cb.onEvent = [&](const std::string& k, const std::string& t) { log.add(k, t); };
    auto options = GpioRig::quick();
    options.timing.supervisionGrace = 0;
    auto client = ModbusClient::start("Pit", ":1502", options, cb);
    const std::string line = "GPIO box 'Pit': \u201C:1502\u201D is not a usable host:port \u2014 not connecting";
    ASSERT_TRUE(waitUntil([&] { return log.count("fault", line) == 1; }, testsupport::patience)) << log.dump();
    // The host is the client's for good: supervision has nothing to retry.
    for (int tick = 0; tick < 3; ++tick) client->supervise();
    stopAndWait(client);  // after everything queued before it
    EXPECT_EQ(log.events().size(), 1u) << log.dump();
}

TEST_F(GpioBoxFaults, RelayNumbersOutsideTheBoxAndABoxNotConnectedAreRefused) {
    ASSERT_TRUE(fake.command("mute"));
    GpioRig box("Pit", hostOf(fake));
    EXPECT_EQ(box.client->setRelay(1, true), SendOutcome::refused("GPIO box 'Pit' not connected \u2014 nothing sent"));
    for (std::int64_t relay : {0LL, 9LL, -1LL})
        EXPECT_EQ(box.client->pulseRelay(relay, 500),
                  SendOutcome::refused("relay " + std::to_string(relay) +
                                       " is outside 1\u20138, which is all 'Pit' has \u2014 nothing sent"));
}

}  // namespace

namespace {

TEST_F(GpioBoxFaults, RelaysAreReadOnEveryTenthPollAfterConnectingAndAfterAConfirmedWrite) {
    GpioRig box("Pit", hostOf(fake));
    ASSERT_TRUE(waitUntil([&] { return requestsOf(fake).size() >= 21; }, testsupport::patience)) << box.log.dump();
    const std::string inputs = "0200000008", relays = "0100000008";
    const auto sent = requestsOf(fake);
    // Poll 1 is the read that connects; 2 follows the connection; then the
    // tenth polls of the client's life.
    for (std::size_t poll = 1; poll <= 21; ++poll) {
        SCOPED_TRACE(poll);
        EXPECT_EQ(sent[poll - 1], poll == 2 || poll % 10 == 0 ? relays : inputs);
    }

    ASSERT_TRUE(box.client->setRelay(5, true).isSent());
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto now = requestsOf(fake);
            const auto write = std::find(now.begin(), now.end(), "050004ff00");
            return write != now.end() && write + 1 != now.end();
        },
        5s));
    const auto now = requestsOf(fake);
    EXPECT_EQ(*(std::find(now.begin(), now.end(), "050004ff00") + 1), relays);
    EXPECT_TRUE(waitUntil([&] { return box.client->snapshot().relays == std::vector<bool>{0, 0, 0, 0, 1, 0, 0, 0}; }));
}

TEST_F(GpioBoxFaults, APulseTimeIsHeldToADay) {
    GpioRig box("Pit", hostOf(fake));
    ASSERT_TRUE(waitUntil([&] { return box.connected(); }, testsupport::patience)) << box.log.dump();
    // A time whose off would overflow the clock: held to 24 h, so relay 3
    // stays on past relay 4's short pulse, whose off is due later than an
    // overflowed one could be.
    ASSERT_TRUE(box.client->pulseRelay(3, std::numeric_limits<std::int64_t>::max()).isSent());
    ASSERT_TRUE(box.client->pulseRelay(4, 200).isSent());
    ASSERT_TRUE(waitUntil([&] { return relaysOf(fake) == "00110000"; }, testsupport::patience));
    ASSERT_TRUE(waitUntil([&] { return relaysOf(fake) == "00100000"; }, testsupport::patience));
    // Too short a time is raised to 1 ms: on, then off.
    ASSERT_TRUE(box.client->pulseRelay(6, -5).isSent());
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto sent = requestsOf(fake);
            return std::count(sent.begin(), sent.end(), "0500050000") == 1 && relaysOf(fake) == "00100000";
        },
        3s));
    EXPECT_EQ(ModbusClient::maxPulseMs, 86'400'000);
}

}  // namespace

namespace {

TEST_F(GpioBoxFaults, InputsChangedWhileTheBoxWasAwayMakeANewBaselineNotAnEvent) {
    GpioRig box("Pit", hostOf(fake));
    ASSERT_TRUE(waitUntil([&] { return box.baselinesSeen().size() == 1; }, testsupport::patience)) << box.log.dump();
    ASSERT_TRUE(fake.command("refuse"));
    ASSERT_TRUE(fake.command("close"));
    ASSERT_TRUE(waitUntil([&] { return !box.connected(); }, testsupport::patience));
    EXPECT_FALSE(box.client->snapshot().inputs);  // a drop forgets the inputs
    ASSERT_TRUE(fake.command("inputs 00000011"));
    ASSERT_TRUE(fake.command("back"));
    ASSERT_TRUE(waitUntil([&] { return box.baselinesSeen().size() == 2; }, testsupport::patience)) << box.log.dump();
    EXPECT_EQ(box.baselinesSeen()[1], (std::vector<bool>{0, 0, 0, 0, 0, 0, 1, 1}));
    EXPECT_TRUE(box.inputsSeen().empty());
}

}  // namespace
