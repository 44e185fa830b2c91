// Following devices by MAC address on the stand-in application: one ARP
// table applied says what changed in rows, saves once, reconciles the seven
// followable kinds once (cameras first, GPIO boxes never) and reloads the
// device tables unless their window is being typed in; a quiet table only
// refreshes the found lists; the PTZOptics row comes once; and the tick
// starts one reading at a time, only when there is something to follow or
// the Settings tab is on screen. The tables are data handed in: nothing is
// dialled (the reconciles are counted, not run).
#include "devices/video/VideohubClient.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/DeviceTablesUI.h"
#include "ui/settings/SettingsApp.h"
#include "ui/settings/SettingsTable.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kFollowReconciles = {"reconcileCameras", "reconcileVideohubs", "reconcileHyperDecks",
                                                    "reconcileGalaxies", "reconcilePTZ",       "reconcileHELO",
                                                    "reconcileEos"};

// A hub client in the given state, as the reached set reads it.
struct MACFollowStateHub : VideohubClient {
    MACFollowStateHub(std::string name, State state) : VideohubClient(std::move(name), Inert{}) {
        Snapshot s;
        s.state = state;
        publish(s);
    }
};

struct MACFollowApp : mainwindowtest::PlatedAppOnHome<SettingsApp> {
    // The readings the tick started, each waiting for its table.
    std::vector<std::function<void(MACFollow::Table)>> readings;

    void SetUp() override {
        app.readARPTable = [this](std::function<void(MACFollow::Table)> done) { readings.push_back(std::move(done)); };
        app.settingsOnScreen = false;
        VideohubDef hub;
        hub.name = "Hub";
        hub.host = "10.0.0.5:9990";
        hub.mac = "02:00:00:00:00:07";
        VideohubDef fresh;
        fresh.name = "Fresh";
        fresh.host = "10.0.0.8";
        app.doc.settings.videohubs = std::vector{hub, fresh};
        GPIOBoxDef box;
        box.name = "Box";
        box.host = "10.0.0.30";
        app.doc.settings.gpioBoxes = std::vector{box};
    }

    std::vector<std::tuple<std::string, std::string, std::string>> rows() const {
        std::vector<std::tuple<std::string, std::string, std::string>> out;
        for (const MonRow& r : app.rows) out.emplace_back(r.source, r.proto, r.message);
        return out;
    }
};

}  // namespace

// The hub "Hub" moved and "Fresh" learnt in one table: two rows in list
// order, one save, the seven reconciles once in their order, no GPIO box
// reconcile, no status pass of its own.
TEST_F(MACFollowApp, OneTableThatChangesSaysSoSavesOnceAndReconcilesCamerasFirst) {
    app.applyARP({{"10.0.0.7", "02:00:00:00:00:07"}, {"10.0.0.8", "02:00:00:00:00:08"}}, {"Fresh"});
    const auto& hubs = *app.doc.settings.videohubs;
    EXPECT_EQ(hubs[0].host, "10.0.0.7:9990");
    EXPECT_EQ(hubs[1].mac, "02:00:00:00:00:08");
    EXPECT_EQ(rows(), (std::vector<std::tuple<std::string, std::string, std::string>>{
                          {"device", "system",
                           "videohub 'Hub' (02:00:00:00:00:07) is not answering at 10.0.0.5 and that MAC is now at "
                           "10.0.0.7 \u2014 following it"},
                          {"device", "system",
                           "videohub 'Fresh' is 02:00:00:00:00:08 at 10.0.0.8 \u2014 following it by MAC from now "
                           "on"}}));
    EXPECT_EQ(app.persisted, 1);
    EXPECT_EQ(app.hooksCalled, kFollowReconciles);
}

// Nothing to learn or move: no row, no save, no reconcile; the catalogue
// makers the table shows are still taken, and the same table again leaves
// them as they are.
TEST_F(MACFollowApp, AQuietTableOnlyRefreshesTheFoundLists) {
    const MACFollow::Table table = {{"10.0.0.5", "02:00:00:00:00:07"}, {"10.0.0.40", "7c:2e:0d:00:00:40"}};
    app.applyARP(table, {"Hub"});
    EXPECT_TRUE(app.rows.empty());
    EXPECT_EQ(app.persisted, 0);
    EXPECT_TRUE(app.hooksCalled.empty());
    ASSERT_EQ(app.arpFound.size(), 1u);
    EXPECT_EQ(app.arpFound[0].host, "10.0.0.40");
    EXPECT_EQ(app.arpFound[0].evidence, "MAC maker");
    EXPECT_EQ(app.doc.settings.videohubs->at(0).host, "10.0.0.5:9990");

    app.applyARP({}, {"Hub"});  // the tool gave nothing: the makers go too, quietly
    EXPECT_TRUE(app.arpFound.empty());
    EXPECT_TRUE(app.rows.empty());
    EXPECT_EQ(app.persisted, 0);
}

// The PTZOptics camera's row comes with the first table that shows it and
// never again; it saves nothing.
TEST_F(MACFollowApp, APTZOpticsCameraIsToldOnce) {
    const MACFollow::Table table = {{"10.0.0.5", "02:00:00:00:00:07"}, {"10.0.0.21", "dc:ed:84:00:00:21"}};
    app.applyARP(table, {"Hub"});
    app.applyARP(table, {"Hub"});
    EXPECT_EQ(rows(), (std::vector<std::tuple<std::string, std::string, std::string>>{
                          {"device", "system",
                           "found a PTZOptics camera at 10.0.0.21 (dc:ed:84:00:00:21) \u2014 in the found list, not "
                           "added"}}));
    ASSERT_EQ(app.discovered.size(), 1u);
    EXPECT_EQ(app.discovered[0].via, "ARP");
    EXPECT_EQ(app.persisted, 0);
}

// The tick: a definition to follow starts a reading; a second tick while it
// runs starts nothing; its table clears the busy flag before anything it
// leads to, and answering clients are read from the live client maps.
TEST_F(MACFollowApp, OneReadingAtATimeAndItsTableClearsTheFlagFirst) {
    app.videohubs = {{"Fresh", std::make_shared<MACFollowStateHub>("Fresh", VideohubClient::State::connected)},
                     {"Hub", std::make_shared<MACFollowStateHub>("Hub", VideohubClient::State::connecting)}};
    app.followCameraMACs();
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_TRUE(app.arpBusy);
    app.followCameraMACs();
    EXPECT_EQ(readings.size(), 1u);

    std::vector<bool> busyAtHooks;
    app.onHook = [&](const std::string&) { busyAtHooks.push_back(app.arpBusy); };
    readings[0]({{"10.0.0.8", "02:00:00:00:00:08"}, {"10.0.0.9", "02:00:00:00:00:07"}});
    EXPECT_FALSE(app.arpBusy);
    EXPECT_EQ(busyAtHooks, std::vector<bool>(kFollowReconciles.size(), false));
    EXPECT_EQ(app.doc.settings.videohubs->at(0).host, "10.0.0.9:9990");  // silent: moved
    EXPECT_EQ(app.doc.settings.videohubs->at(1).mac, "02:00:00:00:00:08");  // answering: learnt

    app.followCameraMACs();
    EXPECT_EQ(readings.size(), 2u);
}

// Nothing to follow (GPIO boxes never are; a pinned device with its MAC is
// done): no reading unless the Settings tab is on screen, where the reading
// keeps the found lists filled.
TEST_F(MACFollowApp, WithNothingToFollowOnlyTheSettingsTabOnScreenReads) {
    for (auto& hub : *app.doc.settings.videohubs) {
        hub.mac = "02:00:00:00:00:01";
        hub.followMAC = false;
    }
    app.followCameraMACs();
    EXPECT_TRUE(readings.empty());

    QWidget window;
    auto* view = new QWidget(&window);
    app.settingsView = view;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    app.followCameraMACs();  // the tab is not the selected one
    EXPECT_TRUE(readings.empty());
    app.settingsOnScreen = true;
    view->hide();
    app.followCameraMACs();
    EXPECT_TRUE(readings.empty());
    view->show();
    app.followCameraMACs();
    ASSERT_EQ(readings.size(), 1u);
    readings[0]({{"10.0.0.40", "7c:2e:0d:00:00:40"}});
    EXPECT_EQ(app.arpFound.size(), 1u);
    EXPECT_TRUE(app.hooksCalled.empty());

    // A suspended device still to be followed starts a reading as any other.
    app.settingsOnScreen = false;
    app.doc.settings.videohubs->at(0).followMAC.reset();
    app.doc.settings.videohubs->at(0).suspended = true;
    app.followCameraMACs();
    EXPECT_EQ(readings.size(), 2u);
}

// The device tables show a move at once, unless a field of their window is
// being typed in: then the show changes all the same and the table waits.
TEST_F(MACFollowApp, TheTablesShowAMoveUnlessTheirWindowIsBeingTypedIn) {
    QWidget host;
    auto* stack = new QVBoxLayout(&host);
    stack->addWidget(app.buildDeviceSection(DeviceTablesUI::words(DeviceKind::videohub).section));
    auto* typing = new QLineEdit(&host);
    stack->addWidget(typing);
    host.resize(1100, 600);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    ASSERT_TRUE(app.vhTable);
    auto hostCell = [&] {
        auto* field = qobject_cast<PlateField*>(app.vhTable->cellWidget(0, "vh-host"));
        return field ? field->text().toStdString() : std::string("(no cell)");
    };
    ASSERT_EQ(hostCell(), "10.0.0.5:9990");

    typing->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return typing->hasFocus(); }));
    app.applyARP({{"10.0.0.7", "02:00:00:00:00:07"}}, {});
    EXPECT_EQ(app.doc.settings.videohubs->at(0).host, "10.0.0.7:9990");
    EXPECT_EQ(hostCell(), "10.0.0.5:9990");

    typing->clearFocus();
    app.applyARP({{"10.0.0.6", "02:00:00:00:00:07"}}, {});
    EXPECT_EQ(hostCell(), "10.0.0.6:9990");
}
