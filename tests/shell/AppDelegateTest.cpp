/*
 * Builds the application object on a preferences store in a temporary home and looks at its fields
 * straight after construction, once with nothing stored and once with two monitor preferences set.
 */
#include "shell/AppDelegate.h"
#include "support/TestSupport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

TEST(AppDelegate, FirstValuesWithNoUserDefaults) {
    testsupport::TempHome home;
    platform::UserDefaults defaults(platform::UserDefaults::standardPath());
    AppDelegate app(defaults);
    EXPECT_FALSE(app.enabled);
    EXPECT_FALSE(app.gateEnabled);
    EXPECT_FALSE(app.newestOnTop);
    EXPECT_TRUE(app.collapsedGroups.empty());
    EXPECT_TRUE(app.showWindowOnSetup);
    EXPECT_TRUE(app.activateOnSetup);
    EXPECT_EQ(app.instanceLockFD, -1);
    EXPECT_EQ(app.lastPresenceCount, -1);
    ASSERT_TRUE(app.actionQueue);
    EXPECT_EQ(app.actionQueue->label(), "parlane.actions");
    // Less-or-equal because two readings of the clock may give the same instant.
    EXPECT_LE(app.launchedAt, platform::monoNow());
}

TEST(AppDelegate, ReadsTheMonitorPreferences) {
    testsupport::TempHome home;
    platform::UserDefaults defaults(platform::UserDefaults::standardPath());
    // Both values go in before the object is built, since the test calls nothing on it afterwards
    // that could load them.
    defaults.setValue("Parlane.newestOnTop", true);
    defaults.setValue("Parlane.collapsedGroups", nlohmann::json::array({"Band", "House"}));
    AppDelegate app(defaults);
    EXPECT_TRUE(app.newestOnTop);
    EXPECT_EQ(app.collapsedGroups, (std::set<std::string>{"Band", "House"}));
}
