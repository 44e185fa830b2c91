// The device sections through their buttons on the stand-in application:
// each kind's box, table and buttons by their names, the found section's
// controls, an add's name and save, a removal's question, its check when it
// is answered and what it leaves in the show, in the clients' registry, in
// the HELO password store and in the monitor.
#include "devices/show/EosClient.h"
#include "devices/show/HeloPasswords.h"
#include "model/CueEntry.h"
#include "model/JsonCodec.h"
#include "support/TcpFake.h"
#include "support/TestPasswords.h"
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/ElidingLabel.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateHeaderView.h"
#include "ui/settings/AliasPagesUI.h"
#include "ui/settings/DeviceTablesUI.h"
#include "ui/settings/SettingsApp.h"
#include "ui/settings/SettingsTable.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Works for any default-constructible type with a name member, which lets give() fill every kind's
// list and the add test make an OSC destination. The other fields keep their defaults.
template <class T>
T deviceActionsTestNamed(const std::string& name) {
    T item;
    item.name = name;
    return item;
}

// Tests fill the document with give(), build the window with open(), then click. A removal stops
// at app.sheet until the test runs its action. The section belongs to host, so opening another
// kind destroys the earlier section and its widgets.
struct DeviceActionsOnHome : mainwindowtest::PlatedAppOnHome<SettingsApp> {
    std::unique_ptr<QWidget> host;
    QWidget* section = nullptr;

    // Applied once already, as a running program is, so that the rows the
    // first apply writes are not taken for the actions'.
    DeviceActionsOnHome() { app.applySettings(); }
    // The password store is set through a static function and outlives the fixture, so it is taken
    // out here. Otherwise a later test would find the passwords of this one.
    ~DeviceActionsOnHome() override { HeloPasswords::setStore(nullptr); }

    // The kind's section built from the show and on screen.
    void open(DeviceKind kind) {
        host = std::make_unique<QWidget>();
        auto* stack = new QVBoxLayout(host.get());
        section = app.buildDeviceSection(DeviceTablesUI::words(kind).section);
        // A failed ASSERT in a helper returns from the helper alone, and the calling test carries
        // on.
        ASSERT_TRUE(section);
        stack->addWidget(section);
        host->resize(1200, 420);
        host->show();
        host->activateWindow();
        // The window must be active before a test continues, because the add test checks keyboard
        // focus, which a widget in an inactive window does not get.
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    template <class W = PlateButton>
    W* named(std::string_view name) {
        // The result is null when no child has both this name and this type, and the tests use
        // that to prove a control absent. The length is passed along because a string_view need
        // not end in a zero byte.
        return host->findChild<W*>(QString::fromUtf8(name.data(), qsizetype(name.size())));
    }
    void click(std::string_view button) {
        PlateButton* b = named(button);
        ASSERT_TRUE(b) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Puts the names into the kind's list (none: no list).
    void give(DeviceKind kind, const std::vector<std::string>& names) {
        // The list is an optional vector, so the first value_type is the vector and the second the
        // device type.
        auto fill = [&names](auto& list) {
            using Def = typename std::remove_reference_t<decltype(list)>::value_type::value_type;
            // Resetting first makes "no names" mean no list at all, which is not the same as an
            // empty list. The document alone changes here, so a window already open keeps its old
            // rows until it is rebuilt.
            list.reset();
            if (names.empty()) return;
            list.emplace();
            for (const auto& n : names) list->push_back(deviceActionsTestNamed<Def>(n));
        };
        auto& s = app.doc.settings;
        withDeviceList(s, kind, fill);
    }
    std::vector<std::string> names(DeviceKind kind) const { return DeviceTablesUI::names(app.doc.settings, kind); }
    // The settings applied: the device status is their last step.
    int applied() const {
        // The count runs over the fixture's whole life, so tests take it before an action and
        // compare the difference.
        return int(std::count(app.hooksCalled.begin(), app.hooksCalled.end(), "refreshDeviceStatus"));
    }
    // Selects the row and presses the kind's "- Remove".
    void askToRemove(DeviceKind kind, int row) {
        SettingsTableView* table = app.deviceTable(kind);
        ASSERT_TRUE(table);
        // The remove button works on the table's selection, so the row must be selected before the
        // click. Afterwards the question is open in app.sheet and nothing has been removed yet.
        table->selectRow(row);
        click(DeviceTablesUI::words(kind).remove.objectName);
    }
    // Param and slot are fixed because the removal matches links by their camera name.
    static CameraLink link(const std::string& camera) {
        CameraLink l;
        l.camera = camera;
        l.param = "gain";
        l.slot = "FOH";
        return l;
    }
};

TEST_F(DeviceActionsOnHome, EveryKindsSectionShowsItsCaptionsTableAndButtons) {
    for (const DeviceKind kind : allDeviceKinds) {
        const auto& w = DeviceTablesUI::words(kind);
        SCOPED_TRACE(w.tableName);
        give(kind, {"a", "b"});
        open(kind);
        EXPECT_EQ(section->property("section").toString().toStdString(), w.sectionKey);
        auto* table = named<SettingsTableView>(w.tableName);
        ASSERT_TRUE(table);
        // The application's own pointer must lead to the table inside this window. After the
        // window is rebuilt for the next kind, a pointer left from the previous one would fail
        // here.
        EXPECT_EQ(app.deviceTable(kind), table);
        EXPECT_EQ(table->model()->rowCount(), 2);
        ASSERT_EQ(table->model()->columnCount(), int(w.columns.size()));
        EXPECT_EQ(table->model()->headerData(0, Qt::Horizontal).toString(), "NAME");
        // The cast is unchecked, so it relies on the settings table installing a PlateHeaderView.
        // If the header's class changes, this line has to change with it.
        auto* header = static_cast<PlateHeaderView*>(table->horizontalHeader());
        EXPECT_EQ(header->houseTip().value_or("").toStdString(), w.headerTip);
        EXPECT_EQ(table->height(), DeviceTablesUI::tableHeight(kind, Plate::rowPitch()));
        std::vector<std::string> captions;
        for (auto* label : section->findChildren<QLabel*>()) captions.push_back(label->text().toStdString());
        // Captions are looked up in any order among all labels of the section, so extra labels do
        // no harm but a missing or reworded caption fails.
        for (const auto& caption : w.captions)
            EXPECT_NE(std::find(captions.begin(), captions.end(), caption), captions.end()) << caption;
        for (const auto* b : {&w.add, &w.remove}) {
            PlateButton* button = named(b->objectName);
            ASSERT_TRUE(button) << b->objectName;
            EXPECT_EQ(button->text().toStdString(), b->title);
            EXPECT_EQ(button->toolTip().toStdString(), b->tip);
            EXPECT_TRUE(button->isEnabled());
        }
        // Comparing two truth values checks both directions: the control exists for its own kind
        // and is absent for every other kind in the loop.
        EXPECT_EQ(named("heloPassword") != nullptr, kind == DeviceKind::helo);
        EXPECT_EQ(named("gpioChannels") != nullptr, kind == DeviceKind::gpio);
        EXPECT_EQ(named<SettingsTableView>("discTable") != nullptr, kind == DeviceKind::camera);
        // The counter is not reset between kinds, so zero here means that none of the sections
        // built so far has saved the show.
        EXPECT_EQ(app.persisted, 0) << "building is no edit";
    }
    // OSC destinations have a section of their own but are no device kind, so the device builder
    // answers with null.
    EXPECT_EQ(app.buildDeviceSection(AliasPagesUI::Section::oscDestinations), nullptr);
}

TEST_F(DeviceActionsOnHome, TheFoundSectionStartsEmptyWithItsButtonsOnAndChannelsAsksForTheGPIOWindow) {
    open(DeviceKind::camera);
    ASSERT_TRUE(app.discTable);
    EXPECT_EQ(named<SettingsTableView>("discTable"), app.discTable.data());
    EXPECT_EQ(app.discTable->model()->rowCount(), 0);
    EXPECT_EQ(app.discTable->model()->columnCount(), 3);
    EXPECT_EQ(app.discTable->model()->headerData(1, Qt::Horizontal).toString(), "WHAT ANSWERED");
    // The list starts empty; its buttons work from the start (each says
    // why when it has nothing to do).
    for (const char* on : {"addDiscovered", "scanSubnet"}) {
        ASSERT_TRUE(named(on)) << on;
        EXPECT_TRUE(named(on)->isEnabled()) << on;
        EXPECT_TRUE(named(on)->isVisible()) << on;
    }
    ASSERT_TRUE(app.scanIfacePopup);
    EXPECT_EQ(named<QComboBox>("scanIfacePopup"), app.scanIfacePopup.data());
    ASSERT_TRUE(app.discStatus);
    EXPECT_EQ(app.discStatus->text(), "");
    EXPECT_EQ(app.discStatus->objectName(), "discStatus");

    // Opening the GPIO section replaces the window, so the camera controls checked above no longer
    // exist from here on.
    open(DeviceKind::gpio);
    ASSERT_TRUE(named("gpioChannels"));
    // "Channels…" opens the GPIO window, which the part above answers.
    EXPECT_TRUE(named("gpioChannels")->isEnabled());
    QTest::mouseClick(named("gpioChannels"), Qt::LeftButton);
    EXPECT_EQ(app.gpioViewsAsked, 1);
}

TEST_F(DeviceActionsOnHome, AnAddNamesTheDeviceApartSavesAppliesAndShowsTheNewRowWithoutAMonitorRow) {
    struct Case {
        const char* what;
        DeviceKind kind;
        std::vector<std::string> existing;
        std::string destination;  // an OSC destination's name, if any
        std::vector<std::string> after;
    };
    // The first try is the prefix with the count plus one. With "ptz 2" alone that is "ptz 2"
    // again, which is taken, so " 2" is appended to give "ptz 2 2". Galaxy and Eos names count
    // upwards instead: with "galaxy2" present the result is "galaxy3".
    const Case cases[] = {
        {"ptz 2 2", DeviceKind::ptz, {"ptz 2"}, "", {"ptz 2", "ptz 2 2"}},
        {"a destination's name", DeviceKind::ptz, {}, "ptz 1", {"ptz 1 2"}},
        {"a hub's", DeviceKind::videohub, {"hub 2"}, "", {"hub 2", "hub 2 2"}},
        {"a camera beside a destination", DeviceKind::camera, {}, "camera 1", {"camera 1 2"}},
        {"galaxy1", DeviceKind::galaxy, {}, "", {"galaxy1"}},
        {"galaxy3", DeviceKind::galaxy, {"galaxy2"}, "", {"galaxy2", "galaxy3"}},
        {"eos", DeviceKind::eos, {"eos 1"}, "", {"eos 1", "eos 2"}},
        {"helo", DeviceKind::helo, {}, "", {"helo 1"}},
        {"gpio", DeviceKind::gpio, {}, "", {"gpio 1"}},
        {"deck", DeviceKind::hyperdeck, {}, "", {"deck 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        give(c.kind, c.existing);
        // Cleared in each round, or the destination "ptz 1" of one case would still be taken in
        // the next. The section is built after this, from the finished document.
        app.doc.settings.oscDestinations.clear();
        if (!c.destination.empty())
            app.doc.settings.oscDestinations = {deviceActionsTestNamed<OSCDestination>(c.destination)};
        open(c.kind);
        // The baselines are read after the window is open, so that the differences below belong to
        // the click alone.
        const int saved = app.persisted, applies = applied();
        const std::size_t rows = app.rows.size();
        click(DeviceTablesUI::words(c.kind).add.objectName);
        EXPECT_EQ(names(c.kind), c.after);
        EXPECT_EQ(app.persisted, saved + 1);
        EXPECT_EQ(applied(), applies + 1);
        EXPECT_EQ(app.deviceTable(c.kind)->model()->rowCount(), int(c.after.size())) << "the table shows the new row";
        EXPECT_EQ(app.rows.size(), rows) << "an add writes no row";
        EXPECT_FALSE(app.sheet) << "adding never asks";
        // The new row's name in edit, all of it selected, so the operator
        // types the alias at once (the GALAXY add only shows its row).
        const int last = int(c.after.size()) - 1;
        // Name columns are identified by the kind's prefix followed by "-name", and the new device
        // is expected in the last row.
        const std::string nameColumn = std::string(deviceKindWords(c.kind).prefix) + "-name";
        auto* name = qobject_cast<PlateField*>(app.deviceTable(c.kind)->cellWidget(last, nameColumn));
        ASSERT_TRUE(name);
        if (c.kind == DeviceKind::galaxy) continue;
        // Focus arrives through the event loop, not within the click, so the test waits for it
        // before it reads the selected text.
        EXPECT_TRUE(testsupport::waitUntil([&] { return name->hasFocus(); }));
        EXPECT_EQ(name->selectedText().toStdString(), c.after.back());
    }
    // Later cases touch other kinds, so the list still holds what the second GALAXY case left. Its
    // last entry is "galaxy3", made by the button, which means the address and port are the add's
    // defaults.
    const auto& galaxy = app.doc.settings.galaxies->back();
    EXPECT_EQ(galaxy.host, "127.0.0.1");
    EXPECT_EQ(galaxy.port, 25003);
}

TEST_F(DeviceActionsOnHome, AVideohubAddTurnsAnOlderShowsSingleHubIntoADefinitionFirst) {
    // The single hub is described by these two fields while there is no videohubs list, which is
    // why the table starts with no row.
    app.doc.settings.videohubEnabled = true;
    app.doc.settings.videohubHost = "127.0.0.1:9990";
    open(DeviceKind::videohub);
    EXPECT_EQ(app.vhTable->model()->rowCount(), 0) << "the single hub has no row of its own";
    click("addVideohub");
    // The old hub becomes "videohub" first and then counts as one entry, so the new one is tried
    // as "hub 2". The old address moves over unchanged, port included, and the new hub starts with
    // none.
    EXPECT_EQ(names(DeviceKind::videohub), (std::vector<std::string>{"videohub", "hub 2"}));
    EXPECT_EQ(app.doc.settings.videohubs->front().host, "127.0.0.1:9990");
    EXPECT_EQ(app.doc.settings.videohubs->back().host, "");
    EXPECT_FALSE(app.doc.settings.videohubEnabled);
    EXPECT_EQ(app.vhTable->model()->rowCount(), 2);
    // With the flag now off, a second add must not convert the old hub again. It finds two entries
    // and adds just "hub 3".
    click("addVideohub");
    EXPECT_EQ(names(DeviceKind::videohub), (std::vector<std::string>{"videohub", "hub 2", "hub 3"}));
}

TEST_F(DeviceActionsOnHome, ARemovalAsksForTheSelectedRowAndRemovesItOnlyAtRemove) {
    for (const DeviceKind kind : allDeviceKinds) {
        const auto& w = DeviceTablesUI::words(kind);
        SCOPED_TRACE(w.noun);
        give(kind, {"a", "b"});
        open(kind);
        // A sheet left from the previous kind would hide whether this round's click asked
        // anything.
        app.sheet.reset();
        // A cell the window gave the focus to as it opened selects its row.
        app.deviceTable(kind)->clearSelection();
        const int ended = app.editsEnded;
        click(w.remove.objectName);
        EXPECT_FALSE(app.sheet) << "no row selected: nothing asked";
        askToRemove(kind, 1);
        // The difference spans both clicks, the one without a selection and the one on row 1. A
        // kind that ends editing first does so on each, which makes 2, and the others stay at 0.
        EXPECT_EQ(app.editsEnded - ended, w.endsEditingFirst ? 2 : 0) << "the typed name is stored first";
        ASSERT_TRUE(app.sheet);
        EXPECT_EQ(app.sheet->caption, "confirm removal");
        // The 0 and the empty optional stand for no links and no saved password, so the question
        // has neither clause for any kind.
        EXPECT_EQ(app.sheet->message, DeviceTablesUI::removalMessage(kind, "b", 0, std::nullopt));
        EXPECT_EQ(app.sheet->note, "there is no undo \u2014 the document saves immediately");
        EXPECT_EQ(app.sheet->confirmTitle, "Remove");
        EXPECT_EQ(names(kind).size(), 2u) << "nothing goes before the answer";
        const int saved = app.persisted, applies = applied();
        const std::size_t rows = app.rows.size();
        // Running the action stands for pressing Remove in the sheet.
        app.sheet->action();
        EXPECT_EQ(names(kind), std::vector<std::string>{"a"});
        EXPECT_EQ(app.persisted, saved + 1);
        EXPECT_EQ(applied(), applies + 1);
        EXPECT_EQ(app.deviceTable(kind)->model()->rowCount(), 1);
        // The row at the old size is the first one the removal wrote, so the list must have grown
        // before it is read.
        ASSERT_GT(app.rows.size(), rows);
        const MonRow& said = app.rows[rows];
        EXPECT_EQ(said.source, "\u2014");
        EXPECT_EQ(said.proto, "system");
        EXPECT_EQ(said.message, "removed " + std::string(w.noun) + " 'b'");
    }
}

TEST_F(DeviceActionsOnHome, AnAnswerToAStaleQuestionRemovesNothingOfAnyKind) {
    struct Case {
        const char* what;
        std::vector<std::string> now;  // the list when the answer comes
    };
    // In the first case row 0 still exists but holds "c" instead of "a", so a check of the index
    // alone would delete the wrong device. In the second there is no list at all, and the action
    // has to cope with that as well.
    const Case cases[] = {{"another device in the row", {"c", "b"}}, {"the row gone", {}}};
    for (const DeviceKind kind : allDeviceKinds) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(DeviceTablesUI::words(kind).noun) + ": " + c.what);
            give(kind, {"a", "b"});
            open(kind);
            app.sheet.reset();
            askToRemove(kind, 0);
            ASSERT_TRUE(app.sheet);
            // The document changes behind the open question, and the window is deliberately not
            // rebuilt, so the sheet still refers to row 0 and "a".
            give(kind, c.now);
            const int saved = app.persisted;
            const std::size_t rows = app.rows.size();
            app.sheet->action();
            EXPECT_EQ(names(kind), c.now);
            EXPECT_EQ(app.persisted, saved);
            EXPECT_EQ(app.rows.size(), rows);
        }
    }
}

TEST_F(DeviceActionsOnHome, ACameraGoesWithTheLinksThatNameItAndTheLinkSheetAndCuesAreRedrawn) {
    give(DeviceKind::camera, {"camera 1"});
    // Both links name the camera being removed, so the question and the final row must each count
    // 2.
    app.doc.settings.cameraLinks = {link("camera 1"), link("camera 1")};
    open(DeviceKind::camera);
    askToRemove(DeviceKind::camera, 0);
    ASSERT_TRUE(app.sheet);
    EXPECT_EQ(app.sheet->message, "camera \u201ccamera 1\u201d \u2014 and the 2 links that name it");
    app.sheet->action();
    // The written JSON is checked and not just the lists in memory, because the last camera and
    // its links must leave no key behind, not even an empty array.
    const auto doc = jsonio::write(app.doc.settings);
    EXPECT_FALSE(doc.contains("cameras"));
    EXPECT_FALSE(doc.contains("cameraLinks"));
    EXPECT_EQ(app.linkSheetReloads, 1);
    ASSERT_FALSE(app.rows.empty());
    EXPECT_EQ(app.rows.back().message, "removed camera 'camera 1' and 2 link(s)");
}

TEST_F(DeviceActionsOnHome, TheLastHyperDeckLeavesNoListAndTheLastVideohubAnEmptyOne) {
    for (const auto& [kind, key, absent] : {std::tuple{DeviceKind::hyperdeck, "hyperdecks", true},
                                            std::tuple{DeviceKind::videohub, "videohubs", false}}) {
        SCOPED_TRACE(key);
        give(kind, {"only"});
        open(kind);
        askToRemove(kind, 0);
        ASSERT_TRUE(app.sheet);
        app.sheet->action();
        const auto doc = jsonio::write(app.doc.settings);
        // The two kinds differ in what an emptied list turns into: the HyperDeck key disappears,
        // while the Videohub key stays with an empty array.
        EXPECT_EQ(doc.contains(key), !absent);
        // Read only for the kind that should keep its list, since the document is const here and
        // indexing a const JSON object by a missing key is undefined.
        if (!absent) EXPECT_EQ(doc[key], nlohmann::json::array());
    }
}

TEST_F(DeviceActionsOnHome, AClientOfARemovedDeviceLeavesTheRegistryAndTheOthersStay) {
    give(DeviceKind::ptz, {"a", "b"});
    give(DeviceKind::helo, {"a", "b"});
    give(DeviceKind::gpio, {"a", "b"});
    give(DeviceKind::eos, {"a", "b"});
    // The clients are null because only the registry's keys matter here. Removal must therefore
    // accept an entry without a client.
    app.ptzCameras = {{"a", nullptr}, {"b", nullptr}};
    app.helos = {{"a", nullptr}, {"b", nullptr}};
    app.gpioBoxes = {{"a", nullptr}, {"b", nullptr}};
    app.eosConsoles = {{"a", nullptr}, {"b", nullptr}};
    // Generic because the four registries hold different client types. It reduces each to its
    // names, so one expected list serves them all.
    auto keys = [](const auto& map) {
        std::vector<std::string> out;
        for (const auto& [name, client] : map) out.push_back(name);
        return out;
    };
    for (const DeviceKind kind : {DeviceKind::ptz, DeviceKind::helo, DeviceKind::gpio, DeviceKind::eos}) {
        open(kind);
        askToRemove(kind, 1);
        ASSERT_TRUE(app.sheet);
        app.sheet->action();
    }
    const std::vector<std::string> left{"a"};
    EXPECT_EQ(keys(app.ptzCameras), left);
    EXPECT_EQ(keys(app.helos), left);
    EXPECT_EQ(keys(app.gpioBoxes), left);
    EXPECT_EQ(keys(app.eosConsoles), left);
}

TEST_F(DeviceActionsOnHome, AHELOsPasswordIsForgottenWithItAndAStoreThatCannotForgetIsSaidInARow) {
    // Shared between the test and HeloPasswords, so the test can still look into the store and
    // change its behaviour after handing it over.
    auto store = std::make_shared<testsupport::TestPasswords>();
    store->where = "in this computer's keyring";
    store->kept = {{"Rec", "s3cret"}, {"Stream", "0ther-pw"}};
    HeloPasswords::setStore(store);
    give(DeviceKind::helo, {"Rec", "Stream"});
    open(DeviceKind::helo);
    ASSERT_TRUE(named("heloPassword"));
    EXPECT_EQ(named("heloPassword")->toolTip().toStdString(), DeviceTablesUI::heloPasswordTip("on this computer"));

    askToRemove(DeviceKind::helo, 0);
    ASSERT_TRUE(app.sheet);
    EXPECT_EQ(app.sheet->message,
              "HELO \u201cRec\u201d \u2014 Parlane stops asking it, and actions naming it will fault. Whatever it is "
              "recording or streaming carries on. The password saved for it in this computer's keyring is forgotten");
    app.sheet->action();
    // Two passwords were stored so that this can show the right one going: "Rec" is forgotten and
    // "Stream" is left as it was.
    EXPECT_FALSE(store->password("Rec"));
    EXPECT_EQ(store->password("Stream"), "0ther-pw");
    EXPECT_EQ(app.rows.back().message, "removed HELO 'Rec'");

    store->refusal = "the keyring is locked";
    // Row 0 is now "Stream", because the first removal moved it up.
    askToRemove(DeviceKind::helo, 0);
    ASSERT_TRUE(app.sheet);
    const std::size_t rows = app.rows.size();
    app.sheet->action();
    EXPECT_TRUE(names(DeviceKind::helo).empty()) << "the HELO goes all the same";
    // Two rows are expected in this order: the removal itself, then the fault about the password.
    // The fault must not hold back or replace the removal.
    ASSERT_EQ(app.rows.size(), rows + 2);
    EXPECT_EQ(app.rows[rows].message, "removed HELO 'Stream'");
    EXPECT_EQ(app.rows[rows + 1].source, "helo");
    EXPECT_EQ(app.rows[rows + 1].proto, "FAULT");
    EXPECT_EQ(app.rows[rows + 1].message,
              "HELO 'Stream' is removed, but the password saved for it could not be forgotten: the keyring is locked");
    // Goes over every row written so far, since the refusal text is put together from several
    // pieces and the password must be in none of them.
    for (const auto& row : app.rows) EXPECT_EQ(row.message.find("0ther-pw"), std::string::npos) << "no password shown";
}

TEST_F(DeviceActionsOnHome, AHELOWithoutASavedPasswordIsAskedAboutWithoutThePasswordClause) {
    // No store is set in this test, so HeloPasswords works with whatever it uses after
    // setStore(nullptr).
    give(DeviceKind::helo, {"Rec"});
    open(DeviceKind::helo);
    askToRemove(DeviceKind::helo, 0);
    ASSERT_TRUE(app.sheet);
    EXPECT_EQ(app.sheet->message.find("password"), std::string::npos);
    const std::size_t rows = app.rows.size();
    app.sheet->action();
    ASSERT_EQ(app.rows.size(), rows + 1) << "the store that keeps nothing forgets without a fault";
}

TEST_F(DeviceActionsOnHome, AnEosConsoleThatCuesStillNameIsAFaultAfterItGoesAndAHyperDeckIsNot) {
    CueEntry heard;
    // One cue names the console in its trigger and the other names the deck in an action, so both
    // devices are still referred to when they are removed.
    heard.trigger = trigger::EosCue{.device = "Eos 1"};
    CueEntry recorded;
    recorded.actions = {action::HyperDeck{.device = "Deck", .cmd = "record"}};
    app.doc.entries = {heard, recorded};
    give(DeviceKind::eos, {"Eos 1"});
    give(DeviceKind::hyperdeck, {"Deck"});
    struct Case {
        DeviceKind kind;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {DeviceKind::eos,
         {"removed Eos console 'Eos 1'",
          "no alias named 'Eos 1' \u2014 1 cue message(s) target it (Settings \u2192 define it, or rename an "
          "existing alias to match)"}},
        {DeviceKind::hyperdeck, {"removed HyperDeck 'Deck'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(DeviceTablesUI::words(c.kind).noun);
        open(c.kind);
        askToRemove(c.kind, 0);
        ASSERT_TRUE(app.sheet);
        const std::size_t rows = app.rows.size();
        app.sheet->action();
        std::vector<std::string> said;
        // Takes in everything written since the answer, so an unexpected extra row fails the
        // comparison as much as a missing one. That is how the HyperDeck case shows that no fault
        // follows.
        for (std::size_t i = rows; i < app.rows.size(); ++i) said.push_back(app.rows[i].message);
        EXPECT_EQ(said, c.said);
    }
}

}  // namespace

namespace {

TEST_F(DeviceActionsOnHome, ARemovedConsoleIsShutDownThoughACueStillHoldsItsClient) {
    testsupport::TcpFake console({.script = "eos_fake.py"});
    ASSERT_TRUE(console.ok()) << console.error();
    give(DeviceKind::eos, {"Desk"});
    // This local pointer plays the part of the running cue: while it exists, erasing the registry
    // entry cannot destroy the client, so the removal has to end the connection explicitly.
    auto eos = EosClient::start("Desk", "127.0.0.1:" + std::to_string(console.port()), EosClient::Timing{}, {});
    app.eosConsoles = {{"Desk", eos}};
    // The connection must be up before the removal, or there would be nothing for the fake to see
    // closing.
    ASSERT_TRUE(console.waitFor([&] { return console.accepted() == 1; }));

    // A running cue's snapshot keeps the client alive past the removal;
    // the console must be let go all the same.
    open(DeviceKind::eos);
    askToRemove(DeviceKind::eos, 0);
    ASSERT_TRUE(app.sheet);
    app.sheet->action();
    EXPECT_TRUE(app.eosConsoles.empty());
    // The registry entry is gone as soon as the action returns, but the close reaches the fake
    // later, so this one is waited for.
    EXPECT_TRUE(console.waitFor([&] { return console.closed() == 1; })) << "the removed console is still connected";
    // The client closes its socket and marks itself ended in one step of its
    // own queue, so the fake can hear the close before the mark is made.
    EXPECT_TRUE(testsupport::waitUntil([&] { return eos->snapshot().state == EosClient::State::failed; }));
    ASSERT_TRUE(console.sync());
    // A reconnect after the removal would raise the count to 2.
    EXPECT_EQ(console.accepted(), 1) << "and it is not dialled again";
}

}  // namespace
