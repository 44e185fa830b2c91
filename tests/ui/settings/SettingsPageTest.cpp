// The Settings part's way to its tab and its apply cycle, on a stand-in
// application: every road to the tab ends any edit first and shows tab 2;
// each build makes a new view; applying the settings opens OSC input on
// the stored port, where a message is heard.
#include "support/LibloTools.h"
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/settings/SettingsApp.h"

#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"

#include <QLabel>
#include <QLayout>
#include <QTest>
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
    // No tab built yet: the page stays where it was.
    EXPECT_EQ(app.settingsSubTab, 0);
    app.buildSettingsView();
    std::unique_ptr<QWidget> view(app.settingsView.data());
    app.showSettings("listen");
    EXPECT_EQ(app.settingsSubTab, 1);
    app.showSettings("Listen");
    EXPECT_EQ(app.settingsSubTab, 1);
}

TEST_F(SettingsPageOnHome, TheBarTheNextStepsAndTheJumpToThePortField) {
    app.buildSettingsView();
    std::unique_ptr<QWidget> view(app.settingsView.data());
    view->resize(1040, 660);
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    ASSERT_EQ(app.settingsSubTabs.size(), 5u);

    QTest::mouseClick(app.settingsSubTabs[2], Qt::LeftButton);
    EXPECT_EQ(app.settingsSubTab, 2);
    EXPECT_EQ(app.clamps, 1);
    EXPECT_TRUE(app.settingsGroupViews[1]->isHidden());
    EXPECT_FALSE(app.settingsGroupViews[2]->isHidden());
    EXPECT_EQ(app.settingsSubTabs[2]->kind(), PlateButton::Kind::prominent);
    EXPECT_EQ(app.settingsSubTabs[0]->kind(), PlateButton::Kind::normal);

    auto* toCues = view->findChild<PlateButton*>("next:cues");
    ASSERT_TRUE(toCues);
    QTest::mouseClick(toCues, Qt::LeftButton);
    EXPECT_EQ(app.tabsShown, std::vector<int>{1});
    EXPECT_EQ(app.settingsSubTab, 2);  // the Cues tab, the page kept

    // The port field is the listen page's; until it exists the jump only
    // opens the page.
    app.jumpToOSCInPort();
    EXPECT_EQ(app.settingsSubTab, 1);
    auto* port = new PlateField;
    app.settingsGroupViews[1]->layout()->addWidget(port);
    app.oscInPortField = port;
    app.settingsSubTab = 0;
    app.jumpToOSCInPort();
    EXPECT_EQ(app.settingsSubTab, 1);
    EXPECT_TRUE(testsupport::waitUntil([&] { return port->hasFocus(); }));
}

TEST_F(SettingsPageOnHome, EachBuildMakesANewViewAndTheOldOneGoesWithItsWindow) {
    app.refreshSettingsUI();  // before any build: nothing to fill
    EXPECT_FALSE(app.settingsUIReady);
    app.buildSettingsView();
    std::unique_ptr<QWidget> first(app.settingsView.data());
    ASSERT_TRUE(first);
    app.buildSettingsView();
    std::unique_ptr<QWidget> second(app.settingsView.data());
    ASSERT_TRUE(second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(second->objectName(), "settingsView");
    // The controls count as filled only from the refresh after a build on.
    EXPECT_FALSE(app.settingsUIReady);
    app.refreshSettingsUI();
    EXPECT_TRUE(app.settingsUIReady);
    app.buildSettingsView();
    std::unique_ptr<QWidget> third(app.settingsView.data());
    EXPECT_FALSE(app.settingsUIReady);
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
