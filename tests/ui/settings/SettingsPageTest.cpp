// The Settings part's way to its tab and its apply cycle, on a stand-in
// application: every road to the tab ends any edit first and shows tab 2;
// each build makes a new view; applying the settings opens OSC input on
// the stored port, where a message is heard.
#include "support/LibloTools.h"
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/settings/SettingsApp.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using SettingsPageOnHome = mainwindowtest::AppOnHome<SettingsApp>;

TEST_F(SettingsPageOnHome, EveryRoadToTheTabEndsTheEditAndShowsTheSettingsTab) {
    app.showSettings("listen");
    app.gotoNetworkSettings();
    app.showSettings("no such page");
    EXPECT_EQ(app.tabsShown, (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(app.editsEnded, 3);
}

TEST_F(SettingsPageOnHome, EachBuildMakesANewViewAndTheOldOneGoesWithItsWindow) {
    app.buildSettingsView();
    std::unique_ptr<QWidget> first(app.settingsView.data());
    ASSERT_TRUE(first);
    app.buildSettingsView();
    std::unique_ptr<QWidget> second(app.settingsView.data());
    ASSERT_TRUE(second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(second->objectName(), "settingsView");
    // Nothing to fill and no window yet: refreshing is harmless.
    app.refreshSettingsUI();
}

TEST_F(SettingsPageOnHome, TheRemoteStatusLineIsPlainTextAndOnlyWhileItsLabelLives) {
    app.showRemoteOSCStatus();  // no label yet: nothing to write
    auto label = std::make_unique<QLabel>();
    label->setTextFormat(Qt::RichText);
    app.remoteOSCStatusLabel = label.get();
    app.showRemoteOSCStatus();
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text().toStdString(), app.remoteOSCStatus());
    EXPECT_EQ(label->toolTip(), label->text());
    label.reset();
    app.showRemoteOSCStatus();  // the label has gone with its window
}

TEST_F(SettingsPageOnHome, ApplyingTheSettingsOpensOSCInputOnTheStoredPort) {
    const int port = testsupport::freeUdpPort();
    app.doc.settings.oscInEnabled = true;
    app.doc.settings.oscInPort = static_cast<std::uint16_t>(port);
    app.machine.ifaceRules = {IfaceRule{.name = "lo"}};
    app.applySettings();
    ASSERT_FALSE(app.oscInBindFailed);
    const std::size_t before = app.rows.size();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        testsupport::oscsend("osc.udp://127.0.0.1:" + std::to_string(port), "/settings/heard", {"i", "1"});
        return app.rows.size() > before;
    })) << "no row for a message sent to the OSC-in port";
}

}  // namespace
