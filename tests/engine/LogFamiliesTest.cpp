// One family's rows never silence another's: under a stream of OSC
// addresses that fire nothing, the DMX receiver's notes of sACN sources, a
// status query and a packet's left-out messages are said with their own
// words, and every row that counts names what it counts. Through the
// handlers, on the program's own throttle.
#include "engine/EngineApp.h"
#include "engine/FoldedRows.h"
#include "support/TestSupport.h"

#include "OSCBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using oscbytes::Bytes;

namespace {

// The receiver's notes as it words and folds them, on interface "lo".
std::string sourceNote(int universe, const std::string& name, int priority) {
    return "sACN universe " + std::to_string(universe) + ": source \u201C" + name + "\u201D prio " +
           std::to_string(priority);
}
std::string activeNote(int universe, const std::string& cid) {
    return "sACN universe " + std::to_string(universe) + " on lo: active source now " + cid + "\u2026";
}
std::string sourceFold(int universe) { return "sacn/source/lo/" + std::to_string(universe); }
std::string activeFold(int universe) { return std::string(DMXReceiver::stateFold) + "lo/" + std::to_string(universe); }

const std::string more = "\u2026 and ";

class LogFamilies : public ::testing::Test {
protected:
    void SetUp() override { app.router.debounceDefaultMs = 0; }

    // Desk feedback that fires nothing: `count` addresses from one desk.
    void feedback(const std::string& tag, int count) {
        for (int i = 0; i < count; ++i)
            app.handleOSCPacket(oscbytes::message("/desk/" + tag + "/" + std::to_string(i)), "127.0.0.9", 9000, 0, "lo");
    }
    // Until a window has passed since `since`: the next row of a key is
    // then judged again rather than folded.
    static void windowAfter(platform::MonoTime since) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return LogThrottle::passed(since, platform::monoNow(), LogThrottle::window); }));
    }
    // The rows of one message, counted with their fold notes.
    long long said(const std::string& message) const {
        long long n = 0;
        for (const auto& r : app.rows)
            if (r.message == message || r.message.starts_with(message + "  (\u00D7")) n += foldedrows::standsFor(r.message);
        return n;
    }
    // The display tick, until `done` holds.
    bool flushedUntil(const std::function<bool()>& done) {
        return testsupport::waitUntil([&] {
            app.flushFoldedRows();
            return done();
        });
    }

    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    EngineApp app{defaults};
};

}  // namespace

// A backup desk takes universes 1–4 over and gives them back while the
// main desk's feedback keeps the OSC rows busy: each takeover and each
// return is said with its own words, not counted under OSC.
TEST_F(LogFamilies, TheBackupDesksReturnIsSaidEveryTimeUnderOSCFeedback) {
    constexpr int universes = 4;
    constexpr int takeovers = 2;
    const std::string mainDesk = "aaaaaaaa";
    const std::string backup = "bbbbbbbb";
    for (int u = 1; u <= universes; ++u) {
        app.handleDMXReceiverEvent("dmx", sourceNote(u, "Main", 100), sourceFold(u));
        app.handleDMXReceiverEvent("dmx", activeNote(u, mainDesk), activeFold(u));
    }
    // 200 addresses, each again a window later: far more rows than a
    // family's pace shows.
    auto last = platform::monoNow();
    feedback("a", 200);
    for (int round = 0; round < takeovers; ++round) {
        windowAfter(last);
        if (HasFatalFailure()) return;
        feedback("a", 200);
        for (int u = 1; u <= universes; ++u) {
            app.handleDMXReceiverEvent("dmx", sourceNote(u, "Backup", 120), sourceFold(u));
            app.handleDMXReceiverEvent("dmx", activeNote(u, backup), activeFold(u));
        }
        last = platform::monoNow();
        windowAfter(last);
        if (HasFatalFailure()) return;
        feedback("a", 200);
        for (int u = 1; u <= universes; ++u) app.handleDMXReceiverEvent("dmx", activeNote(u, mainDesk), activeFold(u));
        last = platform::monoNow();
    }
    ASSERT_TRUE(flushedUntil([&] {
        for (int u = 1; u <= universes; ++u)
            if (said(activeNote(u, mainDesk)) < 1 + takeovers || said(activeNote(u, backup)) < takeovers) return false;
        return true;
    })) << "the last rows: " << app.rows.back().message;
    for (int u = 1; u <= universes; ++u) {
        EXPECT_EQ(said(activeNote(u, mainDesk)), 1 + takeovers) << u;
        EXPECT_EQ(said(activeNote(u, backup)), takeovers) << u;
        EXPECT_EQ(said(sourceNote(u, "Backup", 120)), takeovers) << u;
    }
    // What OSC's pace held back is OSC's alone.
    for (const auto& r : app.rows)
        if (r.message.starts_with(more)) EXPECT_EQ(r.source, "osc-in") << r.message;
}

// Past the keys taken freely and the burst of new ones, OSC addresses go on
// arriving new: a status query from a new host and a packet that leaves
// messages out are each said with their own words, every time.
TEST_F(LogFamilies, AStatusQueryAndALeftOutRowAreSaidWhileNewAddressesArrive) {
    std::vector<Bytes> crowded;
    for (int i = 0; i < 100; ++i) crowded.push_back(oscbytes::message("/bundle/" + std::to_string(i)));
    const Bytes packet = oscbytes::bundleOf(crowded);
    const std::string leftOut = "a packet from 127.0.0.8 on lo held more than 64 messages \u2014 36 more left out";
    constexpr int rounds = 3;
    auto last = platform::monoNow();
    for (int round = 0; round < rounds; ++round) {
        if (round > 0) windowAfter(last);
        if (HasFatalFailure()) return;
        feedback("new" + std::to_string(round), 400);
        app.handleOSCPacket(oscbytes::message("/parlane/status"), "127.0.0." + std::to_string(20 + round), 9000, 0, "lo");
        app.handleOSCPacket(packet, "127.0.0.8", 9000, 0, "lo");
        last = platform::monoNow();
    }
    ASSERT_TRUE(flushedUntil([&] { return said(leftOut) == rounds; }));
    for (int round = 0; round < rounds; ++round) {
        const std::string host = "127.0.0." + std::to_string(20 + round);
        EXPECT_EQ(said("/parlane/status (status query from " + host + " over UDP)"), 1) << host;
    }
    // A flood is said of the addresses alone, and what it held back
    // counted as their messages.
    for (const auto& r : app.rows) {
        if (r.message.starts_with("a flood of new "))
            EXPECT_TRUE(r.message.starts_with("a flood of new addresses ")) << r.message;
        if (r.message.starts_with(more)) EXPECT_NE(r.message.find(" more message"), std::string::npos) << r.message;
    }
}

// A desk starting 512 universes at once: every universe's first source rows
// are said, or counted in rows that say they count sACN source rows; each
// universe's active source is said.
TEST_F(LogFamilies, FiveHundredTwelveUniversesStartingAreSaidOrCountedAsSourceRows) {
    constexpr int universes = 512;
    for (int u = 1; u <= universes; ++u) {
        app.handleDMXReceiverEvent("dmx", sourceNote(u, "Desk", 100), sourceFold(u));
        app.handleDMXReceiverEvent("dmx", activeNote(u, "cccccccc"), activeFold(u));
    }
    const auto counted = [&] {
        long long n = 0;
        for (const auto& r : app.rows)
            if (r.message.starts_with(more)) n += std::stoll(r.message.substr(more.size()));
        return n;
    };
    const auto sourceRows = [&] {
        long long n = 0;
        for (int u = 1; u <= universes; ++u) n += said(sourceNote(u, "Desk", 100));
        return n;
    };
    const auto activeRows = [&] {
        long long n = 0;
        for (int u = 1; u <= universes; ++u) n += said(activeNote(u, "cccccccc"));
        return n;
    };
    ASSERT_TRUE(flushedUntil([&] { return sourceRows() + activeRows() + counted() == 2 * universes; }))
        << sourceRows() << " source rows, " << activeRows() << " active rows, " << counted() << " counted";
    EXPECT_EQ(activeRows(), universes);
    for (const auto& r : app.rows) {
        EXPECT_EQ(r.message.find("address"), std::string::npos) << r.message;
        if (r.message.starts_with(more))
            EXPECT_TRUE(r.message.ends_with(" more sACN source rows") ||
                        r.message.find(" more sACN source rows not shown \u2014 ") != std::string::npos)
                << r.message;
    }
}
