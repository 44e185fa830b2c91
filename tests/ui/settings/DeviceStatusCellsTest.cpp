// The state cells of the device tables on the built Settings tab, over
// clients whose snapshots the test sets: the per-second reload fills only
// the state column and leaves the row being typed in alone; a row's reload
// after an edit fills only its follow and state cells; the cells' words and
// inks come from the status pass's functions; the summary line is plain
// text; and the alias categories are marked by a PTZ camera, a GALAXY or an
// Eos console that is not connected, never by a suspended one.
#include "devices/show/EosClient.h"
#include "devices/show/GalaxyClient.h"
#include "devices/video/CameraClient.h"
#include "devices/video/HyperDeckClient.h"
#include "devices/video/PTZClient.h"
#include "devices/video/VideohubClient.h"
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/ElidingLabel.h"
#include "ui/plate/FollowCellView.h"
#include "ui/plate/MonoCellView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/SettingsApp.h"
#include "ui/settings/SettingsTable.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct StatusCellsHub : VideohubClient {
    explicit StatusCellsHub(std::string name) : VideohubClient(std::move(name), Inert{}) {}
    void set(State state, const std::string& model = {}) {
        Snapshot s;
        s.state = state;
        s.deviceName = model;
        s.inputs = s.outputs = 10;
        publish(s);
    }
};
struct StatusCellsDeck : HyperDeckClient {
    StatusCellsDeck(std::string name, Snapshot s)
        : HyperDeckClient(std::move(name), testsupport::requireLocal("127.0.0.5"), Inert{}), snap(std::move(s)) {}
    Snapshot snapshot() const override { return snap; }
    Snapshot snap;
};
struct StatusCellsPTZ : PTZClient {
    explicit StatusCellsPTZ(std::string name)
        : PTZClient(std::move(name), testsupport::requireLocal("127.0.0.8"), Inert{}) {}
};
struct StatusCellsGalaxy : GalaxyClient {
    explicit StatusCellsGalaxy(std::string name)
        : GalaxyClient(GalaxyDevice{.name = std::move(name), .host = testsupport::requireLocal("127.0.0.9")}, Inert{}) {
    }
};
struct StatusCellsEos : EosClient {
    explicit StatusCellsEos(std::string name)
        : EosClient(std::move(name), testsupport::requireLocal("127.0.0.10"), Inert{}) {}
};

// A camera whose state and detail the test sets.
struct StatusCellsCamera : CameraClient {
    StatusCellsCamera(std::string name, State s, std::string d)
        : CameraClient(std::move(name), testsupport::requireLocal("127.0.0.11")), seen(s), said(std::move(d)) {}
    State state() const override { return seen; }
    std::string detail() const override { return said; }
    State seen;
    std::string said;
};

struct DeviceStatusCellsOnHome : mainwindowtest::PlatedAppOnHome<SettingsApp> {
    std::unique_ptr<QWidget> view;
    std::shared_ptr<StatusCellsHub> stage = std::make_shared<StatusCellsHub>("Stage");
    std::shared_ptr<StatusCellsHub> side = std::make_shared<StatusCellsHub>("Side");

    DeviceStatusCellsOnHome() {
        VideohubDef a{.name = "Stage", .host = "127.0.0.1:9990"};
        VideohubDef b{.name = "Side", .host = "127.0.0.2"};
        app.doc.settings.videohubs = std::vector{a, b};
        app.videohubs = {{"Stage", stage}, {"Side", side}};
        stage->set(VideohubClient::State::connecting);
        side->set(VideohubClient::State::failed);
    }
    void open() {
        Plate::applyPalette();
        app.buildSettingsView();
        view.reset(app.settingsView.data());
        app.refreshSettingsUI();
        view->resize(1240, 760);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        app.showSettings("aliases");
        app.showAliasCategory(4);  // Video: the Videohub table among others
        QCoreApplication::processEvents();
        ASSERT_TRUE(app.vhTable);
    }
    MonoCellView* state(int row) { return qobject_cast<MonoCellView*>(app.vhTable->cellWidget(row, "vh-state")); }
    PlateField* field(int row, const std::string& column) {
        return qobject_cast<PlateField*>(app.vhTable->cellWidget(row, column));
    }
    std::string stateText(int row) { return state(row) ? state(row)->text().toStdString() : "(no cell)"; }
    std::string followText(int row) {
        auto* cell = qobject_cast<FollowCellView*>(app.vhTable->cellWidget(row, "vh-follow"));
        return cell ? cell->chip()->labelText().toStdString() : "(no cell)";
    }
    std::vector<std::string> tinted() {
        std::vector<std::string> out;
        for (const auto& b : app.aliasCategoryButtons)
            if (b && b->stateTint()) out.push_back(b->text().toStdString());
        return out;
    }
};

TEST_F(DeviceStatusCellsOnHome, TheStateColumnAloneIsFilledAgainAndNeverTheRowBeingTypedIn) {
    open();
    // The cells say the clients' own words, red while not connected.
    EXPECT_EQ(stateText(0), "connecting");
    EXPECT_EQ(stateText(1), "failed");
    EXPECT_EQ(state(0)->color(), Plate::alarm());

    // The show changes under the table (a host and a follow switch) while
    // both hubs come up, and the operator is typing in row 1's host.
    stage->set(VideohubClient::State::connected, "Smart 10");
    side->set(VideohubClient::State::connected, "Micro 10");
    (*app.doc.settings.videohubs)[0].host = "127.0.0.3";
    (*app.doc.settings.videohubs)[0].followMAC = false;
    PlateField* typing = field(1, "vh-host");
    ASSERT_TRUE(typing);
    typing->setFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return typing->hasFocus(); }));
    QTest::keyClicks(typing, "x");
    const QString typed = typing->text();
    MonoCellView* before = state(0);

    app.refreshDeviceStateCells();
    EXPECT_EQ(stateText(0), "Smart 10 (10\u00d710)");
    EXPECT_EQ(state(0)->color(), Plate::ok());
    EXPECT_EQ(state(0), before) << "the state cell is kept, only filled again";
    EXPECT_EQ(field(0, "vh-host")->text(), "127.0.0.1:9990") << "only the state column is filled again";
    EXPECT_EQ(followText(0), "ON");
    EXPECT_EQ(stateText(1), "failed") << "the row being typed in is left alone";
    EXPECT_EQ(typing->text(), typed);

    // The row's own reload after an edit: its follow and state cells, not
    // its fields.
    app.refreshDeviceRow(app.vhTable, 1);
    EXPECT_EQ(stateText(1), "failed") << "not while it is being typed in";
    QTest::keyClick(typing, Qt::Key_Escape);
    view->setFocus();
    QCoreApplication::processEvents();
    app.refreshDeviceRow(app.vhTable, 0);
    EXPECT_EQ(followText(0), "OFF");
    EXPECT_EQ(field(0, "vh-host")->text(), "127.0.0.1:9990");
    // Rows outside the table and no table do nothing.
    app.refreshDeviceRow(app.vhTable, 2);
    app.refreshDeviceRow(app.vhTable, -1);
    app.refreshDeviceRow(nullptr, 0);
    app.refreshDeviceStateCells();
    EXPECT_EQ(stateText(1), "Micro 10 (10\u00d710)");
}

TEST_F(DeviceStatusCellsOnHome, ADeckIsInkedByItsMediaAndADeviceWithoutAClientSaysSo) {
    HyperDeckDef full{.name = "Full", .host = "127.0.0.5"}, idle{.name = "Idle", .host = "127.0.0.6"},
        spare{.name = "Spare", .host = "127.0.0.7", .suspended = true};
    app.doc.settings.hyperdecks = std::vector{full, idle, spare};
    HyperDeckClient::Snapshot s;
    s.state = HyperDeckClient::State::connected;
    s.transport = "record";
    s.recordingTime = 0;
    app.hyperdecks["Full"] = std::make_shared<StatusCellsDeck>("Full", s);
    open();
    ASSERT_TRUE(app.hdkTable);
    const auto cell = [&](int row) { return qobject_cast<MonoCellView*>(app.hdkTable->cellWidget(row, "hdk-state")); };
    ASSERT_TRUE(cell(0) && cell(1) && cell(2));
    EXPECT_EQ(cell(0)->text().toStdString(), "record \u00b7 card full");
    EXPECT_EQ(cell(0)->color(), Plate::warn());
    EXPECT_EQ(cell(1)->text().toStdString(), "starting\u2026");  // no client yet
    EXPECT_EQ(cell(1)->color(), Plate::inkFaint());
    EXPECT_EQ(cell(2)->text().toStdString(), "suspended");
}

// The camera table's state cells say what each camera's client sees, and the
// per-second pass follows it.
TEST_F(DeviceStatusCellsOnHome, ACameraStateCellSaysItsClientsWords) {
    using S = CameraClient::State;
    CameraDef looking{.name = "Looking", .host = "127.0.0.11"}, live{.name = "Live", .host = "127.0.0.12"},
        gone{.name = "Gone", .host = "127.0.0.13"}, other{.name = "Other", .host = "127.0.0.14"},
        none{.name = "None", .host = "127.0.0.15"};
    app.doc.settings.cameras = std::vector{looking, live, gone, other, none};
    const auto cam = [](const std::string& name, S s, const std::string& detail) {
        return std::make_shared<StatusCellsCamera>(name, s, detail);
    };
    auto goneClient = cam("Gone", S::failed, "unreachable \u2014 no answer from 127.0.0.13");
    app.cameras = {{"Looking", cam("Looking", S::connecting, "")},
                   {"Live", cam("Live", S::connected, "URSA Broadcast G2 \u00b7 8.6")},
                   {"Gone", goneClient},
                   {"Other", cam("Other", S::notACamera, "not a camera \u2014 404 at /control/api/v1")}};
    app.launchedAt = platform::monoNow() - std::chrono::minutes(5);  // past the settling after launch
    open();
    ASSERT_TRUE(app.camTable);
    const auto cell = [&](int row) { return qobject_cast<MonoCellView*>(app.camTable->cellWidget(row, "cam-state")); };
    struct Row {
        int row;
        std::string text;
        QColor ink;
    };
    for (const auto& r : std::vector<Row>{{0, "looking\u2026", Plate::inkFaint()},
                                          {1, "URSA Broadcast G2 \u00b7 8.6", Plate::ok()},
                                          {2, "unreachable \u2014 no answer from 127.0.0.13", Plate::alarm()},
                                          {3, "not a camera \u2014 404 at /control/api/v1", Plate::alarm()},
                                          {4, "\u2014", Plate::inkFaint()}}) {
        ASSERT_TRUE(cell(r.row)) << r.row;
        EXPECT_EQ(cell(r.row)->text().toStdString(), r.text) << r.row;
        EXPECT_EQ(cell(r.row)->color(), r.ink) << r.row;
        EXPECT_EQ(cell(r.row)->toolTip().toStdString(), r.text) << r.row;
    }
    goneClient->seen = S::connected;
    goneClient->said = "URSA Mini Pro 12K \u00b7 8.1";
    app.refreshDeviceStateCells();
    EXPECT_EQ(cell(2)->text().toStdString(), "URSA Mini Pro 12K \u00b7 8.1");
    EXPECT_EQ(cell(2)->color(), Plate::ok());
}

TEST_F(DeviceStatusCellsOnHome, TheSummaryIsPlainTextAndItsTooltipListsEveryLine) {
    open();
    ASSERT_TRUE(app.vhStatusLabel);
    // A device's name for itself with markup in it, on the tooltip's first
    // line, where Qt would take the whole tip for markup.
    stage->set(VideohubClient::State::connected, "<b>Big</b>");
    app.DeviceOrchestration::refreshDeviceStatus();
    EXPECT_EQ(app.vhStatusLabel->text().toStdString(), "\u00b7 2 device(s) declared \u00b7 Side: failed");
    EXPECT_EQ(app.vhStatusLabel->textFormat(), Qt::PlainText);
    const std::string tip = app.vhStatusLabel->toolTip().toStdString();
    EXPECT_NE(tip.find("Side: failed"), std::string::npos) << tip;
    EXPECT_EQ(tip.find("<b>Big"), std::string::npos) << "markup from a device is shown, not obeyed: " << tip;
    EXPECT_NE(tip.find("&lt;b&gt;Big"), std::string::npos) << tip;

    app.videohubs.clear();
    app.doc.settings.videohubs.reset();
    app.DeviceOrchestration::refreshDeviceStatus();
    EXPECT_EQ(app.vhStatusLabel->text().toStdString(), "\u00b7 no devices declared in this show \u2014 add them above");
    EXPECT_TRUE(app.vhStatusLabel->toolTip().isEmpty());
}

TEST_F(DeviceStatusCellsOnHome, APTZGalaxyOrEosNotConnectedMarksItsCategoryAndASuspendedOneNothing) {
    app.videohubs.clear();
    app.doc.settings.videohubs.reset();
    open();
    EXPECT_TRUE(tinted().empty());
    struct Case {
        const char* what;
        std::function<void()> add;
        std::vector<std::string> marked;
    };
    const std::vector<Case> cases = {
        {"PTZ camera", [&] { app.ptzCameras["Cam"] = std::make_shared<StatusCellsPTZ>("Cam"); }, {"Video"}},
        {"GALAXY", [&] { app.galaxies["Amp"] = std::make_shared<StatusCellsGalaxy>("Amp"); }, {"Audio"}},
        {"Eos console", [&] { app.eosConsoles["Ion"] = std::make_shared<StatusCellsEos>("Ion"); }, {"Lighting"}},
        // Suspended: the name is there, the client is not.
        {"suspended PTZ camera", [&] { app.ptzCameras["Cam"] = nullptr; }, {}},
        {"suspended GALAXY", [&] { app.galaxies["Amp"] = nullptr; }, {}},
        {"suspended Eos console", [&] { app.eosConsoles["Ion"] = nullptr; }, {}},
    };
    for (const auto& c : cases) {
        app.ptzCameras.clear();
        app.galaxies.clear();
        app.eosConsoles.clear();
        c.add();
        // Through the pass, as the second's tick reaches them.
        app.DeviceOrchestration::refreshDeviceStatus();
        EXPECT_EQ(tinted(), c.marked) << c.what;
    }
}

}  // namespace
