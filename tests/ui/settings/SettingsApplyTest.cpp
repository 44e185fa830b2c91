// The apply cycle through the Settings part: an edit before the controls
// are filled only logs; the remote page's OSC address typed lights Apply,
// and Apply stores it, saves, applies and sums it up in one row; the
// summary row's text; a refresh fills the tables with what was made
// elsewhere.
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/RemotePageView.h"
#include "ui/settings/SettingsApp.h"
#include "ui/settings/SettingsTable.h"

#include <QComboBox>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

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

// A number typed beyond its range is stored clamped, and once the edit is
// applied its field reads what is stored.
TEST_F(SettingsApplyOnHome, ANumberTypedBeyondItsRangeReadsAsStoredOnceApplied) {
    app.buildSettingsView();
    std::unique_ptr<QWidget> view(app.settingsView.data());
    app.refreshSettingsUI();
    view->resize(1040, 660);
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    const struct {
        const char* page;
        const char* field;
        const char* before;
        const char* typed;
        const char* shown;
        std::function<std::optional<std::int64_t>(const Settings&)> stored;
    } cases[] = {
        {"network", "sacnPriorityField", "100", "999", "200", [](const Settings& s) { return s.sacnPriority; }},
        {"aliases", "mscFmtField", "127", "300", "127", [](const Settings& s) { return s.mscOutFormat; }},
        {"show", "debounceField", "100", "20000", "10000", [](const Settings& s) { return s.debounceMs; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        app.showSettings(c.page);
        auto* field = view->findChild<PlateField*>(c.field);
        ASSERT_TRUE(field);
        ASSERT_EQ(field->text().toStdString(), c.before);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, c.typed);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(c.stored(app.doc.settings), std::stoll(c.shown));
        EXPECT_EQ(field->text().toStdString(), c.shown);
        ASSERT_FALSE(app.rows.empty());
        EXPECT_EQ(app.rows.back().message.rfind("settings applied: ", 0), 0u) << app.rows.back().message;
    }
}

// A destination and devices made while the tab stood (the cue editor makes
// them inline and then refreshes the controls) are in their tables at once;
// the found table, the camera-link sheet and the scan interfaces are filled
// again with them.
TEST_F(SettingsApplyOnHome, ARefreshShowsInTheTablesWhatWasMadeElsewhere) {
    app.buildSettingsView();
    std::unique_ptr<QWidget> view(app.settingsView.data());
    app.refreshSettingsUI();
    ASSERT_TRUE(app.destTable && app.vhTable && app.camTable && app.galTable && app.discTable && app.scanIfacePopup);
    EXPECT_EQ(app.destTable->model()->rowCount(), 0);
    EXPECT_EQ(app.vhTable->model()->rowCount(), 0);

    auto& s = app.doc.settings;
    s.oscDestinations.push_back(OSCDestination{"Lights", "127.0.0.1", 53000, std::nullopt});
    s.videohubs = std::vector<VideohubDef>{{"Router", "127.0.0.1:9990", {}, {}, {}}};
    s.cameras = std::vector<CameraDef>{{"Cam", "127.0.0.2", {}, {}, {}}};
    s.galaxies = std::vector<GalaxyDevice>{GalaxyDevice{.name = "Galaxy", .host = "127.0.0.3"}};
    app.discovered.push_back(
        CameraDiscovery::Found{"127.0.0.4", "URSA", "8.0", true, "scan", std::string("Cam B"), std::nullopt});
    app.knownIfaces.push_back(NetInterface{"eth7", "Ethernet", "127.0.0.5", "255.255.255.0"});
    const int sheetReloads = app.linkSheetReloads;

    app.refreshSettingsUI();
    EXPECT_EQ(app.destTable->model()->rowCount(), 1);
    EXPECT_EQ(app.vhTable->model()->rowCount(), 1);
    EXPECT_EQ(app.camTable->model()->rowCount(), 1);
    EXPECT_EQ(app.galTable->model()->rowCount(), 1);
    EXPECT_EQ(app.discTable->model()->rowCount(), 1);
    EXPECT_EQ(app.linkSheetReloads, sheetReloads + 1);
    EXPECT_GE(app.scanIfacePopup->findData(QString("eth7")), 0);
    EXPECT_TRUE(app.settingsUIReady);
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
