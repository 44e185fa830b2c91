// "Scan subnet…" and "+ Add selected" on a machine of known interfaces: a
// network namespace of the test's own (the main thread moves into it before
// the application object is made), a /29 on a veth link with a fake camera
// (tests/peers/discovery_fake.py) on port 80 of one of its addresses. The
// sweep's rows, the find in the list and its row, a second press while the
// sweep runs, the camera added from the list and its client asking the fake;
// and, with only loopback or a link without hosts, the rows that say why
// nothing is swept.
#include "devices/discovery/DiscoveryRig.h"
#include "devices/video/CameraClient.h"
#include "net/NetIfaces.h"
#include "support/NetnsThread.h"
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/ElidingLabel.h"
#include "ui/plate/PlateButton.h"
#include "ui/settings/SettingsApp.h"
#include "ui/settings/SettingsTable.h"

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

struct SweepNetnsFirst {
    NetnsHere ns;
};

struct FoundSweepNetns : SweepNetnsFirst, mainwindowtest::PlatedAppOnHome<SettingsApp> {
    std::unique_ptr<QWidget> view;

    void SetUp() override {
        REQUIRE_NETNS(ns);
        app.file = std::filesystem::path(home.path()) / "show.parlane";
        // Short probe limits: the addresses nobody holds give up soon.
        app.discovery = std::make_shared<CameraDiscovery>(disctest::quick());
        app.startCameraDiscovery();
    }
    void TearDown() override { view.reset(); }

    void open() {
        app.knownIfaces = NetIfaces::all();
        app.buildSettingsView();
        view.reset(app.settingsView.data());
        app.refreshSettingsUI();
        view->resize(1200, 760);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        app.showSettings("aliases");
    }
    std::vector<std::string> ifaceItems() const {
        std::vector<std::string> out;
        for (int i = 0; i < app.scanIfacePopup->count(); ++i)
            out.push_back(app.scanIfacePopup->itemText(i).toStdString());
        return out;
    }
    bool said(const std::string& proto, const std::string& message) const {
        return std::any_of(app.rows.begin(), app.rows.end(), [&](const MonRow& r) {
            return r.source == "camera" && r.proto == proto && r.message == message;
        });
    }
    bool saidStarting(const std::string& start) const {
        return std::any_of(app.rows.begin(), app.rows.end(),
                           [&](const MonRow& r) { return r.message.rfind(start, 0) == 0; });
    }
    void press(const char* name) {
        auto* b = view->findChild<PlateButton*>(name);
        ASSERT_TRUE(b && b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

TEST_F(FoundSweepNetns, ASweepFindsTheCameraAndTheAddedCameraReachesIt) {
    ASSERT_EQ(disctest::linkWith("sw0", "10.9.0.1/29", {"10.9.0.2"}), "");
    ASSERT_TRUE(testsupport::waitUntil([] {
        const auto all = NetIfaces::all();
        return std::any_of(all.begin(), all.end(), [](const NetInterface& i) { return i.name == "sw0"; });
    }));
    testsupport::TcpFake fake(disctest::fakeOn({"10.9.0.2"}));
    ASSERT_TRUE(fake.ok()) << fake.error();
    for (const std::string& rule :
         {"rule 10.9.0.2 system/product json {\"productName\":\"URSA Broadcast G2\",\"softwareVersion\":\"8.6\"}",
          "rule 10.9.0.2 camera/id json {\"cameraNumber\":1}"})
        ASSERT_TRUE(fake.command(rule)) << rule;
    open();

    // lo is not offered; the link is, by its title.
    ASSERT_TRUE(app.scanIfacePopup);
    const auto items = ifaceItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].rfind("sw0", 0), 0u) << items[0];
    EXPECT_EQ(app.scanIfacePopup->currentData().toString(), "sw0");
    // A refill keeps the choice.
    app.refreshScanInterfaces();
    EXPECT_EQ(app.scanIfacePopup->currentData().toString(), "sw0");

    press("scanSubnet");
    EXPECT_TRUE(
        said("system", "scanning 6 addresses on sw0 (10.9.0.1\u201310.9.0.6) \u2014 this touches every one of them"));
    // The addresses nobody holds keep the sweep open a while: a second press
    // is refused.
    ASSERT_TRUE(app.discovery->isSweeping());
    press("scanSubnet");
    EXPECT_TRUE(said("system", "a scan is already running"));

    ASSERT_TRUE(testsupport::waitUntil([&] { return !app.discovery->isSweeping() && app.discovered.size() == 1; },
                                       std::chrono::seconds(20)));
    ASSERT_TRUE(disctest::drainMain());
    EXPECT_TRUE(saidStarting("found URSA Broadcast G2 at 10.9.0.2 via scan"));
    EXPECT_EQ(app.discTable->model()->rowCount(), 1);
    EXPECT_EQ(app.discCellText(0, "disc-host").toStdString(), "10.9.0.2");
    EXPECT_EQ(app.discCellText(0, "disc-what").toStdString(), "URSA Broadcast G2 \u00b7 8.6");
    EXPECT_EQ(app.discCellText(0, "disc-via").toStdString(), "scan");
    // The discovery's status line reached the label on the main thread.
    ASSERT_TRUE(app.discStatus);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.discStatus->text().startsWith("scan finished"); }));
    ASSERT_TRUE(fake.sync());
    EXPECT_EQ(app.discStatus->toolTip(), app.discStatus->text());

    // "+ Add selected": the camera is in the show and its client, made by
    // the reconcile, asks the fake.
    const auto asked = disctest::events(fake).size();
    app.onHook = [&](const std::string& name) {
        if (name == "reconcileCameras") app.DeviceOrchestration::reconcileCameras();
    };
    app.discTable->selectRow(0);
    press("addDiscovered");
    ASSERT_TRUE(app.doc.settings.cameras && app.doc.settings.cameras->size() == 1);
    EXPECT_EQ(app.doc.settings.cameras->at(0).host, "10.9.0.2");
    // Named by its model, not by an address it may leave.
    EXPECT_EQ(app.doc.settings.cameras->at(0).name, "URSA Broadcast G2");
    EXPECT_TRUE(saidStarting("added camera 'URSA Broadcast G2' at 10.9.0.2"));
    ASSERT_EQ(app.cameras.count("URSA Broadcast G2"), 1u);
    EXPECT_TRUE(testsupport::waitUntil([&] { return disctest::events(fake).size() > asked; }, testsupport::patience))
        << "the camera's client never asked the fake";
    app.onHook = nullptr;
    for (auto& [name, client] : app.cameras)
        if (client) client->shutdown();
}

TEST_F(FoundSweepNetns, WithNothingToSweepTheRowsSayWhy) {
    // Only loopback.
    open();
    EXPECT_EQ(ifaceItems(), std::vector<std::string>{"no interface"});
    press("scanSubnet");
    EXPECT_TRUE(said("FAULT", "no interface chosen to scan"));
    EXPECT_FALSE(app.discovery->isSweeping());

    // A link of one address: no host to sweep.
    ASSERT_EQ(disctest::linkWith("one0", "10.9.1.1/32", {}), "");
    ASSERT_TRUE(testsupport::waitUntil([] {
        const auto all = NetIfaces::all();
        return std::any_of(all.begin(), all.end(), [](const NetInterface& i) { return i.name == "one0"; });
    }));
    app.knownIfaces = NetIfaces::all();
    app.refreshScanInterfaces();
    ASSERT_EQ(app.scanIfacePopup->currentData().toString(), "one0");
    press("scanSubnet");
    EXPECT_TRUE(said("FAULT", "one0 has nothing to scan (10.9.1.1/255.255.255.255)"));
    EXPECT_FALSE(app.discovery->isSweeping());
}

}  // namespace
