// A device that takes every connection and then does not answer as it must,
// as the Monitor shows it: a HyperDeck that greets each connection and then
// turns it away, a GPIO box that answers with garbage, a GALAXY peer that
// says a few bytes that answer nothing and hangs up. The live clients the
// reconcile makes, their times cut short, against their fakes on 127.0.0.1:
// over many retries each fault is one FAULT row and nothing says the device
// is back; the deck's and the box's later failures go to the session log;
// once the device answers properly, one "resolved" row says so.
#include "OrchestrationApp.h"

#include "support/TcpFake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

using namespace orch;
using namespace std::chrono_literals;

namespace {

struct TurnedAwayCase {
    std::string label;
    std::string script;
    // The fake's commands: how it turns the client away, and how it then
    // answers properly.
    std::string turnAway, answer;
    // Puts the one device of the case into the show, the fake at this
    // address, and reconciles.
    std::function<void(OrchestrationApp&, const std::string& at)> declare;
    // The source of the device's rows.
    std::string source;
    // The FAULT rows' texts while it turns the client away, in order.
    std::function<std::vector<std::string>(const std::string& at)> faults;
    // The failure that every retry ends in, when the session log has each
    // one after the first.
    std::function<std::optional<std::string>(const std::string& at)> repeated;
    // The "resolved: " rows once it answers, sorted.
    std::function<std::vector<std::string>(const std::string& at)> resolved;
    std::function<void(OrchestrationApp&)> drop;
};

std::vector<std::string> turnedAwayRows(const OrchestrationApp& app, const std::string& source,
                                        const std::function<bool(const Row&)>& which) {
    std::vector<std::string> texts;
    for (const auto& r : app.rows)
        if (std::get<0>(r) == source && which(r)) texts.push_back(std::get<2>(r));
    return texts;
}

std::string turnedAwaySaid(const OrchestrationApp& app) {
    std::string text = "rows:\n";
    for (const auto& [source, proto, message] : app.rows) text += "  " + source + " " + proto + " " + message + "\n";
    text += "session log:\n";
    for (const auto& l : app.logLines) text += "  " + l + "\n";
    return text;
}

}  // namespace

TEST(DeviceTurnedAway, ADeviceThatConnectsButDoesNotAnswerIsOneOutageUntilItDoes) {
    const std::vector<TurnedAwayCase> cases = {
        {"hyperdeck greeting, then turning away", "hyperdeck_fake.py", "held greeted", "free",
         [](OrchestrationApp& app, const std::string& at) {
             app.doc.settings.hyperdecks = std::vector{def<HyperDeckDef>("Deck", at)};
             app.reconcileHyperDecks();
         },
         "Deck",
         [](const std::string&) { return std::vector<std::string>{"hyperdeck 'Deck': 120 connection rejected"}; },
         [](const std::string&) { return std::optional<std::string>("hyperdeck 'Deck': 120 connection rejected"); },
         [](const std::string& at) {
             return std::vector<std::string>{"resolved: hyperdeck 'Deck' is answering at " + at};
         },
         [](OrchestrationApp& app) {
             app.doc.settings.hyperdecks = std::vector<HyperDeckDef>{};
             app.reconcileHyperDecks();
         }},
        {"GPIO box answering with garbage", "modbus_fake.py", "answer garbage", "answer ok",
         [](OrchestrationApp& app, const std::string& at) {
             GPIOBoxDef box = def<GPIOBoxDef>("Box", at);
             box.inputs = 8;
             app.doc.settings.gpioBoxes = std::vector{box};
             app.reconcileGPIO();
         },
         "gpio",
         [](const std::string& at) {
             return std::vector<std::string>{
                 "GPIO box 'Box': reading inputs \u2014 the box answered a different question",
                 "GPIO box 'Box': " + at +
                     " is not speaking Modbus TCP \u2014 check the box is set to Modbus TCP, not RTU over TCP"};
         },
         [](const std::string& at) {
             return std::optional<std::string>(
                 "GPIO box 'Box': " + at +
                 " is not speaking Modbus TCP \u2014 check the box is set to Modbus TCP, not RTU over TCP");
         },
         [](const std::string& at) {
             // The read's own fault ends apart from the connection's.
             return std::vector<std::string>{"resolved: GPIO box 'Box' inputs are being read",
                                             "resolved: GPIO box 'Box' is answering at " + at};
         },
         [](OrchestrationApp& app) {
             app.doc.settings.gpioBoxes = std::vector<GPIOBoxDef>{};
             app.reconcileGPIO();
         }},
        {"GALAXY peer saying what answers nothing", "galaxy_fake.py", "babble on", "babble off",
         [](OrchestrationApp& app, const std::string& at) {
             auto gal = def<GalaxyDevice>("Gal", "127.0.0.1");
             gal.port = static_cast<std::uint16_t>(std::stoi(at.substr(at.rfind(':') + 1)));
             app.doc.settings.galaxies = std::vector{gal};
             app.reconcileGalaxies();
         },
         "galaxy", [](const std::string&) { return std::vector<std::string>{"galaxy 'Gal' dropped"}; },
         [](const std::string&) { return std::optional<std::string>(); },
         [](const std::string&) {
             return std::vector<std::string>{"resolved: galaxy 'Gal' is answering at 127.0.0.1"};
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
        ASSERT_TRUE(fake.command(c.turnAway));
        const std::string at = "127.0.0.1:" + std::to_string(fake.port());
        Rig rig;
        auto& app = *rig.app;
        const auto refusal = app.deviceFactories.virtualRefusal;
        app.deviceFactories = DeviceFactories::live();
        app.deviceFactories.virtualRefusal = refusal;
        // Retries a tenth of a second or so apart; a connect a loaded
        // machine is slow to make is not a failure of this case.
        app.deviceFactories.hyperdeck = [](const HyperDeckDef& d, DeviceFactories::Callbacks cb) {
            HyperDeckClient::Timing t;
            t.retryBase = 0.05;
            t.retryCap = 0.2;
            auto deck = std::make_shared<HyperDeckClient>(d.name, d.host, t);
            deck->onEvent = std::move(cb.onEvent);
            deck->onState = std::move(cb.onState);
            deck->start();
            return deck;
        };
        // Pinged soon enough to answer within the case.
        app.deviceFactories.galaxy = [](const GalaxyDevice& d, DeviceFactories::GalaxyCallbacks cb) {
            GalaxyClient::Timing t;
            t.retryBase = 0.05;
            t.retryCap = 0.2;
            t.pingEvery = 0.1;
            auto gal = std::make_shared<GalaxyClient>(d, t);
            gal->onLog = std::move(cb.onLog);
            gal->onEvent = std::move(cb.onEvent);
            gal->onState = std::move(cb.onState);
            gal->start();
            return gal;
        };
        app.deviceFactories.gpio = [](const GPIOBoxDef& d, ModbusClient::Options options, ModbusClient::Callbacks cb) {
            options.timing.retryBase = 0.05;
            options.timing.retryCap = 0.2;
            return ModbusClient::start(d.name, d.host, options, std::move(cb));
        };
        // Past the settling time after launch: nothing is held back.
        app.launchedAt = platform::monoNow() - 31s;
        c.declare(app, at);

        const auto isFault = [](const Row& r) { return std::get<1>(r) == "FAULT"; };
        const auto isResolved = [](const Row& r) { return std::get<2>(r).rfind("resolved:", 0) == 0; };
        // Many connections, each turned away: the failures after the first
        // are in the session log.
        ASSERT_TRUE(testsupport::waitUntil([&] { return fake.accepted() >= 6; }, 30s)) << turnedAwaySaid(app);
        if (const auto repeated = c.repeated(at)) {
            EXPECT_TRUE(testsupport::waitUntil([&] {
                return std::ranges::any_of(app.logLines,
                                           [&](const std::string& l) { return l.rfind(*repeated, 0) == 0; });
            })) << turnedAwaySaid(app);
        }
        rig.settle();
        EXPECT_EQ(turnedAwayRows(app, c.source, isFault), c.faults(at)) << turnedAwaySaid(app);
        EXPECT_EQ(turnedAwayRows(app, c.source, isResolved), std::vector<std::string>{}) << turnedAwaySaid(app);

        ASSERT_TRUE(fake.command(c.answer));
        const auto resolved = c.resolved(at);
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return turnedAwayRows(app, c.source, isResolved).size() >= resolved.size(); }, 30s))
            << turnedAwaySaid(app);
        rig.settle();
        // The read's end and the connection's, in whichever order the box
        // answers the two reads.
        auto resolvedRows = turnedAwayRows(app, c.source, isResolved);
        std::ranges::sort(resolvedRows);
        EXPECT_EQ(resolvedRows, resolved) << turnedAwaySaid(app);
        EXPECT_EQ(turnedAwayRows(app, c.source, isFault), c.faults(at)) << turnedAwaySaid(app);

        c.drop(app);
        rig.settle();
    }
}
