// Applying the settings, step by step: the beacon is configured and told
// the gate and the show's file, the send gate is set and OSC input and DMX
// configured before any kind of device client is brought in line, the
// kinds in their fixed order, and the device status refreshed last; each
// step once. The beacon's line about its interfaces is a row while the
// application lives and nothing after.
#include "net/NetIfaces.h"
#include "net/VirtualGate.h"
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/mainwindow/MonRow.h"
#include "ui/settings/SettingsApp.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// What the running parts held when one step of the apply was seen.
struct ApplyStepSeen {
    std::string step;
    HealthBeacon::Config beacon;
    HealthBeacon::Fields fields;
    bool gateAllowed = false;
    std::optional<bool> gateSaysOffIsOn;  // the switched-off interface
    std::optional<bool> gateSaysOtherIsOn;
    bool oscInConfigured = false;
};

ApplyStepSeen applyStepSeen(const SettingsApp& app, const std::string& step) {
    ApplyStepSeen seen{.step = step, .beacon = app.beacon.config(), .fields = app.beacon.fields()};
    seen.gateAllowed = VirtualGate::allowed();
    if (auto test = VirtualGate::interfaceIsOn()) {
        seen.gateSaysOffIsOn = (*test)("eth9");
        seen.gateSaysOtherIsOn = (*test)("eth0");
    }
    seen.oscInConfigured = app.oscInCurrent.has_value();
    return seen;
}

// Where the gate is left between tests: as a program that has applied no
// settings.
struct ApplyGateReset {
    ~ApplyGateReset() {
        VirtualGate::setAllowed(false);
        VirtualGate::setInterfaceIsOn(std::nullopt);
    }
};

TEST(SettingsApplySteps, TheStepsInOrderWithTheShowsAndThisMachinesValues) {
    struct Case {
        std::string name;
        std::function<void(SettingsApp&)> set;
        HealthBeacon::Config beacon;
        std::string doc;
        bool gate;
        bool virtualNetworks;
    };
    const std::vector<Case> cases = {
        {"nothing set", [](SettingsApp&) {}, {true, 57131, std::nullopt, false}, "unsaved", false, false},
        {"all as stored",
         [](SettingsApp& app) {
             auto& s = app.doc.settings;
             s.beaconEnabled = false;
             s.beaconPort = 6000;
             s.beaconInterfaces = "eth0, lo";
             app.machine.virtualNetworks = true;
             app.file = "/shows/Gala Night.parlane";
             app.enabled = true;
         },
         {false, 6000, "eth0, lo", true},
         "Gala Night.parlane",
         true,
         true},
        {"port 0 stored, virtual networks from the rules",
         [](SettingsApp& app) {
             app.doc.settings.beaconEnabled = true;
             app.doc.settings.beaconPort = 0;
             app.machine.ifaceRules.push_back(IfaceRule{.name = "zt3jnkd2sd"});
             app.file = "/shows/plain";
         },
         {true, 57131, std::nullopt, true},
         "plain",
         false,
         true},
    };
    const std::vector<std::string> order = {
        "applyDMXConfig", "reconcileVideohubs", "reconcileHyperDecks", "reconcileGalaxies", "reconcilePTZ",
        "reconcileHELO",  "reconcileEos",       "reconcileGPIO",       "reconcileCameras",  "refreshDeviceStatus",
    };
    ApplyGateReset gateReset;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ApplyStepSeen> seen;  // outlives the application that writes it
        testsupport::TempHome home;
        platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
        SettingsApp app{defaults};
        app.machine.virtualNetworks.reset();
        app.machine.ifaceRules = {IfaceRule{.name = "eth9", .enabled = false}};
        c.set(app);
        // What the beacon held before: the fields the apply does not give
        // stay as they were, and nothing is sent at once.
        app.beacon.update(std::nullopt, "in: /go", "out: /fire", "old.parlane", 7, "[]");
        const int pokes = app.beacon.pokes();
        // The gate as the opposite of what the apply must set.
        VirtualGate::setAllowed(!c.virtualNetworks);
        VirtualGate::setInterfaceIsOn(std::nullopt);

        app.ifaceSource.all = [&app, &seen] {
            seen.push_back(applyStepSeen(app, "applyDMXConfig"));
            return NetIfaces::all();
        };
        app.onHook = [&app, &seen](const std::string& step) { seen.push_back(applyStepSeen(app, step)); };
        app.applySettings();

        std::vector<std::string> steps;
        for (const auto& s : seen) steps.push_back(s.step);
        EXPECT_EQ(steps, order);
        // Everything before the first device step had been done by then.
        for (const auto& s : seen) {
            SCOPED_TRACE(s.step);
            EXPECT_EQ(s.beacon, c.beacon);
            EXPECT_EQ(s.fields.enabled, c.gate);
            EXPECT_EQ(s.fields.doc, c.doc);
            EXPECT_EQ(s.gateAllowed, c.virtualNetworks);
            EXPECT_EQ(s.gateSaysOffIsOn, std::optional<bool>(false));
            EXPECT_EQ(s.gateSaysOtherIsOn, std::optional<bool>(true));
            EXPECT_TRUE(s.oscInConfigured);
        }
        const auto fields = app.beacon.fields();
        EXPECT_EQ(fields.lastIn, "in: /go");
        EXPECT_EQ(fields.lastOut, "out: /fire");
        EXPECT_EQ(fields.count, 7);
        EXPECT_EQ(fields.decks, "[]");
        EXPECT_EQ(app.beacon.pokes(), pokes);
        // The beacon has said nothing of its interfaces, so the line is not
        // refreshed by the apply itself.
        EXPECT_EQ(app.wireLabelRefreshes, 0);
        EXPECT_TRUE(app.beacon.onWires);
    }
}

using SettingsApplyStepsOnHome = mainwindowtest::AppOnHome<SettingsApp>;

TEST_F(SettingsApplyStepsOnHome, TheBeaconsLineIsARowWordedWithTheSwitchAsItStands) {
    ApplyGateReset gateReset;
    app.applySettings();
    ASSERT_TRUE(app.beacon.onWires);
    app.beacon.onWires({"lo", "eth0"});
    ASSERT_FALSE(app.rows.empty());
    EXPECT_EQ(app.rows.back().source, "beacon");
    EXPECT_EQ(app.rows.back().proto, "system");
    EXPECT_EQ(app.rows.back().message, "Watchkeep beacon: sent via eth0");
    EXPECT_EQ(app.rows.back().triggered, "");
    EXPECT_EQ(app.wireLabelRefreshes, 1);

    // Switched off since: the next change of interfaces says so.
    app.doc.settings.beaconEnabled = false;
    app.beacon.onWires({"lo"});
    EXPECT_EQ(app.rows.back().message, "Watchkeep beacon: off");
    EXPECT_EQ(app.wireLabelRefreshes, 2);
}

TEST(SettingsApplySteps, TheBeaconsLineAfterTheApplicationIsGoneDoesNothing) {
    ApplyGateReset gateReset;
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    auto app = std::make_unique<SettingsApp>(defaults);
    app->applySettings();
    auto onWires = app->beacon.onWires;
    ASSERT_TRUE(onWires);
    app.reset();
    // Under the address sanitizer a row written into the freed object fails
    // the test here.
    onWires({"eth0"});
    onWires({});
}

}  // namespace
