// What a device says of its own state, and a hub's routes, on the Monitor
// whatever the device sends: a state's rows fold under what it is the
// state of, never under the device's own words, so a deck changing its
// error line at every line or a hub repeating its device block with a new
// model name costs a few rows a second, its latest said; and each output's
// latest route is said after a flood of routing blocks and after a salvo
// wider than the device's pace. Through the callbacks the reconcile gives,
// and through the live clients against peers speaking their protocols.
#include "OrchestrationApp.h"

#include "orchestration/DeviceFeed.h"
#include "orchestration/DeviceStateKey.h"
#include "support/FloodPeer.h"
#include "support/RouteRows.h"
#include "support/TcpFake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// A namespace of its own: this file compiles in a batch with its neighbours.
namespace device_state_rows_test {

using namespace orch;
using namespace std::chrono_literals;
using floodpeer::FloodPeer;

namespace {

// The display tick's collector, at most once a second as the program's
// own tick calls it, from a wait's predicate.
struct DisplayTick {
    OrchestrationApp& app;
    std::chrono::steady_clock::time_point last{};
    void operator()() {
        const auto now = std::chrono::steady_clock::now();
        if (now - last < 1s) return;
        last = now;
        app.flushFoldedRows();
    }
};

// The message without the count note a folded row ends with.
std::string withoutNote(const std::string& message) {
    const auto at = message.rfind("  (\u00D7");
    return at != std::string::npos && message.ends_with(")") ? message.substr(0, at) : message;
}

long rowsOf(const std::vector<Row>& rows, std::size_t from, const std::string& source) {
    return std::count_if(rows.begin() + static_cast<std::ptrdiff_t>(from), rows.end(),
                         [&](const Row& r) { return std::get<0>(r) == source; });
}

// A show of live clients: the rig's fake makers give way to the live ones.
Rig& liveRig(Rig& rig) {
    auto& app = *rig.app;
    const auto refusal = app.deviceFactories.virtualRefusal;
    app.deviceFactories = DeviceFactories::live();
    app.deviceFactories.virtualRefusal = refusal;
    app.launchedAt = platform::monoNow() - 31s;
    return rig;
}

}  // namespace

// Lines that differ only in the device's own words are one state; lines of
// the program's own words keep their text, so two of them never fold into
// one; and no key holds the device's words.
TEST(DeviceStateKey, ADevicesOwnWordsNeverMakeAKey) {
    struct Case {
        std::string label, kind, text, other;  // `other`: the same state in other words of the device
        std::string deviceWords;               // words of the device in `text`
    };
    const std::vector<Case> same = {
        {"deck's error reply", "fault", "hyperdeck 'Deck': 105 disk full", "hyperdeck 'Deck': 104 disk error 77",
         "disk full"},
        {"deck turned away", "fault", "hyperdeck 'Deck': 120 connection rejected", "hyperdeck 'Deck': 105 disk full",
         "rejected"},
        {"hub's device block", "system", "videohub: Smart Videohub 12G (40\u00D740)", "videohub: Other (16\u00D716)",
         "Smart"},
        {"hub's protocol", "fault",
         "videohub 'Hub' speaks protocol 3.0; this build implements 2.x \u2014 anything past the dump may not "
         "behave as expected",
         "videohub 'Hub' speaks protocol 9; this build implements 2.x \u2014 anything past the dump may not behave "
         "as expected",
         "3.0"},
        {"camera's identity", "system", "camera 'Cam' is URSA Broadcast G2 (firmware 8.6) at 127.0.0.2",
         "camera 'Cam' is Pocket 6K (firmware 9.1) at 127.0.0.2", "URSA"},
        {"camera's host not a camera", "fault",
         "camera 'Cam': 127.0.0.2 answers as Router X, which is not a camera (no /camera/id, HTTP 404) \u2014 "
         "nothing will be sent to it",
         "camera 'Cam': 127.0.0.2 answers as Thing, which is not a camera (no /camera/id) \u2014 nothing will be "
         "sent to it",
         "Router X"},
        {"GALAXY's read-back", "fault", "galaxy 'Gal' mute of /a/b: device reports /a/b=true",
         "galaxy 'Gal' mute of /a/b: device reports /a/b=maybe", "true"},
        {"deck refusing a cue's command", "fault", "hyperdeck 'Deck' play was refused: 111 remote disabled",
         "hyperdeck 'Deck' play was refused: 105 disk full", "remote disabled"},
        {"HELO's engines", "fault", "helo 'Helo': rec failed \u00B7 stream idle", "helo 'Helo': rec state 9", "failed"},
        {"HELO's engines back", "system", "resolved: helo 'Helo' is no longer failing \u2014 rec recording",
         "resolved: helo 'Helo' is no longer failing \u2014 rec idle", "recording"},
    };
    for (const auto& c : same) {
        SCOPED_TRACE(c.label);
        const std::string key = DeviceStateKey::of(c.kind, c.text);
        EXPECT_EQ(key, DeviceStateKey::of(c.kind, c.other));
        EXPECT_EQ(key.find(c.deviceWords), std::string::npos) << key;
    }
    // The program's own words: each its own key, even beside the states above.
    const std::vector<std::pair<std::string, std::string>> own = {
        {"fault", "videohub 'Hub' route out 3 \u2190 in 5 was never confirmed by the hub"},
        {"fault", "videohub 'Hub' route out 4 \u2190 in 5 was never confirmed by the hub"},
        {"fault", "hyperdeck 'Deck': not answering at 127.0.0.2"},
        {"fault", "hyperdeck 'Deck' stop was refused: 105 disk full"},
        {"system", "resolved: hyperdeck 'Deck' is answering at 127.0.0.2"},
        {"system", "resolved: camera 'Cam' is answering at 127.0.0.2"},
        {"fault", "hyperdeck 'Deck': 105 disk full"},
        {"system", "camera 'Cam' is URSA Broadcast G2 (firmware 8.6) at 127.0.0.2"},
    };
    std::vector<std::string> keys;
    for (const auto& [kind, text] : own) keys.push_back(kind + "/" + DeviceStateKey::of(kind, text));
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::unique(keys.begin(), keys.end()), keys.end()) << ::testing::PrintToString(keys);
    // A hub's log line of its version is a state, keyed without the
    // version; the hub's other log lines are no state.
    const auto version = DeviceStateKey::ofLogLine("videohub 'Hub' speaks protocol 2.8");
    ASSERT_TRUE(version);
    EXPECT_EQ(version, DeviceStateKey::ofLogLine("videohub 'Hub' speaks protocol 2.3785799"));
    EXPECT_EQ(version->find("2."), std::string::npos) << *version;
    EXPECT_NE(version, DeviceStateKey::ofLogLine("videohub 'Other' speaks protocol 2.8"));
    for (const auto* line : {"videohub 'Hub' ACK: route out 2 \u2190 in 5", "videohub 'Hub' answers pings",
                             "videohub 'Hub' connected: Smart Videohub", "galaxy 'Gal' connection dropped"})
        EXPECT_EQ(DeviceStateKey::ofLogLine(line), std::nullopt) << line;
}

// A state said thousands of times in changing words while the main thread
// is busy comes to it as its latest line with the count of them all, after
// a fault said in between (what changed last comes last), and nothing is
// left out: a deck's error lines, a hub's device block.
TEST(DeviceStateRows, ChangingWordsOfAStateComeAsItsLatestWithTheirCount) {
    struct Case {
        std::string label;
        std::function<OrchestrationApp::EventLine(OrchestrationApp&)> onEvent;
        std::string kind;
        std::function<std::string(int)> text;
        Row fault;  // said in between, once
        Row latest;
    };
    constexpr int lines = 5000;
    const std::vector<Case> cases = {
        {"deck",
         [](OrchestrationApp& a) { return a.deckCallbacks.at("Deck").onEvent; },
         "fault",
         [](int n) { return "hyperdeck 'Deck': 105 media error " + std::to_string(n); },
         {"Deck", "FAULT", "hyperdeck 'Deck': not answering at 127.0.0.2"},
         {"Deck", "FAULT", "hyperdeck 'Deck': 105 media error 4999  (\u00D75000)"}},
        {"hub",
         [](OrchestrationApp& a) { return a.hubCallbacks.at("Hub").onEvent; },
         "system",
         [](int n) { return "videohub: Hub model " + std::to_string(n) + " (16\u00D716)"; },
         {"Hub", "FAULT", "videohub silent for 25 s \u2014 reconnecting"},
         {"Hub", "system", "videohub: Hub model 4999 (16\u00D716)  (\u00D75000)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Rig rig;
        auto& app = *rig.app;
        app.doc.settings.videohubs = std::vector{def<VideohubDef>("Hub", "127.0.0.2")};
        app.doc.settings.hyperdecks = std::vector{def<HyperDeckDef>("Deck", "127.0.0.2")};
        app.reconcileAll();
        app.rows.clear();
        const auto onEvent = c.onEvent(app);
        std::thread([&] {
            for (int n = 0; n < lines; ++n) {
                onEvent(c.kind, c.text(n));
                if (n == lines / 2) onEvent("fault", std::get<2>(c.fault));
            }
        }).join();
        rig.settle();
        EXPECT_EQ(app.rows, (std::vector<Row>{c.fault, c.latest}));
    }
}

namespace {

// One device flooding the live client the reconcile makes for it.
struct FloodCase {
    std::string label;
    std::string source;  // the device's name, its rows' source
    FloodPeer::Options peer;
    long long pieces;  // the flood's pieces; quiet after them
    // Puts the device into the show at the peer's host and reconciles.
    std::function<void(OrchestrationApp&, const std::string& host)> declare;
    std::function<bool(OrchestrationApp&)> ready;
    // The rows a second the device may write during the flood.
    double rowsPerSecond;
    // Whether the rows say the latest of everything the flood changed.
    std::function<bool(const std::vector<Row>&)> latestSaid;
};

void runFlood(const FloodCase& c) {
    SCOPED_TRACE(c.label);
    FloodPeer peer(c.peer);
    ASSERT_TRUE(peer.ok());
    Rig rig;
    auto& app = *liveRig(rig).app;
    c.declare(app, peer.host());
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.ready(app); }));
    rig.settle();
    DisplayTick tick{app};
    const std::size_t from = app.rows.size();
    const auto start = std::chrono::steady_clock::now();
    peer.go();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        tick();
        return peer.sent() >= c.pieces;
    }));
    // What reached the client by now is on the main thread a moment later.
    rig.settle();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long during = rowsOf(app.rows, from, c.source);
    EXPECT_LE(during, c.rowsPerSecond * seconds + 10) << during << " rows in " << seconds << " s";
    EXPECT_TRUE(testsupport::waitUntil([&] {
        tick();
        return c.latestSaid(app.rows);
    })) << ::testing::PrintToString(std::vector<Row>(app.rows.end() - std::min<std::size_t>(app.rows.size(), 20),
                                                     app.rows.end()));
    peer.stop();
    app.doc.settings.videohubs = std::vector<VideohubDef>{};
    app.doc.settings.hyperdecks = std::vector<HyperDeckDef>{};
    app.reconcileAll();
    rig.settle();
}

// Whether the rows hold this one, with or without its count.
bool holds(const std::vector<Row>& rows, const Row& want) {
    return std::any_of(rows.begin(), rows.end(), [&](const Row& r) {
        return std::get<0>(r) == std::get<0>(want) && std::get<1>(r) == std::get<1>(want) &&
               withoutNote(std::get<2>(r)) == std::get<2>(want);
    });
}

void declareDeck(OrchestrationApp& app, const std::string& host) {
    app.doc.settings.hyperdecks = std::vector{def<HyperDeckDef>("Deck", host)};
    app.reconcileHyperDecks();
}

void declareHub(OrchestrationApp& app, const std::string& host) {
    app.doc.settings.videohubs = std::vector{def<VideohubDef>("Hub", host)};
    app.reconcileVideohubs();
}

bool hubReady(OrchestrationApp& app) {
    const auto it = app.videohubs.find("Hub");
    return it != app.videohubs.end() && it->second->connected();
}

// A hub's routing block of `outputs` outputs in which every output changes.
std::string changingRoutes(int outputs, long long n) {
    std::string s = "VIDEO OUTPUT ROUTING:\n";
    for (int o = 0; o < outputs; ++o) s += std::to_string(o) + " " + std::to_string((n + o) % outputs) + "\n";
    return s + "\n";
}

// Whether the hub's rows said, last, each output's route of the last of
// `blocks` changingRoutes blocks, as changed by another client.
bool finalRoutes(const std::vector<Row>& rows, int outputs, long long blocks) {
    const auto last = routerows::lastSaid(
        rows, "Hub", [](const Row& r) { return std::get<0>(r); }, [](const Row& r) { return std::get<2>(r); });
    for (int o = 0; o < outputs; ++o) {
        const auto it = last.find(o + 1);
        if (it == last.end() ||
            it->second != routerows::Said{"route changed EXTERNALLY: ", o + 1, (blocks - 1 + o) % outputs + 1})
            return false;
    }
    return true;
}

}  // namespace

// A deck whose error line changes at every line, and a hub repeating its
// device block with a new model name or its protocol preamble with a new
// version each time, far faster than any device: a few rows a second each,
// and the last line they sent is said.
TEST(DeviceStateRows, ALiveDevicesChangingStateIsBoundedAndItsLatestSaid) {
    constexpr long long deckLines = 40000, hubBlocks = 10000;
    const std::vector<FloodCase> cases = {
        {"deck's error lines",
         "Deck",
         {.opening = "500 connection info:\r\nprotocol version: 1.11\r\nmodel: Flood Deck\r\n\r\n",
          .piece =
              [](long long n) {
                  return n < deckLines ? "105 media error " + std::to_string(n) + "\r\n" : std::string();
              },
          .perSecond = 20000},
         deckLines,
         declareDeck,
         [](OrchestrationApp& app) {
             const auto it = app.hyperdecks.find("Deck");
             return it != app.hyperdecks.end() && it->second->connected();
         },
         10,
         [](const std::vector<Row>& rows) {
             return holds(rows,
                          {"Deck", "FAULT", "hyperdeck 'Deck': 105 media error " + std::to_string(deckLines - 1)});
         }},
        {"hub's device block",
         "Hub",
         {.opening = floodpeer::hubDump(16),
          .piece =
              [](long long n) {
                  return n < hubBlocks ? "VIDEOHUB DEVICE:\nDevice present: true\nModel name: Flood Hub " +
                                             std::to_string(n) + "\nVideo inputs: 16\nVideo outputs: 16\n\n"
                                       : std::string();
              },
          .perSecond = 5000},
         hubBlocks,
         declareHub,
         hubReady,
         10,
         [](const std::vector<Row>& rows) {
             return holds(rows,
                          {"Hub", "system", "videohub: Flood Hub " + std::to_string(hubBlocks - 1) + " (16\u00D716)"});
         }},
        {"hub's protocol version",
         "Hub",
         {.opening = floodpeer::hubDump(16),
          .piece =
              [](long long n) {
                  return n < hubBlocks ? "PROTOCOL PREAMBLE:\nVersion: 3." + std::to_string(n) + "\n\n" : std::string();
              },
          .perSecond = 5000},
         hubBlocks,
         declareHub,
         hubReady,
         10,
         [](const std::vector<Row>& rows) {
             return holds(rows, {"Hub", "FAULT",
                                 "videohub 'Hub' speaks protocol 3." + std::to_string(hubBlocks - 1) +
                                     "; this build implements 2.x \u2014 anything past the dump may not behave as "
                                     "expected"});
         }},
    };
    for (const auto& c : cases) runFlood(c);
}

// A hub changing the route of every output in every routing block, at 100
// and 1,000 blocks a second: each output's last route row names its final
// route, with the count of the changes it stands for, and the rows stay
// within a few a second per output.
TEST(DeviceStateRows, EachOutputsFinalRouteIsSaidAfterAHubsFlood) {
    struct Rate {
        int outputs, perSecond;
        long long blocks;
    };
    for (const Rate r : {Rate{16, 100, 300}, Rate{16, 1000, 3000}, Rate{4, 250, 1250}}) {
        const auto finalRoutesSaid = [r](const std::vector<Row>& rows) {
            return finalRoutes(rows, r.outputs, r.blocks);
        };
        runFlood({std::to_string(r.outputs) + " outputs at " + std::to_string(r.perSecond) + " blocks a second",
                  "Hub",
                  {.opening = floodpeer::hubDump(r.outputs),
                   .piece = [r](long long n) { return n < r.blocks ? changingRoutes(r.outputs, n) : std::string(); },
                   .perSecond = r.perSecond},
                  r.blocks,
                  declareHub,
                  hubReady,
                  // Each output's route about three times a second, and the
                  // rows that count what was held back.
                  5.0 * r.outputs + 5,
                  finalRoutesSaid});
    }
}

// A salvo of 40 routes, confirmed by the router in one block, after an
// earlier salvo on the same outputs: every output's new route is said, at
// once or by the collector, not the device's pace's worth of them and a
// count.
TEST(DeviceStateRows, EveryRouteOfAFortyOutputSalvoIsSaid) {
    constexpr int outputs = 40;
    testsupport::TcpFake router({.script = "videohub_fake.py",
                                 .args = {"--inputs", std::to_string(outputs), "--outputs", std::to_string(outputs)}});
    ASSERT_TRUE(router.ok()) << router.error();
    Rig rig;
    auto& app = *liveRig(rig).app;
    declareHub(app, "127.0.0.1:" + std::to_string(router.port()));
    ASSERT_TRUE(testsupport::waitUntil([&] { return hubReady(app); }));
    DisplayTick tick{app};
    // Salvo k routes output o (from 1) to input o + k, past the last back to 1.
    const auto salvo = [&](int k) {
        std::vector<VideohubClient::Route> routes;
        for (int o = 1; o <= outputs; ++o) routes.emplace_back(o, (o - 1 + k) % outputs + 1);
        return routes;
    };
    // Each route said once, alone in its row or sharing one.
    const auto confirmed = [&](int k, std::size_t from) {
        int said = 0;
        for (auto it = app.rows.begin() + static_cast<std::ptrdiff_t>(from); it != app.rows.end(); ++it)
            for (const auto& r : routerows::routes(std::get<2>(*it)))
                for (const auto& [o, i] : salvo(k))
                    if (r == routerows::Said{"route confirmed: ", o, i}) ++said;
        return said;
    };
    for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE("salvo " + std::to_string(k));
        const std::size_t from = app.rows.size();
        ASSERT_EQ(app.videohubs.at("Hub")->route(salvo(k)), std::nullopt);
        EXPECT_TRUE(testsupport::waitUntil([&] {
            tick();
            return confirmed(k, from) == outputs;
        })) << confirmed(k, from)
            << " said; "
            << ::testing::PrintToString(
                   std::vector<Row>(app.rows.begin() + static_cast<std::ptrdiff_t>(from), app.rows.end()));
        for (auto it = app.rows.begin() + static_cast<std::ptrdiff_t>(from); it != app.rows.end(); ++it)
            EXPECT_EQ(std::get<2>(*it).find("not shown"), std::string::npos) << std::get<2>(*it);
    }
    app.doc.settings.videohubs = std::vector<VideohubDef>{};
    app.reconcileVideohubs();
    rig.settle();
}

// A hub of 1,024 outputs changing every output 20 times a second: from the
// first second the hub's rows a second stay bounded, in number and in
// bytes, however many outputs change; and each output's final route is
// said within 2 s of the client taking in the hub's last block.
TEST(DeviceStateRows, AThousandOutputHubsRowsAreBoundedFromTheFirstSecond) {
    constexpr int outputs = 1024;
    constexpr long long blocks = 60;  // three seconds of them
    FloodPeer peer({.opening = floodpeer::hubDump(outputs),
                    .piece = [](long long n) { return n < blocks ? changingRoutes(outputs, n) : std::string(); },
                    .perSecond = 20});
    ASSERT_TRUE(peer.ok());
    Rig rig;
    auto& app = *liveRig(rig).app;
    declareHub(app, peer.host());
    ASSERT_TRUE(testsupport::waitUntil([&] { return hubReady(app); }));
    rig.settle();
    DisplayTick tick{app};
    struct Window {
        double seconds;
        long rows = 0, bytes = 0;
    };
    std::vector<Window> windows;
    std::size_t mark = app.rows.size();
    auto markAt = std::chrono::steady_clock::now();
    // The hub's rows and bytes over each second or so, from the flood's start.
    const auto measure = [&] {
        const auto now = std::chrono::steady_clock::now();
        if (now - markAt < 1s) return;
        Window w{std::chrono::duration<double>(now - markAt).count()};
        for (auto i = mark; i < app.rows.size(); ++i)
            if (std::get<0>(app.rows[i]) == "Hub") {
                ++w.rows;
                w.bytes += static_cast<long>(std::get<2>(app.rows[i]).size());
            }
        windows.push_back(w);
        mark = app.rows.size();
        markAt = now;
    };
    const auto clientHasFinal = [&] {
        const auto routing = app.videohubs.at("Hub")->snapshot().routing;
        for (int o = 0; o < outputs; ++o) {
            const auto it = routing.find(o);
            if (it == routing.end() || it->second != (blocks - 1 + o) % outputs) return false;
        }
        return true;
    };
    peer.go();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            tick();
            measure();
            return peer.sent() >= blocks && clientHasFinal();
        },
        120s));
    const auto taken = std::chrono::steady_clock::now();
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            tick();
            measure();
            return finalRoutes(app.rows, outputs, blocks);
        },
        30s));
    EXPECT_LE(std::chrono::duration<double>(std::chrono::steady_clock::now() - taken).count(), 2.0);
    ASSERT_FALSE(windows.empty());
    for (std::size_t k = 0; k < windows.size(); ++k) {
        EXPECT_LE(windows[k].rows, 120 * windows[k].seconds) << "window " << k;
        EXPECT_LE(windows[k].bytes, 80000 * windows[k].seconds) << "window " << k;
    }
    peer.stop();
    app.doc.settings.videohubs = std::vector<VideohubDef>{};
    app.reconcileVideohubs();
    rig.settle();
}

// A hub repeating its protocol preamble thousands of times a second: its
// version is a state of the hub, so a new version each time makes a few
// session-log lines a second, each naming the hub, and the last version
// sent is said; the same version again is not said again.
TEST(DeviceStateRows, AHubsVersionIsSaidAsAStateNamingTheHub) {
    struct Case {
        const char* label;
        std::function<std::string(long long n)> version;
        std::string last;
        long maxLines;  // lines of the version, the opening's included
    };
    constexpr long long preambles = 5000;
    const std::vector<Case> cases = {
        {"a new version each time", [](long long n) { return "2." + std::to_string(n); },
         "2." + std::to_string(preambles - 1), 0},
        {"the same version again", [](long long) { return std::string("2.8"); }, "2.8", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The preambles, then one route change that says they were all taken in.
        FloodPeer peer({.opening = floodpeer::hubDump(16),
                        .piece =
                            [&c](long long n) {
                                if (n < preambles) return "PROTOCOL PREAMBLE:\nVersion: " + c.version(n) + "\n\n";
                                return n == preambles ? std::string("VIDEO OUTPUT ROUTING:\n0 5\n\n") : std::string();
                            },
                        .perSecond = 5000});
        ASSERT_TRUE(peer.ok());
        Rig rig;
        auto& app = *liveRig(rig).app;
        declareHub(app, peer.host());
        ASSERT_TRUE(testsupport::waitUntil([&] { return hubReady(app); }));
        rig.settle();
        DisplayTick tick{app};
        const auto start = std::chrono::steady_clock::now();
        peer.go();
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                tick();
                return std::any_of(app.rows.begin(), app.rows.end(), [](const Row& r) {
                    return std::get<2>(r) == "route changed EXTERNALLY: out 1 \u2190 in 6";
                });
            },
            60s));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::string said = "videohub 'Hub' speaks protocol ";
        const auto lastSaid = [&] {
            std::string last;
            for (const auto& line : app.logLines)
                if (line.starts_with(said)) last = withoutNote(line).substr(said.size());
            return last;
        };
        EXPECT_TRUE(testsupport::waitUntil([&] { return lastSaid() == c.last; })) << lastSaid();
        rig.settle();
        long lines = 0;
        for (const auto& line : app.logLines) {
            if (line.find("protocol") == std::string::npos) continue;
            EXPECT_TRUE(line.starts_with(said)) << line;
            ++lines;
        }
        EXPECT_LE(lines, c.maxLines > 0 ? c.maxLines : static_cast<long>(10 * seconds + 10));
        if (c.maxLines > 0) EXPECT_EQ(lines, c.maxLines);
        // The latest of many versions says how many it stands for.
        const auto last = std::find_if(app.logLines.rbegin(), app.logLines.rend(),
                                       [&](const std::string& l) { return l.starts_with(said); });
        ASSERT_NE(last, app.logLines.rend());
        EXPECT_EQ(*last != withoutNote(*last), c.maxLines == 0) << *last;
        peer.stop();
        app.doc.settings.videohubs = std::vector<VideohubDef>{};
        app.reconcileVideohubs();
        rig.settle();
    }
}

}  // namespace device_state_rows_test
