// What the beacon sends when it is told something, heard by a listener on
// the loopback of a network namespace the test makes: which calls send at
// once and which only store, in what order a call's values are stored, the
// fault's status, the off beacon and the status replies. The timer is held
// back (its first pass an hour away) so every datagram here is one a call
// caused.
#include "beacon/BeaconWire.h"
#include "beacon/HealthBeacon.h"
#include "net/TxLedger.h"
#include "support/NetnsThread.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <mutex>

using namespace std::chrono_literals;
using beacontest::BeaconListener;
using beacontest::decodeHealth;
using beacontest::Health;

namespace {

std::int64_t ledgerCount(const std::string& iface) {
    const auto all = TxLedger::shared().snapshot();
    const auto i = all.find(iface);
    if (i == all.end()) return 0;
    const auto k = i->second.find(TxKind::beacon);
    return k == i->second.end() ? 0 : k->second;
}

std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct BeaconPasses : ::testing::Test {
    NetnsHere ns;  // first made, last gone: the beacon's and listener's threads live in it
    std::unique_ptr<BeaconListener> listener;
    std::unique_ptr<HealthBeacon> beacon;

    void SetUp() override {
        REQUIRE_NETNS(ns);
        listener = std::make_unique<BeaconListener>(HealthBeacon::defaultPort, std::vector<std::string>{"127.0.0.1"});
        ASSERT_TRUE(listener->ok()) << listener->error();
        beacon = std::make_unique<HealthBeacon>(HealthBeacon::Timing{.firstPass = 1h, .every = 1h},
                                                HealthBeacon::systemInterfaces);
        beacon->configure(true, HealthBeacon::defaultPort, std::nullopt, false);
    }
    void TearDown() override {
        beacon.reset();
        listener.reset();
    }

    // Waits until the beacon has done what it was handed, then says how many
    // datagrams it has sent on the loopback.
    std::int64_t sentSoFar() {
        (void)beacon->pokes();
        return ledgerCount("lo");
    }
    // The n-th datagram heard (from 1), decoded.
    Health heardNumber(std::size_t n) {
        EXPECT_TRUE(listener->waitForCount(n)) << "heard " << listener->count() << " of " << n;
        const auto all = listener->heard();
        if (all.size() < n) return {};
        auto h = decodeHealth(all[n - 1].bytes);
        EXPECT_TRUE(h) << "not a health message";
        return h.value_or(Health{});
    }
};

}  // namespace

TEST_F(BeaconPasses, ACallStoresInOrderAndOnlyAChangedDeckListOrPokeSendsAtOnce) {
    const auto start = sentSoFar();
    beacon->update(std::nullopt, "OSC /first");
    beacon->update(std::nullopt, std::nullopt, "sent /cue/1", "Gig.parlane", 12);
    EXPECT_EQ(sentSoFar(), start) << "storing sends nothing";

    // The deck list goes out before the same call's input line is stored.
    beacon->update(std::nullopt, "OSC /second", std::nullopt, std::nullopt, std::nullopt, "[{\"at\":1}]");
    EXPECT_EQ(sentSoFar(), start + 1);
    auto h = heardNumber(1);
    EXPECT_EQ(h.decks, "[{\"at\":1}]");
    EXPECT_EQ(h.lastIn, "OSC /first");
    EXPECT_EQ(h.lastOut, "sent /cue/1");
    EXPECT_EQ(h.doc, "Gig.parlane");
    EXPECT_EQ(h.count, 12);

    // The same list again sends nothing; nor does the document's name.
    beacon->update(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "[{\"at\":1}]");
    beacon->update(std::nullopt, std::nullopt, std::nullopt, "Other.parlane");
    EXPECT_EQ(sentSoFar(), start + 1);

    // The gate goes out at once when asked to.
    beacon->update(true, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
    EXPECT_EQ(sentSoFar(), start + 2);
    h = heardNumber(2);
    EXPECT_EQ(h.version, "0.3");
    EXPECT_EQ(h.on, 1);
    EXPECT_EQ(h.status, "ENABLED");
    EXPECT_EQ(h.lastIn, "OSC /second");
    EXPECT_EQ(h.doc, "Other.parlane");
    EXPECT_EQ(h.host, beacon->hostName());
    EXPECT_LE(std::abs(h.lastInAt - secondsNow()), 5);
    EXPECT_LE(std::abs(h.lastOutAt - secondsNow()), 5);
    EXPECT_EQ(beacon->pokes(), 2);
    EXPECT_EQ(listener->count(), 2u);
}

TEST_F(BeaconPasses, AFaultSendsOncePerChangeAndAHugeCountIsClamped) {
    const auto start = sentSoFar();
    beacon->update(false, std::nullopt, std::nullopt, std::nullopt, std::int64_t{3000000000});
    beacon->setFault("DMX input lost");
    beacon->setFault("DMX input lost");
    EXPECT_EQ(sentSoFar(), start + 1) << "the same fault twice is one pass";
    auto h = heardNumber(1);
    EXPECT_EQ(h.status, "FAULT: DMX input lost");
    EXPECT_EQ(h.on, 0);
    EXPECT_EQ(h.count, 2147483647);

    beacon->setFault("");
    EXPECT_EQ(heardNumber(2).status, "FAULT: ");
    beacon->setFault(std::nullopt);
    EXPECT_EQ(heardNumber(3).status, "DISABLED");
    beacon->update(true, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
    EXPECT_EQ(heardNumber(4).status, "ENABLED");
    beacon->setFault(std::nullopt);
    EXPECT_EQ(sentSoFar(), start + 4);

    // A fault longer than the bound is kept cut, so saying it again is no
    // change either.
    const std::string longFault = beacontest::repeated("x", 5000);
    beacon->setFault(longFault);
    beacon->setFault(longFault);
    EXPECT_EQ(sentSoFar(), start + 5);
    EXPECT_EQ(heardNumber(5).status, "FAULT: " + beacontest::repeated("x", 1024));
}

TEST_F(BeaconPasses, StatusRepliesComeFromTheBeaconsOwnSocketAndOnlyWhileItIsOn) {
    BeaconListener asker(0, {});
    ASSERT_TRUE(asker.ok()) << asker.error();
    beacon->update(true, "OSC /parlane/status", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
    ASSERT_TRUE(listener->waitForCount(1));
    const auto multicastFrom = listener->heard().at(0).fromPort;

    const auto repliesBefore = ledgerCount("");
    beacon->reply("127.0.0.1", asker.port());
    ASSERT_TRUE(asker.waitForCount(1));
    const auto answer = asker.heard().at(0);
    EXPECT_EQ(answer.fromPort, multicastFrom);
    const auto h = decodeHealth(answer.bytes);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->status, "ENABLED");
    EXPECT_EQ(h->lastIn, "OSC /parlane/status");
    // The beacon notes a send in the ledger after the datagram has left, so
    // the asker can hear it first: the note is in once the beacon's queue
    // has done the reply.
    (void)beacon->pokes();
    EXPECT_EQ(ledgerCount(""), repliesBefore + 1);

    // Switched off: no socket, so no multicast and no UDP answer; the bytes
    // for a TCP answer are still built.
    beacon->configure(false, HealthBeacon::defaultPort, std::nullopt, false);
    const auto sent = sentSoFar();
    beacon->update(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
    beacon->reply("127.0.0.1", asker.port());
    beacon->setFault("still here");
    EXPECT_EQ(sentSoFar(), sent);
    EXPECT_EQ(ledgerCount(""), repliesBefore + 1);
    EXPECT_EQ(asker.count(), 1u);
    std::optional<Health> overTCP;
    beacon->payloadBytes([&](std::vector<std::uint8_t> bytes) { overTCP = decodeHealth(bytes); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return overTCP.has_value(); }));
    EXPECT_EQ(overTCP->status, "FAULT: still here");
    EXPECT_EQ(overTCP->lastIn, "OSC /parlane/status");
    EXPECT_EQ(overTCP->on, 1);
}

TEST_F(BeaconPasses, StoredLinesReachTheNextAnswerWithoutAPassOfTheirOwn) {
    BeaconListener asker(0, {});
    ASSERT_TRUE(asker.ok()) << asker.error();
    const auto start = sentSoFar();
    // Stored by the caller's thread alone, as every message's lines are.
    beacon->update(true, "OSC /stored");
    beacon->update(std::nullopt, std::nullopt, "sent /later", std::nullopt, 7);
    beacon->reply("127.0.0.1", asker.port());
    ASSERT_TRUE(asker.waitForCount(1));
    const auto h = decodeHealth(asker.heard().at(0).bytes);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->status, "ENABLED");
    EXPECT_EQ(h->lastIn, "OSC /stored");
    EXPECT_EQ(h->lastOut, "sent /later");
    EXPECT_EQ(h->count, 7);
    EXPECT_LE(std::abs(h->lastInAt - secondsNow()), 5);
    EXPECT_EQ(sentSoFar(), start) << "storing sends no pass";

    // A later line replaces the stored one before the next answer.
    beacon->update(std::nullopt, "OSC /newer");
    std::optional<Health> overTCP;
    beacon->payloadBytes([&](std::vector<std::uint8_t> bytes) { overTCP = decodeHealth(bytes); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return overTCP.has_value(); }));
    EXPECT_EQ(overTCP->lastIn, "OSC /newer");
    EXPECT_EQ(overTCP->lastOut, "sent /later");
    EXPECT_EQ(beacon->fields().lastIn, "OSC /newer");
}

TEST_F(BeaconPasses, TheNewestCallsValueStandsWhicheverWayEachCame) {
    // The queue is held inside a pass (its interface reading waits), so a
    // queued gate change is still waiting when a later call stores its own
    // value: the later one must stand when the queue gets to both.
    std::mutex m;
    std::condition_variable cv;
    bool hold = false, held = false;
    HealthBeacon slow(HealthBeacon::Timing{.firstPass = 1h, .every = 1h}, [&] {
        std::unique_lock l(m);
        if (hold) {
            held = true;
            cv.notify_all();
            cv.wait(l, [&] { return !hold; });
        }
        return HealthBeacon::systemInterfaces();
    });
    slow.configure(true, HealthBeacon::defaultPort, std::nullopt, false);
    {
        std::lock_guard l(m);
        hold = true;
    }
    slow.update(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
    {
        std::unique_lock l(m);
        ASSERT_TRUE(cv.wait_for(l, 10s, [&] { return held; }));
    }
    slow.update(false, "OSC /queued", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);  // queued
    slow.update(true, "OSC /stored");                                                                 // stored, later
    {
        std::lock_guard l(m);
        hold = false;
    }
    cv.notify_all();
    const auto f = slow.fields();
    EXPECT_TRUE(f.enabled);
    EXPECT_EQ(f.lastIn, "OSC /stored");

    // And the other way round: a stored value, then a queued one, which stands.
    slow.update(false, "OSC /stored again");
    slow.update(true, "OSC /queued again", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
    const auto g = slow.fields();
    EXPECT_TRUE(g.enabled);
    EXPECT_EQ(g.lastIn, "OSC /queued again");
}

TEST_F(BeaconPasses, SwitchingOffEmptiesTheWiresAtTheNextPassSomethingElseCauses) {
    std::vector<std::set<std::string>> told;
    beacon->onWires = [&](const std::set<std::string>& wires) { told.push_back(wires); };
    beacon->update(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return told.size() == 1; }));
    EXPECT_EQ(told.back(), (std::set<std::string>{"lo"}));
    EXPECT_EQ(beacon->wires(), (std::set<std::string>{"lo"}));
    EXPECT_EQ(HealthBeacon::wireWords(true, beacon->wires()),
              "Watchkeep beacon: this computer only \u2014 no other machine can hear it");

    // The same set again tells nobody.
    beacon->update(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
    ASSERT_TRUE(listener->waitForCount(2));

    beacon->configure(false, HealthBeacon::defaultPort, std::nullopt, false);
    (void)beacon->pokes();
    EXPECT_EQ(beacon->wires(), (std::set<std::string>{"lo"}));
    beacon->setFault("gone");
    ASSERT_TRUE(testsupport::waitUntil([&] { return told.size() == 2; }));
    EXPECT_EQ(told.back(), std::set<std::string>{});
    EXPECT_TRUE(beacon->wires().empty());
    EXPECT_EQ(told.size(), 2u);
}
