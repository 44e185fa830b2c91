/*
 * Drives the launch-at-login sync against a config folder of the test's own and checks its two
 * results: the desktop entry on disk and the text on the status label. The flag passed to the sync
 * separates a launch, which may write an entry but leaves one it no longer wants, from Settings,
 * which also removes it. A refused write must end in a FAULT row as well as in the label. The last
 * test checks the status wording alone, without an app.
 */
#include "shell/ShellTestSupport.h"

#include <QLabel>

#include <fstream>

namespace fs = std::filesystem;
using platform::LoginItem;

namespace {
struct LaunchAtLogin : shelltest::Home {
    fs::path entry() const { return home.configDir() / "autostart" / "parlane.desktop"; }
};
} // namespace

TEST_F(LaunchAtLogin, TheEntryFollowsTheMachineSettingAndTheStatusLineSaysSo) {
    auto app = makeApp();
    QLabel label;
    app->loginStatusLabel = &label;
    // Reads the label by reference, so each call checks what the latest sync wrote.
    auto shows = [&](const std::string& text) {
        EXPECT_EQ(label.text().toStdString(), text);
        EXPECT_EQ(label.toolTip().toStdString(), text);
    };

    app->syncLoginItem(false);
    EXPECT_FALSE(fs::exists(entry()));
    shows("· off");

    app->machine.launchAtLogin = true;
    app->syncLoginItem(false);
    ASSERT_TRUE(fs::exists(entry()));
    std::ifstream in(entry());
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find(LoginItem::currentExecutable().string()), std::string::npos) << text;
    shows("· registered — Parlane will launch when you log in");

    // Switched off: the launch leaves the entry; only Settings removes it.
    app->machine.launchAtLogin = false;
    app->syncLoginItem(false);
    EXPECT_TRUE(fs::exists(entry()));
    app->syncLoginItem(true);
    EXPECT_FALSE(fs::exists(entry()));
    shows("· off");
    EXPECT_TRUE(messages(*app, "FAULT").empty());

    // An entry whose program is gone.
    fs::create_directories(entry().parent_path());
    // The temporary stream closes at the end of this statement, so the entry is complete on disk
    // before the sync reads it.
    std::ofstream(entry()) << "[Desktop Entry]\nType=Application\nExec=\"" << (home.path() / "gone").string() << "\"\n";
    app->syncLoginItem(false);
    shows("· the system cannot find this copy of Parlane — switch this off and on so that logging in starts this "
          "copy");
    // Switched on again: this copy takes the entry over.
    app->machine.launchAtLogin = true;
    app->syncLoginItem(false);
    shows("· registered — Parlane will launch when you log in");
}

TEST_F(LaunchAtLogin, ARefusedRegistrationIsAFaultAndTheStatusSaysSeeTheLog) {
    // The autostart folder's place is taken by a file.
    fs::create_directories(home.configDir());
    // A plain file under that name makes writing parlane.desktop beneath it fail, even for root,
    // which permission bits would not.
    std::ofstream(home.configDir() / "autostart") << "x";
    auto app = makeApp();
    QLabel label;
    app->loginStatusLabel = &label;
    app->machine.launchAtLogin = true;
    app->syncLoginItem(false);
    auto faults = messages(*app, "FAULT");
    ASSERT_EQ(faults.size(), 1u);
    // rfind with position 0 tests for a prefix; the size check after it demands that a reason
    // follows.
    EXPECT_EQ(faults[0].rfind("launch at login could not be enabled: ", 0), 0u) << faults[0];
    EXPECT_GT(faults[0].size(), std::string("launch at login could not be enabled: ").size());
    EXPECT_EQ(label.text().toStdString(), "· not registered — see the log");
}

TEST(LaunchAtLoginTexts, EveryStatus) {
    using S = LoginItem::Status;
    // The second argument is whether the setting is on: unregistered reads as off when nobody
    // asked for it, and as a failure when someone did.
    EXPECT_EQ(AppDelegate::loginItemStatusText(S::notRegistered, false), "· off");
    EXPECT_EQ(AppDelegate::loginItemStatusText(S::notRegistered, true), "· not registered — see the log");
    EXPECT_EQ(AppDelegate::loginItemStatusText(S::enabled, false), "· registered — Parlane will launch when you log in");
    EXPECT_EQ(AppDelegate::loginItemStatusText(S::requiresApproval, true),
              "· WAITING FOR APPROVAL — allow Parlane in your desktop's startup applications settings, or it will not "
              "launch after a reboot");
    EXPECT_EQ(AppDelegate::loginItemStatusText(static_cast<S>(99), true), "· unknown state");
}
