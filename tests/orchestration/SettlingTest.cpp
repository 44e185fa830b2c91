// The first 30 s after launch: a device's timing fault is held back, dropped
// when the device recovers within that time and written once it is over.
#include "OrchestrationApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace orch;

namespace {

using namespace std::chrono_literals;

// One step of a client's life after launch: at `at`, a line, or the
// camera-loss timer's tick (kind empty).
struct SettleStep {
    std::chrono::seconds at;
    std::string kind;
    std::string text;
};

struct SettleCase {
    std::string label;
    std::vector<SettleStep> steps;
    std::vector<std::pair<std::string, std::string>> rows;  // protocol is the kind's: (proto or FAULT, text)
};

struct SettleKind {
    std::string source;
    std::string word;  // for a line of kind "system"
    std::function<OrchestrationApp::EventLine(OrchestrationApp&)> onEvent;
};

}  // namespace

// Every kind that settles, through each case of the hold, the launch time
// set back to the step's moment.
TEST(Settling, TimingFaultsWaitWhileDevicesSettle) {
    const std::string word = "WORD";  // stands for the kind's own protocol word
    const std::vector<SettleCase> cases = {
        {"recovered within the time",
         {{5s, "fault-timing", "no answer"}, {10s, "system", "resolved: answers"}, {31s, "", ""}},
         {}},
        {"still held at the end",
         {{5s, "fault-timing", "no answer"}, {29s, "", ""}, {30s, "", ""}, {31s, "", ""}},
         {{"FAULT", "no answer"}}},
        {"the later of two",
         {{5s, "fault-timing", "first"}, {6s, "fault-timing", "second"}, {31s, "", ""}},
         {{"FAULT", "second"}}},
        {"a fault at once, dropping what was held",
         {{5s, "fault-timing", "slow"}, {6s, "fault", "refused"}, {31s, "", ""}},
         {{"FAULT", "refused"}}},
        {"other lines pass and the hold stays",
         {{5s, "fault-timing", "slow"}, {6s, "system", "hello"}, {31s, "", ""}},
         {{word, "hello"}, {"FAULT", "slow"}}},
        {"a fault on screen gets its recovery, whatever timing fault was held after it",
         {{5s, "fault", "dropped"}, {6s, "fault-timing", "refused"}, {10s, "system", "resolved: back"}, {31s, "", ""}},
         {{"FAULT", "dropped"}, {word, "resolved: back"}}},
        {"after the time at once", {{31s, "fault-timing", "late"}}, {{"FAULT", "late"}}},
        {"held, then a line after the time",
         {{5s, "fault-timing", "slow"}, {40s, "system", "resolved: back"}},
         {{"FAULT", "slow"}, {word, "resolved: back"}}},
    };
    const std::vector<SettleKind> kinds = {
        {"galaxy", "system", [](OrchestrationApp& a) { return a.galaxyCallbacks.at("D").onEvent; }},
        {"ptz", "PTZ", [](OrchestrationApp& a) { return a.ptzCallbacks.at("D").onEvent; }},
        {"helo", "HELO", [](OrchestrationApp& a) { return a.heloCallbacks.at("D").onEvent; }},
        {"eos", "EOS", [](OrchestrationApp& a) { return a.eosCallbacks.at("D").onEvent; }},
        {"gpio", "GPIO", [](OrchestrationApp& a) { return a.gpioCallbacks.at("D").onEvent; }},
        {"camera", "system", [](OrchestrationApp& a) { return a.cameraCallbacks.at("D").onEvent; }},
    };
    for (const auto& kind : kinds) {
        for (const auto& c : cases) {
            SCOPED_TRACE(kind.source + ": " + c.label);
            Rig rig;
            auto& app = *rig.app;
            auto& s = app.doc.settings;
            s.galaxies = std::vector{def<GalaxyDevice>("D", "127.0.0.2")};
            s.ptzCameras = std::vector{def<PTZDef>("D", "127.0.0.2")};
            s.helos = std::vector{def<HeloDef>("D", "127.0.0.2")};
            s.eosConsoles = std::vector{def<EosDef>("D", "127.0.0.2")};
            GPIOBoxDef box;
            box.name = "D";
            box.host = "127.0.0.2";
            s.gpioBoxes = std::vector{box};
            s.cameras = std::vector{def<CameraDef>("D", "127.0.0.2")};
            app.reconcileAll();
            const auto onEvent = kind.onEvent(app);
            for (const auto& step : c.steps) {
                app.launchedAt = platform::monoNow() - step.at;
                if (step.kind.empty()) {
                    app.closeSettlingWindow();
                } else {
                    onEvent(step.kind, step.text);
                    rig.settle();
                }
            }
            std::vector<Row> expected;
            for (const auto& [proto, text] : c.rows)
                expected.emplace_back(kind.source, proto == word ? kind.word : proto, text);
            EXPECT_EQ(app.rows, expected);
        }
    }
}

// Hubs and decks never wait: their timing faults are rows at once.
TEST(Settling, HubsAndDecksAreNeverHeld) {
    Rig rig;
    auto& app = *rig.app;
    app.doc.settings.videohubs = std::vector{def<VideohubDef>("Hub", "127.0.0.2")};
    app.doc.settings.hyperdecks = std::vector{def<HyperDeckDef>("Deck", "127.0.0.2")};
    app.reconcileAll();
    app.launchedAt = platform::monoNow() - 5s;
    app.hubCallbacks.at("Hub").onEvent("fault-timing", "hub slow");
    app.deckCallbacks.at("Deck").onEvent("fault", "deck refused");
    rig.settle();
    EXPECT_EQ(app.rows, (std::vector<Row>{{"Hub", "system", "hub slow"}, {"Deck", "FAULT", "deck refused"}}));
    EXPECT_TRUE(app.settlingHolds.empty());
}

// A hold lives as long as its client's event callback: a client let go
// leaves nothing held behind.
TEST(Settling, HoldsGoWithTheirClients) {
    Rig rig;
    auto& app = *rig.app;
    app.doc.settings.ptzCameras = std::vector{def<PTZDef>("A", "127.0.0.2"), def<PTZDef>("B", "127.0.0.3")};
    app.reconcilePTZ();
    const auto live = [&] {
        int n = 0;
        for (const auto& h : app.settlingHolds) n += h.expired() ? 0 : 1;
        return n;
    };
    EXPECT_EQ(live(), 2);
    app.launchedAt = platform::monoNow() - 5s;
    app.ptzCallbacks.at("B").onEvent("fault-timing", "B slow");
    rig.settle();
    app.doc.settings.ptzCameras->pop_back();
    app.reconcilePTZ();
    app.ptzCallbacks.erase("B");
    EXPECT_EQ(live(), 1);
    app.launchedAt = platform::monoNow() - 31s;
    app.closeSettlingWindow();
    EXPECT_TRUE(app.rows.empty());
}

// The camera-loss timer ends each tick by closing the settling window: a
// fault still held once the 30 s are over is written without waiting for
// the device's next line.
TEST(Settling, TheCameraLossTimerWritesWhatIsStillHeld) {
    Rig rig;
    auto& app = *rig.app;
    app.doc.settings.eosConsoles = std::vector{def<EosDef>("Desk", "127.0.0.2")};
    app.reconcileEos();
    app.launchedAt = platform::monoNow() - 5s;
    app.eosCallbacks.at("Desk").onEvent("fault-timing", "Desk: no answer");
    rig.settle();
    EXPECT_TRUE(app.rows.empty());
    app.launchedAt = platform::monoNow() - 31s;
    app.wireDMXReceiver();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !app.rows.empty(); }));
    EXPECT_EQ(app.rows, (std::vector<Row>{{"eos", "FAULT", "Desk: no answer"}}));
    app.cameraLossTimer.reset();
}
