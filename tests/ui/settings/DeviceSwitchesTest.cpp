// The follow and suspend chips of the real device sections, clicked with
// QTest on the stand-in application, whose window ends an edit as the
// program's does (the focused field gives up its focus). Each kind's click
// stores its switch (never the default: the file loses the key), writes its
// row, saves, runs the eight reconciles and the status pass, and shows the
// new label and tip; the tables reload in each switch's order, and not while
// a field of their window is being typed in; a host being typed is stored
// before the click acts; a chip whose row or list is gone does nothing; a
// hub stood down loses its connection to the hub's fake.
#include "devices/video/VideohubClient.h"
#include "model/DocStore.h"
#include "support/TcpFake.h"
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/FollowCellView.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/DeviceSwitchesUI.h"
#include "ui/settings/DeviceTablesUI.h"
#include "ui/settings/SettingsApp.h"
#include "ui/settings/SettingsLayout.h"
#include "ui/settings/SettingsTable.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The stand-in whose window ends an edit the way the program's window does,
// unless the test says it keeps it.
class DeviceSwitchesApp : public SettingsApp {
public:
    explicit DeviceSwitchesApp(platform::UserDefaults& defaults) : AppServices(defaults), SettingsApp(defaults) {}
    bool windowEndsEdits = true;
    // The hubs' reconcile as the program runs it, making live clients,
    // besides being counted.
    bool liveVideohubs = false;
    void reconcileVideohubs() override {
        SettingsApp::reconcileVideohubs();
        if (liveVideohubs) DeviceOrchestration::reconcileVideohubs();
    }
    void settingsEndEditing() override {
        SettingsApp::settingsEndEditing();
        if (!windowEndsEdits) return;
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    }
};

// Each kind's name in the show, its list's key in the file, and the port its
// first definition's host carries.
struct DeviceSwitchesKind {
    DeviceKind kind;
    std::string name, listKey, port;
};
const std::vector<DeviceSwitchesKind> deviceSwitchesKinds = {
    {DeviceKind::videohub, "Hub", "videohubs", ":9990"}, {DeviceKind::hyperdeck, "Deck", "hyperdecks", ":9993"},
    {DeviceKind::ptz, "P1", "ptzCameras", ":5678"},      {DeviceKind::helo, "Helo", "helos", ""},
    {DeviceKind::gpio, "Box", "gpioBoxes", ":502"},      {DeviceKind::eos, "Eos", "eosConsoles", ":3037"},
    {DeviceKind::camera, "Cam", "cameras", ""},          {DeviceKind::galaxy, "Gal", "galaxies", ""},
};

const std::vector<std::string> deviceSwitchesApply = {
    "reconcileVideohubs", "reconcileHyperDecks", "reconcileGalaxies", "reconcilePTZ",       "reconcileHELO",
    "reconcileEos",       "reconcileGPIO",       "reconcileCameras",  "refreshDeviceStatus"};

struct DeviceSwitchesOnHome : mainwindowtest::PlatedAppOnHome<DeviceSwitchesApp> {
    std::unique_ptr<QWidget> host;
    // The tables a reload filled whole, in order, since the last status pass.
    std::vector<DeviceKind> reloads;

    void SetUp() override {
        // Two of every kind: the first on an address with its port, the
        // second on another; both in use and followed.
        for (const auto& k : deviceSwitchesKinds)
            withDeviceList(app.doc.settings, k.kind, [&](auto& list) {
                using Def = typename std::remove_reference_t<decltype(list)>::value_type::value_type;
                Def first, second;
                first.name = k.name;
                first.host = "127.0.0.5" + k.port;
                second.name = k.name + "2";
                second.host = "127.0.0.6";
                list = std::vector<Def>{first, second};
            });
        host = std::make_unique<QWidget>();
        host->setAutoFillBackground(true);
        auto* stack = new QVBoxLayout(host.get());
        for (const DeviceKind kind : allDeviceKinds)
            stack->addWidget(app.buildDeviceSection(DeviceTablesUI::words(kind).section));
        host->resize(1300, 1900);
        host->show();
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        for (const DeviceKind kind : allDeviceKinds) {
            SettingsTableView* table = app.deviceTable(kind);
            ASSERT_TRUE(table);
            QObject::connect(table->model(), &QAbstractItemModel::dataChanged, table,
                             [this, kind, table](const QModelIndex& from, const QModelIndex& to) {
                                 if (from.row() == 0 && to.row() == table->model()->rowCount() - 1)
                                     reloads.push_back(kind);
                             });
        }
        app.onHook = [this](const std::string& name) {
            if (name == "refreshDeviceStatus") reloads.clear();
        };
    }

    PlateCheck* chip(DeviceKind kind, int row, const std::string& word) {
        SettingsTableView* table = app.deviceTable(kind);
        const std::string column = std::string(deviceKindWords(kind).prefix) + "-" + word;
        auto* cell = table ? qobject_cast<FollowCellView*>(table->cellWidget(row, column)) : nullptr;
        return cell ? cell->chip() : nullptr;
    }
    PlateField* field(DeviceKind kind, int row, const std::string& word) {
        SettingsTableView* table = app.deviceTable(kind);
        return qobject_cast<PlateField*>(
            table->cellWidget(row, std::string(deviceKindWords(kind).prefix) + "-" + word));
    }
    // A click on the chip, waited for until the part has taken it: the
    // chip's action runs on the next turn of the event loop.
    // By default a mouse click, which moves the focus to the table as a
    // click does; the Space key leaves it where it is.
    static void press(PlateCheck* chip, bool byKey = false) {
        ASSERT_TRUE(chip);
        bool taken = false;
        QObject guard;
        QObject::connect(chip, &QAbstractButton::clicked, &guard, [&taken] { taken = true; });
        if (byKey) QTest::keyClick(chip, Qt::Key_Space);
        else QTest::mouseClick(chip, Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([&] { return taken; }));
    }
    // The definition at the row as the show file would hold it.
    nlohmann::json stored(const DeviceSwitchesKind& k, int row) const {
        const auto encoded = DocStore::encode(app.doc);
        EXPECT_FALSE(encoded.error);
        return nlohmann::json::parse(encoded.text)["settings"][k.listKey][std::size_t(row)];
    }
    // The rows the switches wrote since `from` (the apply writes its own).
    std::vector<MonRow> switchRows(std::size_t from) const {
        std::vector<MonRow> out;
        for (std::size_t i = from; i < app.rows.size(); ++i)
            if (app.rows[i].source == "device") out.push_back(app.rows[i]);
        return out;
    }
    // The one row a click wrote since `from`.
    std::string said(std::size_t from) const {
        const auto rows = switchRows(from);
        EXPECT_EQ(rows.size(), 1u);
        if (rows.empty()) return {};
        EXPECT_EQ(rows[0].proto, "system");
        EXPECT_EQ(rows[0].triggered, "");
        return rows[0].message;
    }
    std::vector<std::string> hooksSince(std::size_t from) const {
        return {app.hooksCalled.begin() + std::ptrdiff_t(from), app.hooksCalled.end()};
    }
};

TEST_F(DeviceSwitchesOnHome, EveryKindsSuspendChipStandsItDownAndBringsItBack) {
    const std::string down = "' is suspended \u2014 nothing will be sent to it and it will not be dialled";
    for (const auto& k : deviceSwitchesKinds) {
        SCOPED_TRACE(k.name);
        const std::string word(DeviceSwitchesUI::rowWord(k.kind));
        PlateCheck* c = chip(k.kind, 0, "susp");
        ASSERT_TRUE(c);
        EXPECT_EQ(c->objectName().toStdString(), deviceKindWords(k.kind).suspendKey);
        const int saved = app.persisted;
        const std::size_t hooks = app.hooksCalled.size();
        std::size_t rows = app.rows.size();

        press(c);
        EXPECT_EQ(stored(k, 0)["suspended"], true);
        EXPECT_EQ(said(rows), word + " '" + k.name + down);
        EXPECT_EQ(app.persisted, saved + 1);
        EXPECT_EQ(hooksSince(hooks), deviceSwitchesApply) << "saved, then every kind reconciled and the status pass";
        c = chip(k.kind, 0, "susp");
        ASSERT_TRUE(c);
        EXPECT_EQ(c->labelText(), "SUSP");
        EXPECT_EQ(c->state(), Qt::Checked);
        EXPECT_EQ(c->toolTip(), SettingsLayout::plainTip(
                                    "stood down: no connection is made and nothing is red. Click to bring it back"));
        EXPECT_FALSE(stored(k, 1).contains("suspended")) << "the other row is untouched";

        rows = app.rows.size();
        press(c);
        EXPECT_FALSE(stored(k, 0).contains("suspended")) << "in use is the default: the key goes, never false";
        EXPECT_EQ(said(rows), word + " '" + k.name + "' is back in use");
        EXPECT_EQ(app.persisted, saved + 2);
        c = chip(k.kind, 0, "susp");
        EXPECT_EQ(c->labelText(), "\u2014");
        EXPECT_EQ(c->state(), Qt::Unchecked);
        EXPECT_EQ(c->toolTip(), SettingsLayout::plainTip("stand this device down for tonight \u2014 it keeps its "
                                                         "address, nothing dials it, and a cue that fires at it says "
                                                         "so instead of faulting"));
    }
}

TEST_F(DeviceSwitchesOnHome, EveryFollowChipPinsTheDeviceToItsHostAndFollowsItAgain) {
    for (const auto& k : deviceSwitchesKinds) {
        if (k.kind == DeviceKind::gpio) continue;
        SCOPED_TRACE(k.name);
        const std::string word(DeviceSwitchesUI::rowWord(k.kind));
        PlateCheck* c = chip(k.kind, 0, "follow");
        ASSERT_TRUE(c);
        EXPECT_EQ(c->objectName().toStdString(), deviceKindWords(k.kind).followKey);
        EXPECT_EQ(c->labelText(), "ON");
        const int saved = app.persisted;
        const std::size_t hooks = app.hooksCalled.size();
        std::size_t rows = app.rows.size();

        press(c);
        EXPECT_EQ(stored(k, 0)["followMAC"], false);
        EXPECT_EQ(said(rows), word + " '" + k.name + "' is pinned to 127.0.0.5" + k.port);
        EXPECT_EQ(app.persisted, saved + 1);
        EXPECT_EQ(hooksSince(hooks), deviceSwitchesApply);
        c = chip(k.kind, 0, "follow");
        EXPECT_EQ(c->labelText(), "OFF");
        EXPECT_EQ(c->state(), Qt::Unchecked);
        EXPECT_EQ(c->toolTip(), SettingsLayout::plainTip("follow this device by MAC when DHCP moves it. Off pins it "
                                                         "to the address as typed"));

        rows = app.rows.size();
        press(c);
        EXPECT_FALSE(stored(k, 0).contains("followMAC")) << "following is the default: the key goes, never true";
        EXPECT_EQ(said(rows), word + " '" + k.name + "' follows its MAC once it has been reached");
        EXPECT_EQ(chip(k.kind, 0, "follow")->labelText(), "ON");
    }
    // A known MAC is named.
    (*app.doc.settings.videohubs)[1].mac = "e8:9f:80:01:f9:69";
    (*app.doc.settings.videohubs)[1].followMAC = false;
    app.vhTable->reload();
    const std::size_t rows = app.rows.size();
    press(chip(DeviceKind::videohub, 1, "follow"));
    EXPECT_EQ(said(rows), "videohub 'Hub2' follows its MAC (e8:9f:80:01:f9:69)");
}

TEST_F(DeviceSwitchesOnHome, AFollowChipOfADeviceWithoutAnIPv4AddressCannotBeClicked) {
    (*app.doc.settings.videohubs)[0].host = "hub.local:9990";
    (*app.doc.settings.videohubs)[1].host = "";
    app.vhTable->reload();
    struct Case {
        int row;
        std::string tip;
    };
    const std::vector<Case> cases = {
        {0,
         "addressed by name, so there is no address for the ARP table to match \u2014 use an IPv4 address to "
         "follow it by MAC"},
        {1, "give this device an address first"},
    };
    for (const auto& c : cases) {
        PlateCheck* follow = chip(DeviceKind::videohub, c.row, "follow");
        ASSERT_TRUE(follow);
        EXPECT_FALSE(follow->isEnabled());
        EXPECT_EQ(follow->labelText(), "\u2014");
        EXPECT_EQ(follow->toolTip(), SettingsLayout::plainTip(c.tip));
        QTest::mouseClick(follow, Qt::LeftButton);
    }
    // The suspend chip beside them still takes a click: it is the last
    // thing clicked, so once it is taken any follow click would have been.
    press(chip(DeviceKind::videohub, 0, "susp"));
    EXPECT_EQ(app.persisted, 1);
    for (const auto& def : *app.doc.settings.videohubs) EXPECT_FALSE(def.followMAC.has_value());
}

TEST_F(DeviceSwitchesOnHome, EachSwitchReloadsTheTablesInItsOwnOrder) {
    using K = DeviceKind;
    press(chip(K::ptz, 1, "follow"));
    EXPECT_EQ(reloads, (std::vector<K>{K::camera, K::videohub, K::hyperdeck, K::galaxy, K::ptz, K::eos, K::helo}))
        << "the follow switch has no GPIO box";
    press(chip(K::ptz, 1, "susp"));
    EXPECT_EQ(reloads,
              (std::vector<K>{K::camera, K::videohub, K::hyperdeck, K::galaxy, K::ptz, K::eos, K::gpio, K::helo}));
}

TEST_F(DeviceSwitchesOnHome, AHostBeingTypedIsStoredBeforeTheClickActs) {
    // A mouse click takes the focus from the field as it lands; a key on the
    // chip does not, and the switch has the window end the edit itself.
    struct Case {
        std::string chipWord;
        int row;
        bool byKey;
        std::string typed, said;
    };
    const std::string down = "' is suspended \u2014 nothing will be sent to it and it will not be dialled";
    const std::vector<Case> cases = {
        {"susp", 0, true, "127.0.0.9:9991", "videohub 'Hub" + down},
        // The row names the host just typed, not the one before it.
        {"follow", 1, true, "127.0.0.7:9990", "videohub 'Hub2' is pinned to 127.0.0.7:9990"},
        {"susp", 1, false, "127.0.0.8", "videohub 'Hub2" + down},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chipWord + (c.byKey ? " by key" : " by click"));
        PlateField* hostField = field(DeviceKind::videohub, c.row, "host");
        ASSERT_TRUE(hostField);
        hostField->setFocus();
        ASSERT_TRUE(testsupport::waitUntil([&] { return hostField->hasFocus(); }));
        hostField->selectAll();
        QTest::keyClicks(hostField, QString::fromStdString(c.typed));
        const int saved = app.persisted, ended = app.editsEnded;
        const std::size_t rows = app.rows.size();

        press(chip(DeviceKind::videohub, c.row, c.chipWord), c.byKey);
        const auto& hub = (*app.doc.settings.videohubs)[std::size_t(c.row)];
        EXPECT_EQ(hub.host, c.typed);
        EXPECT_EQ(app.persisted, saved + 2) << "the host's save, then the switch's";
        EXPECT_EQ(app.editsEnded, ended + 1) << "the window is asked to end any edit";
        EXPECT_EQ(said(rows), c.said);
        EXPECT_FALSE(hostField->hasFocus());
        EXPECT_EQ(hostField->text().toStdString(), c.typed);
    }
    EXPECT_EQ((*app.doc.settings.videohubs)[0].suspended, true);
    EXPECT_EQ((*app.doc.settings.videohubs)[1].followMAC, false);
    EXPECT_EQ((*app.doc.settings.videohubs)[1].suspended, true);
}

TEST_F(DeviceSwitchesOnHome, NoTableOfAWindowWithAFieldBeingTypedInIsReloadedButTheChipShowsItsSwitch) {
    app.windowEndsEdits = false;
    PlateField* name = field(DeviceKind::camera, 1, "name");
    ASSERT_TRUE(name);
    name->setFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return name->hasFocus(); }));
    name->selectAll();
    QTest::keyClicks(name, "half typ");

    // A key on the chip: a click would give the table the focus.
    press(chip(DeviceKind::hyperdeck, 1, "susp"), true);
    EXPECT_EQ((*app.doc.settings.hyperdecks)[1].suspended, true);
    EXPECT_TRUE(reloads.empty()) << "a reload would take the operator's unfinished text";
    EXPECT_EQ(name->text(), "half typ");
    PlateCheck* c = chip(DeviceKind::hyperdeck, 1, "susp");
    EXPECT_EQ(c->labelText(), "SUSP");
    EXPECT_EQ(c->toolTip(),
              SettingsLayout::plainTip("stood down: no connection is made and nothing is red. Click to bring it back"));

    // Typed in another window: these tables reload.
    QWidget other;
    auto* elsewhere = new QLineEdit(&other);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    elsewhere->setFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return elsewhere->hasFocus(); }));
    press(chip(DeviceKind::hyperdeck, 1, "follow"), true);
    EXPECT_EQ(reloads.size(), DeviceSwitchesUI::followReloads.size());
}

TEST_F(DeviceSwitchesOnHome, AChipWhoseRowOrListIsGoneChangesNothing) {
    struct Case {
        std::string what;
        DeviceKind kind;
        std::string chipWord;
        int row;
        std::function<void(DeviceSwitchesOnHome&, PlateCheck*)> stale;
    };
    const std::vector<Case> cases = {
        {"the list shrank under the chip", DeviceKind::videohub, "susp", 1,
         [](DeviceSwitchesOnHome& t, PlateCheck*) { t.app.doc.settings.videohubs->pop_back(); }},
        {"the list shrank under a follow chip", DeviceKind::eos, "follow", 1,
         [](DeviceSwitchesOnHome& t, PlateCheck*) { t.app.doc.settings.eosConsoles->pop_back(); }},
        {"the list is gone", DeviceKind::gpio, "susp", 0,
         [](DeviceSwitchesOnHome& t, PlateCheck*) { t.app.doc.settings.gpioBoxes.reset(); }},
        {"a tag no row has", DeviceKind::camera, "follow", 0,
         [](DeviceSwitchesOnHome&, PlateCheck* c) { c->setProperty("tag", -1); }},
        {"an identifier no list has", DeviceKind::helo, "susp", 0,
         [](DeviceSwitchesOnHome&, PlateCheck* c) { c->setObjectName("helosuspended"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlateCheck* pressed = chip(c.kind, c.row, c.chipWord);
        ASSERT_TRUE(pressed);
        c.stale(*this, pressed);
        const auto before = app.doc.settings;
        const auto state = pressed->state();
        const QString label = pressed->labelText();
        const std::size_t rows = app.rows.size(), hooks = app.hooksCalled.size();
        const int saved = app.persisted;
        press(pressed);
        EXPECT_TRUE(app.doc.settings == before);
        EXPECT_TRUE(switchRows(rows).empty()) << "no row";
        EXPECT_EQ(app.persisted, saved) << "no save";
        EXPECT_EQ(app.hooksCalled.size(), hooks) << "no apply";
        EXPECT_EQ(pressed->state(), state) << "the chip does not claim a change that was not made";
        EXPECT_EQ(pressed->labelText(), label);
    }
}

// The hub's own fake on 127.0.0.1 and the program's reconcile: standing the
// hub down drops its one connection and its client; bringing it back dials
// it again.
TEST_F(DeviceSwitchesOnHome, SuspendingAHubDropsItsConnectionAndResumingDialsItAgain) {
    testsupport::TcpFake fake({.script = "videohub_fake.py", .args = {"--inputs", "8", "--outputs", "8"}});
    ASSERT_TRUE(fake.ok()) << fake.error();
    app.liveVideohubs = true;
    // Reached on the loopback: no virtual network to refuse.
    app.deviceFactories.virtualRefusal = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
    VideohubDef hub;
    hub.name = "Hub";
    hub.host = "127.0.0.1:" + std::to_string(fake.port());
    app.doc.settings.videohubs = std::vector{hub};
    app.applySettings();
    app.vhTable->reload();
    ASSERT_EQ(app.videohubs.size(), 1u);
    std::weak_ptr<VideohubClient> client = app.videohubs.at("Hub");
    ASSERT_TRUE(fake.waitFor([&] { return fake.accepted() == 1; }));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return client.lock() && client.lock()->state() == VideohubClient::State::connected; }));

    press(chip(DeviceKind::videohub, 0, "susp"));
    EXPECT_EQ((*app.doc.settings.videohubs)[0].suspended, true);
    EXPECT_TRUE(app.videohubs.empty()) << "a suspended hub has no client";
    EXPECT_TRUE(fake.waitFor([&] { return fake.closed() == 1; })) << "its connection is dropped";
    EXPECT_TRUE(testsupport::waitUntil([&] { return client.expired(); }));
    ASSERT_TRUE(fake.sync());
    EXPECT_EQ(fake.accepted(), 1) << "and it is not dialled again";

    press(chip(DeviceKind::videohub, 0, "susp"));
    EXPECT_FALSE((*app.doc.settings.videohubs)[0].suspended.has_value());
    ASSERT_EQ(app.videohubs.size(), 1u);
    client = app.videohubs.at("Hub");
    EXPECT_TRUE(fake.waitFor([&] { return fake.accepted() == 2; })) << "back in use: dialled again";

    app.doc.settings.videohubs = std::vector<VideohubDef>{};
    app.applySettings();
    EXPECT_TRUE(testsupport::waitUntil([&] { return client.expired(); }));
}

}  // namespace
