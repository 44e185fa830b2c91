// The apply cycle through the Settings part: an edit before the controls
// are filled only logs; the remote page's OSC address typed lights Apply,
// and Apply stores it, saves, applies and sums it up in one row; the
// summary row's text.
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/RemotePageView.h"
#include "ui/settings/SettingsApp.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using SettingsApplyOnHome = mainwindowtest::AppOnHome<SettingsApp>;

TEST_F(SettingsApplyOnHome, AnEditBeforeTheRefillOnlyLogs) {
    app.buildSettingsView();
    std::unique_ptr<QWidget> view(app.settingsView.data());
    const Settings before = app.doc.settings;
    const std::size_t rows = app.rows.size();
    app.settingsChanged();
    EXPECT_EQ(app.logLines.back(),
              "settingsChanged ignored: the settings controls have not been filled from the model yet");
    EXPECT_EQ(app.persisted, 0);
    EXPECT_EQ(app.rows.size(), rows);
    EXPECT_EQ(app.doc.settings.remoteEnableOSC, before.remoteEnableOSC);
}

TEST_F(SettingsApplyOnHome, TheRemoteAddressTypedLightsApplyAndApplyStoresIt) {
    app.buildSettingsView();
    std::unique_ptr<QWidget> view(app.settingsView.data());
    app.refreshSettingsUI();
    view->resize(1040, 660);
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    app.showSettings("remote");
    ASSERT_TRUE(app.remotePage);

    PlateField* field = app.remotePage->enableOSCField();
    PlateButton* apply = app.remotePage->applyButton();
    EXPECT_FALSE(apply->isEnabled());
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "/desk/live");
    EXPECT_TRUE(apply->isEnabled());
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(app.doc.settings.remoteEnableOSC, "/desk/live");
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_GE(app.persisted, 1);
    ASSERT_FALSE(app.rows.empty());
    EXPECT_EQ(app.rows.back().message.rfind("settings applied: OSC-in ", 0), 0u) << app.rows.back().message;
}

TEST(SettingsSummary, SaysWhatIsOnAndWhatIsOff) {
    Settings s;
    s.oscInEnabled = true;
    s.oscInPort = 57130;
    s.oscDestinations.resize(2);
    EXPECT_EQ(SettingsPage::settingsSummary(s),
              "settings applied: OSC-in on :57130 · 2 OSC dest(s) · videohub off · remote enable off / disable off");
    s.oscInEnabled = false;
    s.oscDestinations.clear();
    s.videohubEnabled = true;
    s.videohubHost = "127.0.0.9";
    EXPECT_EQ(SettingsPage::settingsSummary(s),
              "settings applied: OSC-in off · 0 OSC dest(s) · videohub 127.0.0.9 · remote enable off / disable off");
}

}  // namespace
