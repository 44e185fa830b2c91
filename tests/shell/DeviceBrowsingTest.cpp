// Bonjour browsing follows the window, through the real start-up: a
// discovery that only records when it is told to start and stop stands in
// for the one made with the application object. The Settings tab on screen
// starts it once; another tab stops it at once; a hidden window stops it at
// the next supervision tick; the virtual-network switch restarts it.
#include "shell/WindowTestSupport.h"

#include <string>
#include <vector>

using shelltest::Window;

namespace {

struct RecordingDiscovery : CameraDiscovery {
    std::vector<std::string> calls;
    void startBrowsing() override { calls.push_back("start"); }
    void stopBrowsing() override { calls.push_back("stop"); }
};

struct DeviceBrowsing : Window {
    std::shared_ptr<RecordingDiscovery> recording = std::make_shared<RecordingDiscovery>();
    DeviceBrowsing() {
        app->discovery = recording;
        app->applicationDidFinishLaunching();  // an empty show, no file: it opens on Settings
    }
    using Calls = std::vector<std::string>;
};

TEST_F(DeviceBrowsing, BrowsingRunsOnlyWhileSettingsIsOnScreen) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    ASSERT_EQ(app->selectedTab, 2);
    // The start-up installed the discovery's callbacks.
    EXPECT_TRUE(recording->onFound && recording->onService && recording->onStatus);
    EXPECT_EQ(recording->calls, Calls{"start"});
    EXPECT_TRUE(app->discoveryBrowsing);
    // Asked again with nothing changed: nothing more.
    app->updateCameraDiscovery();
    app->supervisionTick();
    EXPECT_EQ(recording->calls, Calls{"start"});

    // Another tab: stopped at once.
    QTest::mouseClick(button("Monitor"), Qt::LeftButton);
    EXPECT_EQ(app->selectedTab, 0);
    EXPECT_EQ(recording->calls, (Calls{"start", "stop"}));
    EXPECT_FALSE(app->discoveryBrowsing);

    // Back on Settings, then the window hidden: browsing goes at the next
    // tick, not before.
    app->showSettings("network");
    EXPECT_EQ(recording->calls, (Calls{"start", "stop", "start"}));
    app->window->hide();
    EXPECT_EQ(recording->calls.size(), 3u);
    app->supervisionTick();
    EXPECT_EQ(recording->calls, (Calls{"start", "stop", "start", "stop"}));

    // Shown again and the virtual-network switch flipped: stopped and
    // started again at once, so it browses under the new choice.
    app->window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    app->updateCameraDiscovery();
    ASSERT_EQ(recording->calls.back(), "start");
    const bool virtualBefore = app->machine.virtualNetworksOn();
    app->toggleVirtualNetworks();
    EXPECT_EQ(app->machine.virtualNetworksOn(), !virtualBefore);
    EXPECT_EQ(recording->calls, (Calls{"start", "stop", "start", "stop", "start", "stop", "start"}));
    EXPECT_EQ(app->discovery->allowVirtual.load(), !virtualBefore);

    // Off Settings the switch does not start it.
    app->showSettings("network");
    QTest::mouseClick(button("Monitor"), Qt::LeftButton);
    const auto before = recording->calls.size();
    app->toggleVirtualNetworks();
    EXPECT_EQ(recording->calls.size(), before);
}

}  // namespace
