// The callbacks the reconcile gives each client: called on a thread of
// their own as a client would, they reach the application on the main
// queue as rows, log lines, inbound events and refreshes; and the rows a
// live client's outage gives, against the fake of its device.
#include "OrchestrationApp.h"

#include "orchestration/DeviceFeed.h"
#include "support/TcpFake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

using namespace orch;
using namespace std::chrono_literals;

namespace {

// Calls the body on a thread of its own, as a client's queue would.
void eventsFromClientThread(const std::function<void()>& body) { std::thread(body).join(); }

struct WordCase {
    std::string label;
    std::function<OrchestrationApp::EventLine(OrchestrationApp&)> onEvent;
    std::string kind;
    Row row;
};

Rig& eventsRigWithEveryKind(Rig& rig) {
    auto& s = rig.app->doc.settings;
    s.videohubs = std::vector{def<VideohubDef>("Hub", "127.0.0.2")};
    s.hyperdecks = std::vector{def<HyperDeckDef>("Deck", "127.0.0.2")};
    s.galaxies = std::vector{def<GalaxyDevice>("Gal", "127.0.0.2")};
    s.ptzCameras = std::vector{def<PTZDef>("Ptz", "127.0.0.2")};
    s.helos = std::vector{def<HeloDef>("Helo", "127.0.0.2")};
    s.eosConsoles = std::vector{def<EosDef>("Eos", "127.0.0.2")};
    GPIOBoxDef box;
    box.name = "Box";
    box.host = "127.0.0.2";
    box.inputs = 2;
    s.gpioBoxes = std::vector{box};
    s.cameras = std::vector{def<CameraDef>("Cam", "127.0.0.2")};
    rig.app->reconcileAll();
    return rig;
}

}  // namespace

// Each kind's event lines become rows with its source and protocol word
// (after the settling time, so nothing is held).
TEST(DeviceEvents, EachKindsRowsCarryItsSourceAndWord) {
    using App = OrchestrationApp;
    const auto hub = [](App& a) { return a.hubCallbacks.at("Hub").onEvent; };
    const auto deck = [](App& a) { return a.deckCallbacks.at("Deck").onEvent; };
    const auto gal = [](App& a) { return a.galaxyCallbacks.at("Gal").onEvent; };
    const auto ptz = [](App& a) { return a.ptzCallbacks.at("Ptz").onEvent; };
    const auto helo = [](App& a) { return a.heloCallbacks.at("Helo").onEvent; };
    const auto eos = [](App& a) { return a.eosCallbacks.at("Eos").onEvent; };
    const auto gpio = [](App& a) { return a.gpioCallbacks.at("Box").onEvent; };
    const auto cam = [](App& a) { return a.cameraCallbacks.at("Cam").onEvent; };
    const std::vector<WordCase> cases = {
        {"hub fault", hub, "fault", {"Hub", "FAULT", "t"}},
        {"hub vh", hub, "vh", {"Hub", "VH", "t"}},
        {"hub other", hub, "system", {"Hub", "system", "t"}},
        {"hub timing fault", hub, "fault-timing", {"Hub", "system", "t"}},
        {"deck fault", deck, "fault", {"Deck", "FAULT", "t"}},
        {"deck other", deck, "system", {"Deck", "HDK", "t"}},
        {"deck timing fault", deck, "fault-timing", {"Deck", "HDK", "t"}},
        {"galaxy gal", gal, "gal", {"galaxy", "GAL", "t"}},
        {"galaxy other", gal, "system", {"galaxy", "system", "t"}},
        {"galaxy timing fault", gal, "fault-timing", {"galaxy", "FAULT", "t"}},
        {"ptz", ptz, "system", {"ptz", "PTZ", "t"}},
        {"ptz fault", ptz, "fault", {"ptz", "FAULT", "t"}},
        {"helo", helo, "system", {"helo", "HELO", "t"}},
        {"eos", eos, "osc", {"eos", "EOS", "t"}},
        {"gpio modbus", gpio, "modbus", {"gpio", "GPIO", "t"}},
        {"gpio other", gpio, "system", {"gpio", "GPIO", "t"}},
        {"gpio fault", gpio, "faulty", {"gpio", "FAULT", "t"}},
        {"camera", cam, "system", {"camera", "system", "t"}},
    };
    Rig rig;
    auto& app = *eventsRigWithEveryKind(rig).app;
    app.launchedAt = platform::monoNow() - std::chrono::seconds(31);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        app.rows.clear();
        const auto onEvent = c.onEvent(app);
        eventsFromClientThread([&] { onEvent(c.kind, "t"); });
        // Not before the main queue's turn.
        EXPECT_TRUE(app.rows.empty());
        rig.settle();
        EXPECT_EQ(app.rows, std::vector<Row>{c.row});
    }
}

// Log lines go to the session log without a row; a state change refreshes
// the status, and a camera's also the cue table first.
TEST(DeviceEvents, LogLinesAndStateChanges) {
    Rig rig;
    auto& app = *eventsRigWithEveryKind(rig).app;
    app.viewCalls.clear();
    eventsFromClientThread([&] {
        app.hubCallbacks.at("Hub").onLog("hub line");
        app.galaxyCallbacks.at("Gal").onLog("galaxy line");
        app.deckCallbacks.at("Deck").onState();
        app.gpioCallbacks.at("Box").onState();
        app.cameraCallbacks.at("Cam").onState();
    });
    rig.settle();
    EXPECT_TRUE(app.rows.empty());
    EXPECT_EQ(app.logLines, (std::vector<std::string>{"hub line", "galaxy line"}));
    EXPECT_EQ(app.viewCalls, (std::vector<std::string>{"status", "status", "cues", "status"}));
}

// A hub's routing is a table: the changes a client says while the main
// thread is busy reach it as each output's latest route, one row each, the
// cue of that latest route fired; the changes replaced on the way are
// counted in one FAULT row.
TEST(DeviceEvents, AHubsRouteChangesReachTheMainThreadAsEachOutputsLatest) {
    Rig rig;
    auto& app = *eventsRigWithEveryKind(rig).app;
    const auto latest = cue("Out 1 on in 7", trigger::VideohubRoute{1, 7, std::nullopt, "Hub"});
    const auto earlier = cue("Out 1 on in 2", trigger::VideohubRoute{1, 2, std::nullopt, "Hub"});
    app.router.entries = {latest, earlier};
    app.setEnabled(true);
    app.rows.clear();
    const auto onRouteChange = app.hubCallbacks.at("Hub").onRouteChange;
    constexpr int rounds = 100, outputs = 4;
    eventsFromClientThread([&] {
        for (int r = 0; r < rounds; ++r)
            for (int o = 1; o <= outputs; ++o) onRouteChange(o, r == rounds - 1 ? 7 : 1 + r % 6, true, std::nullopt);
    });
    rig.settle();
    std::vector<Row> routes, faults;
    for (const auto& row : app.rows) (std::get<1>(row) == "VH" ? routes : faults).push_back(row);
    std::vector<Row> expected;
    for (int o = 1; o <= outputs; ++o)
        expected.push_back({"Hub", "VH", "route changed EXTERNALLY: out " + std::to_string(o) + " \u2190 in 7"});
    EXPECT_EQ(routes, expected);
    EXPECT_EQ(app.timesFired(latest), 1);
    EXPECT_EQ(app.timesFired(earlier), 0);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(std::get<1>(faults[0]), "FAULT");
    EXPECT_EQ(std::get<2>(faults[0]).rfind("Hub: " + std::to_string(rounds * outputs - outputs) +
                                               " route changes came faster than Parlane could take them in",
                                           0),
              0u)
        << std::get<2>(faults[0]);
}

// What a client says while the main thread is busy waits there bounded: the
// lines beyond the feed's room are left out and counted in one FAULT row,
// and a state said over and over refreshes the status once, the next one
// after the pace of refreshes.
TEST(DeviceEvents, AClientsFloodWaitsBoundedAndWhatIsLeftOutIsSaid) {
    Rig rig;
    auto& app = *eventsRigWithEveryKind(rig).app;
    app.launchedAt = platform::monoNow() - std::chrono::seconds(31);
    app.rows.clear();
    app.viewCalls.clear();
    const auto onEvent = app.deckCallbacks.at("Deck").onEvent;
    const auto onState = app.deckCallbacks.at("Deck").onState;
    constexpr int lines = 1000;
    eventsFromClientThread([&] {
        for (int i = 0; i < lines; ++i) {
            onEvent("hdk", "Deck: line " + std::to_string(i));
            onState();
        }
    });
    rig.settle();
    long hdk = 0;
    std::vector<std::string> faults;
    for (const auto& row : app.rows) {
        if (std::get<1>(row) == "HDK") ++hdk;
        else faults.push_back(std::get<2>(row));
    }
    EXPECT_LE(hdk, static_cast<long>(DeviceFeed::maxWaiting));
    EXPECT_EQ(faults, (std::vector<std::string>{
                          "Deck: " + std::to_string(lines - static_cast<int>(DeviceFeed::maxWaiting)) +
                          " messages from the device came faster than Parlane could take them in, and were left "
                          "out"}));
    EXPECT_EQ(app.viewCalls, std::vector<std::string>{"status"});
    eventsFromClientThread([&] { onState(); });
    EXPECT_TRUE(testsupport::waitUntil([&] { return app.viewCalls.size() == 2; }));
}

// A device's own flood of lines never hides what its client says of the
// device's state: the fault and its end said after a thousand lines, and
// beyond the feed's room for lines, are both on the Monitor at once, and
// so is the count of the lines left out.
TEST(DeviceEvents, AFloodOfADevicesLinesNeverHidesItsStateRows) {
    Rig rig;
    auto& app = *eventsRigWithEveryKind(rig).app;
    app.launchedAt = platform::monoNow() - std::chrono::seconds(31);
    app.rows.clear();
    const auto onEvent = app.deckCallbacks.at("Deck").onEvent;
    constexpr int lines = 1000;
    eventsFromClientThread([&] {
        for (int i = 0; i < lines; ++i) onEvent("hdk", "Deck: garbage line " + std::to_string(i));
        onEvent("fault", "HyperDeck 'Deck': connection dropped");
        for (int i = 0; i < lines; ++i) onEvent("hdk", "Deck: more garbage " + std::to_string(i));
        onEvent("system", "resolved: HyperDeck 'Deck' is answering");
    });
    rig.settle();
    std::vector<std::string> state;
    for (const auto& row : app.rows)
        if (std::get<2>(row).find("garbage") == std::string::npos) state.push_back(std::get<2>(row));
    const auto said = [&](const std::string& text) { return std::count(state.begin(), state.end(), text); };
    EXPECT_EQ(said("HyperDeck 'Deck': connection dropped"), 1) << ::testing::PrintToString(state);
    EXPECT_EQ(said("resolved: HyperDeck 'Deck' is answering"), 1) << ::testing::PrintToString(state);
    EXPECT_TRUE(std::any_of(state.begin(), state.end(), [](const std::string& row) {
        return row.starts_with("Deck: ") && row.find("left out") != std::string::npos;
    })) << ::testing::PrintToString(state);
}

// A device's lines, each different, are paced as its family's rows from the
// first second of a flood: its burst shows, and then a few a second, not
// a row for each new line the throttle takes.
TEST(DeviceEvents, ADevicesNewLinesArePacedFromTheFirstSecond) {
    Rig rig;
    auto& app = *eventsRigWithEveryKind(rig).app;
    app.launchedAt = platform::monoNow() - std::chrono::seconds(31);
    app.rows.clear();
    const auto onEvent = app.deckCallbacks.at("Deck").onEvent;
    const auto start = platform::monoNow();
    eventsFromClientThread([&] {
        for (int i = 0; i < 1000; ++i) onEvent("hdk", "Deck: garbage line " + std::to_string(i));
    });
    rig.settle();
    const double took = platform::seconds(platform::monoNow() - start);
    const auto garbage = std::count_if(app.rows.begin(), app.rows.end(), [](const Row& row) {
        return std::get<2>(row).find("garbage") != std::string::npos;
    });
    // The burst, and the pace over however long the lines took to arrive.
    EXPECT_LE(garbage, static_cast<long>(LogThrottle::sharedRowBurst + LogThrottle::sharedRowsPerSecond * took) + 1)
        << took << " s";
}

// The same line said again and again folds in its device's family: the
// first is shown, the rest once their window has passed, with their count;
// a log line the same way, in the session log alone. (A fault's lines that
// wait for the main thread together come to it as one, with their count.)
TEST(DeviceEvents, AClientRepeatingALineFoldsIt) {
    Rig rig;
    auto& app = *eventsRigWithEveryKind(rig).app;
    app.launchedAt = platform::monoNow() - std::chrono::seconds(31);
    app.rows.clear();
    app.logLines.clear();
    const auto onEvent = app.ptzCallbacks.at("Ptz").onEvent;
    const auto onLog = app.hubCallbacks.at("Hub").onLog;
    eventsFromClientThread([&] {
        onEvent("fault", "PTZ camera 'Ptz': the same thing");
        for (int i = 0; i < 50; ++i) onLog("videohub ACK: command");
    });
    rig.settle();
    eventsFromClientThread([&] {
        for (int i = 1; i < 50; ++i) onEvent("fault", "PTZ camera 'Ptz': the same thing");
    });
    rig.settle();
    EXPECT_EQ(app.rows.front(), (Row{"ptz", "FAULT", "PTZ camera 'Ptz': the same thing"}));
    EXPECT_EQ(app.logLines, std::vector<std::string>{"videohub ACK: command"});
    EXPECT_TRUE(testsupport::waitUntil([&] {
        app.flushFoldedRows();
        return app.rows.size() == 2;
    }));
    EXPECT_EQ(app.rows.back(), (Row{"ptz", "FAULT", "PTZ camera 'Ptz': the same thing  (\u00D749)"}));
    EXPECT_TRUE(testsupport::waitUntil([&] { return app.logLines.size() == 2; }));
    EXPECT_EQ(app.logLines.back(), "videohub ACK: command  (\u00D749)");
    EXPECT_EQ(app.rows.size(), 2u);
}

// Once the application is gone, a queued callback does nothing.
TEST(DeviceEvents, NothingReachesAGoneApplication) {
    Rig rig;
    eventsRigWithEveryKind(rig);
    const auto onEvent = rig.app->ptzCallbacks.at("Ptz").onEvent;
    const auto onState = rig.app->hubCallbacks.at("Hub").onState;
    bool ran = false;
    platform::DispatchQueue::main()->async([&] {
        rig.app.reset();
        ran = true;
    });
    onEvent("fault", "late");
    onState();
    rig.settle();
    EXPECT_TRUE(ran);
    EXPECT_EQ(rig.app, nullptr);
}

// A box's input counted from 0 reaches the matcher counted from 1, at the
// client's own time of the reading.
TEST(DeviceEvents, GPIOInputsReachTheMatcherFromOne) {
    Rig rig;
    auto& app = *eventsRigWithEveryKind(rig).app;
    const auto first = cue("First", trigger::GpioInput{1, std::nullopt, "Box"});
    const auto second = cue("Second", trigger::GpioInput{2, std::nullopt, "Box"});
    app.router.entries = {first, second};
    // A repeat window, so the router keeps the time it matched at.
    app.router.debounceDefaultMs = 100;
    app.router.prime(InEvent(inevent::Gpio{1, false, "Box"}));
    app.router.prime(InEvent(inevent::Gpio{2, false, "Box"}));
    const auto seen = platform::monoNow() - std::chrono::milliseconds(700);
    eventsFromClientThread([&] { app.gpioCallbacks.at("Box").onInput(0, true, seen); });
    rig.settle();
    EXPECT_EQ(app.timesFired(first), 1);
    EXPECT_EQ(app.timesFired(second), 0);
    ASSERT_FALSE(app.rows.empty());
    EXPECT_EQ(std::get<0>(app.rows.front()), "Box");
    EXPECT_EQ(std::get<1>(app.rows.front()), "GPIO");
    EXPECT_EQ(app.router.lastFired(first.id.text() + "|fire|" + InEvent(inevent::Gpio{1, true, "Box"}).signature()),
              std::optional(seen));
    EXPECT_EQ(app.handlingArrival, std::nullopt);
}

// A box's first complete read primes the router without firing; while the
// show is ENABLED it then applies the box's state once per run. A first
// read while DISABLED only primes, and the next one applies.
TEST(DeviceEvents, GPIOBaselinePrimesAndAppliesOnce) {
    Rig rig;
    auto& app = *eventsRigWithEveryKind(rig).app;
    const auto shut = cue("Door shut", trigger::GpioInput{1, std::nullopt, "Box"});
    const auto open = cue("Gate open", trigger::GpioInput{2, false, "Box"});
    app.router.entries = {shut, open};
    auto box = std::dynamic_pointer_cast<FakeBox>(app.gpioBoxes.at("Box"));
    ASSERT_TRUE(box);
    box->read({true, false});
    const auto baseline = app.gpioCallbacks.at("Box").onBaseline;
    const std::string applied = "applied current GPIO state (first read of Box): ";

    eventsFromClientThread([&] { baseline({true, false}); });
    rig.settle();
    EXPECT_EQ(app.timesFired(shut), 0);
    EXPECT_TRUE(app.rows.empty());
    EXPECT_TRUE(app.appliedStateBoxes.empty());
    // Primed: the same state read again is no change.
    app.handleGPIOInput("Box", 1, true);
    EXPECT_EQ(app.timesFired(shut), 0);

    app.rows.clear();
    app.setEnabled(true);
    app.appliedStateBoxes.clear();
    app.rows.clear();
    app.fired.clear();
    eventsFromClientThread([&] {
        baseline({true, false});
        baseline({true, false});
    });
    rig.settle();
    std::vector<Row> applies;
    for (const auto& r : app.rows)
        if (std::get<2>(r).rfind(applied, 0) == 0) applies.push_back(r);
    EXPECT_EQ(applies, (std::vector<Row>{{"\u2014", "system",
                                          applied + "Door shut \u25B6 WHEN MET  \u00B7  Gate open "
                                                    "\u25B6 WHEN MET"}}));
    EXPECT_EQ(app.appliedStateBoxes, std::set<std::string>{"Box"});
    EXPECT_EQ(app.timesFired(shut), 1);
    app.setEnabled(false);
    rig.settle();
}

namespace {

struct OutageCase {
    std::string label;
    std::string script;
    // Puts the one device of the case into the show, the fake at this port,
    // and reconciles.
    std::function<void(OrchestrationApp&, int port)> declare;
    // The rows the outage gives, by port.
    std::function<Row(int port)> fault;
    std::function<Row(int port)> resolved;
    // Takes the device out of the show again and reconciles.
    std::function<void(OrchestrationApp&)> drop;
};

int outageRowsLike(const std::vector<Row>& rows, const std::string& proto, const std::string& prefix) {
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [&](const Row& r) {
        return std::get<1>(r) == proto && std::get<2>(r).rfind(prefix, 0) == 0;
    }));
}

}  // namespace

// A device that goes away and comes back, as the Monitor shows it: the live
// Videohub and GALAXY clients the reconcile makes, against their fakes on
// 127.0.0.1 that first refuse and then answer. One FAULT row when the
// outage begins, one "resolved" row when it ends.
TEST(DeviceEvents, ARefusingDeviceGivesOneFaultRowAndOneResolvedRow) {
    const auto at = [](int port) { return "127.0.0.1:" + std::to_string(port); };
    const std::vector<OutageCase> cases = {
        {"videohub", "videohub_fake.py",
         [&](OrchestrationApp& app, int port) {
             app.doc.settings.videohubs = std::vector{def<VideohubDef>("Hub", at(port))};
             app.reconcileVideohubs();
         },
         [](int) {
             return Row{"Hub", "FAULT", "videohub 'Hub' failed: Connection refused"};
         },
         [&](int port) {
             return Row{"Hub", "system", "resolved: videohub 'Hub' is answering at " + at(port)};
         },
         [](OrchestrationApp& app) {
             app.doc.settings.videohubs = std::vector<VideohubDef>{};
             app.reconcileVideohubs();
         }},
        {"galaxy", "galaxy_fake.py",
         [](OrchestrationApp& app, int port) {
             auto gal = def<GalaxyDevice>("Gal", "127.0.0.1");
             gal.port = static_cast<std::uint16_t>(port);
             app.doc.settings.galaxies = std::vector{gal};
             app.reconcileGalaxies();
         },
         [](int) {
             return Row{"galaxy", "FAULT", "galaxy 'Gal' failed: Connection refused"};
         },
         [](int) {
             return Row{"galaxy", "system", "resolved: galaxy 'Gal' is answering at 127.0.0.1"};
         },
         [](OrchestrationApp& app) {
             app.doc.settings.galaxies = std::vector<GalaxyDevice>{};
             app.reconcileGalaxies();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::TcpFake fake({.script = c.script});
        ASSERT_TRUE(fake.ok()) << fake.error();
        ASSERT_TRUE(fake.command("refuse"));
        Rig rig;
        auto& app = *rig.app;
        const auto refusal = app.deviceFactories.virtualRefusal;
        app.deviceFactories = DeviceFactories::live();
        app.deviceFactories.virtualRefusal = refusal;
        // Past the settling time after launch: nothing is held back.
        app.launchedAt = platform::monoNow() - 31s;
        c.declare(app, fake.port());

        const Row fault = c.fault(fake.port());
        ASSERT_TRUE(testsupport::waitUntil([&] { return std::ranges::count(app.rows, fault) == 1; }));
        ASSERT_TRUE(fake.command("back"));
        const Row resolved = c.resolved(fake.port());
        ASSERT_TRUE(testsupport::waitUntil([&] { return std::ranges::count(app.rows, resolved) == 1; }, 30s));
        EXPECT_EQ(outageRowsLike(app.rows, "FAULT", ""), 1);
        EXPECT_EQ(outageRowsLike(app.rows, "system", "resolved: "), 1);
        // Said as a row, not as a plain log line beside it: the program
        // writes every row to the session log.
        EXPECT_TRUE(std::ranges::none_of(app.logLines, [](const std::string& l) {
            return l.find("failed: Connection refused") != std::string::npos;
        }));

        c.drop(app);
        rig.settle();
    }
}
