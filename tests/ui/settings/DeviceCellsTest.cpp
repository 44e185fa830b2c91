// The device tables' cells as widgets on the stand-in application: a table
// of the test's own whose cell maker is the part's, over a small show. Each
// cell's widget, identifier, tag and column; the chips showing the stored
// flags and storing a click or key; the links button clicked through; the
// widgets kept across a reload while they show the show as it is now.
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/FollowCellView.h"
#include "ui/plate/MonoCellView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/SettingsApp.h"
#include "ui/settings/SettingsLayout.h"
#include "ui/settings/SettingsTable.h"

#include <QDialog>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fixture that holds a small show in app.doc.settings and builds tables over it. A test calls
// table() for each kind it needs, then open() to put them in one shown window, and only then
// reads, clicks or reloads cells. The tables' callbacks keep a pointer to the fixture, and host,
// being a member here, is destroyed before the base part of the fixture, so the widgets go first.
struct DeviceCellsOnHome : mainwindowtest::PlatedAppOnHome<SettingsApp> {
    std::unique_ptr<QWidget> host;

    // Rows are addressed by position in the tests, so the order here matters: Stage is videohub 0
    // and Spare is 1, camera 1 is row 0 and camera 2 is row 1. What is left unset matters as much
    // as what is set, because the tests read the defaults from it.
    DeviceCellsOnHome() {
        VideohubDef stage;
        stage.name = "Stage";
        stage.host = "127.0.0.1:9990";
        stage.mac = "e8:9f:80:01:f9:69";
        VideohubDef spare;
        spare.name = "Spare";
        // Spare has no address as well, so its state cell shows that "suspended" wins over a
        // missing address.
        spare.suspended = true;
        app.doc.settings.videohubs = {stage, spare};
        CameraDef cam1, cam2;
        cam1.name = "camera 1";
        cam2.name = "camera 2";
        // Only the second camera has an address and only it has a link, which gives the camera
        // table one row of each sort.
        cam2.host = "127.0.0.2";
        app.doc.settings.cameras = {cam1, cam2};
        CameraLink link;
        link.camera = "camera 2";
        link.param = "gain";
        link.slot = "Desk";
        app.doc.settings.cameraLinks = {link};
        GPIOBoxDef box;
        // The box's unit stays unset, so its unit field has to come up blank with the placeholder
        // "1".
        box.name = "g";
        box.host = "127.0.0.3";
        app.doc.settings.gpioBoxes = {box};
    }

    // A table of the kind with these columns, its cells the part's own.
    SettingsTableView* table(DeviceKind kind, const std::vector<std::string>& ids) {
        std::vector<SettingsTableView::Column> columns;
        for (const auto& id : ids) columns.push_back({id, id, 110});
        // Asked afresh on each call, so rows added to the show count at the next reload. A kind
        // whose list is absent has 0 rows.
        auto count = [this, kind] {
            return withDeviceList(app.doc.settings, kind,
                                  [](const auto& list) { return list ? int(list->size()) : 0; });
        };
        auto text = [this, kind](int row, const std::string& column) { return app.deviceCellText(kind, row, column); };
        // Passing reusable on is what lets a reload keep its widgets; the reload test compares
        // their addresses.
        auto cell = [this, kind](SettingsTableView& t, int row, const std::string& column, QWidget* reusable) {
            return app.deviceCell(kind, t, row, column, reusable);
        };
        // No parent is given here. The table gets its owner in open(), where the layout hands it
        // to host.
        return new SettingsTableView(columns, count, text, cell, QString());
    }
    // Returns void because ASSERT_TRUE can only be used in a function that does.
    void open(const std::vector<QWidget*>& tables) {
        host = std::make_unique<QWidget>();
        host->setAutoFillBackground(true);
        // A layout made on host reparents what is added to it, so deleting host deletes the tables
        // too.
        auto* stack = new QVBoxLayout(host.get());
        for (auto* t : tables) stack->addWidget(t);
        host->resize(900, 420);
        host->show();
        // Runs the event loop until the window is really on screen; the mouse clicks, key presses
        // and the picture all come after this.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }
};

// Three lists of expectations, one for each widget class: fields, chips and state words. The casts
// double as the check of the class, since qobject_cast gives null for any other widget.
TEST_F(DeviceCellsOnHome, EachCellIsItsWidgetKnownByIdentifierTagAndColumn) {
    auto* vh = table(DeviceKind::videohub, {"vh-name", "vh-host", "vh-mac", "vh-follow", "vh-susp", "vh-state"});
    auto* gpio = table(DeviceKind::gpio, {"gpio-name", "gpio-host", "gpio-unit", "gpio-susp", "gpio-state"});
    open({vh, gpio});

    struct FieldCase {
        SettingsTableView* table;
        int row;
        std::string column, identifier, text, placeholder;
    };
    const std::vector<FieldCase> fields = {
        {vh, 0, "vh-name", "vhcell", "Stage", ""},
        {vh, 0, "vh-host", "vhcell", "127.0.0.1:9990", ""},
        {vh, 0, "vh-mac", "vhcell", "e8:9f:80:01:f9:69", ""},
        {vh, 1, "vh-host", "vhcell", "", ""},
        {gpio, 0, "gpio-unit", "gpiocell", "", "1"},
        {gpio, 0, "gpio-host", "gpiocell", "127.0.0.3", ""},
    };
    for (const auto& c : fields) {
        SCOPED_TRACE(c.column + " row " + std::to_string(c.row));
        auto* f = qobject_cast<PlateField*>(c.table->cellWidget(c.row, c.column));
        ASSERT_TRUE(f);
        // The identifier is shared by a whole table's fields: vh-name, vh-host and vh-mac are all
        // "vhcell". The row in the tag and the column in columnID are what tell two such fields
        // apart.
        EXPECT_EQ(f->objectName().toStdString(), c.identifier);
        EXPECT_EQ(f->text().toStdString(), c.text);
        EXPECT_EQ(f->placeholderText().toStdString(), c.placeholder);
        EXPECT_EQ(f->property("tag").toInt(), c.row);
        ASSERT_TRUE(f->columnID);
        EXPECT_EQ(f->columnID->toStdString(), c.column);
        EXPECT_EQ(f->font(), Plate::rowFont());
        EXPECT_EQ(f->palette().color(QPalette::Text), Plate::ink());
        EXPECT_FALSE(f->isReadOnly());
    }
    EXPECT_EQ(vh->cellWidget(0, "vh-mac")->toolTip(),
              SettingsLayout::plainTip(
                  "the device's MAC address, learned when it answers. Follow uses it when DHCP moves the device"));
    EXPECT_EQ(gpio->cellWidget(0, "gpio-unit")->toolTip().toStdString(),
              "the Modbus unit id the box answers to (Waveshare calls it the device address). Blank = 1");

    struct ChipCase {
        SettingsTableView* table;
        int row;
        std::string column, key, label;
        bool on, enabled;
    };
    // Stage never sets followMAC and its follow chip is still on, so unset means follow. Spare has
    // no address to follow, so its follow chip is off and disabled, while its suspend chip stays
    // enabled.
    const std::vector<ChipCase> chips = {
        {vh, 0, "vh-follow", "vhfollow", "ON", true, true},
        {vh, 1, "vh-follow", "vhfollow", "\u2014", false, false},
        {vh, 0, "vh-susp", "vhsusp", "\u2014", false, true},
        {vh, 1, "vh-susp", "vhsusp", "SUSP", true, true},
        {gpio, 0, "gpio-susp", "gpiosusp", "\u2014", false, true},
    };
    for (const auto& c : chips) {
        SCOPED_TRACE(c.column + " row " + std::to_string(c.row));
        auto* cell = qobject_cast<FollowCellView*>(c.table->cellWidget(c.row, c.column));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->chip()->objectName().toStdString(), c.key);
        EXPECT_EQ(cell->chip()->labelText().toStdString(), c.label);
        EXPECT_EQ(cell->chip()->state() == Qt::Checked, c.on);
        EXPECT_EQ(cell->chip()->isEnabled(), c.enabled);
        EXPECT_EQ(cell->chip()->property("tag").toInt(), c.row);
    }

    struct StateCase {
        SettingsTableView* table;
        int row;
        std::string column, text;
    };
    // Nothing has started a client for these devices, so an addressed one says "starting" and the
    // suspended one says so instead.
    const std::vector<StateCase> states = {
        {vh, 0, "vh-state", "starting\u2026"},
        {vh, 1, "vh-state", "suspended"},
        {gpio, 0, "gpio-state", "starting\u2026"},
    };
    for (const auto& c : states) {
        SCOPED_TRACE(c.column + " row " + std::to_string(c.row));
        auto* cell = qobject_cast<MonoCellView*>(c.table->cellWidget(c.row, c.column));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->text().toStdString(), c.text);
        EXPECT_EQ(cell->color(), Plate::inkFaint());
        // The table's own search and accessibility read the same words.
        const auto& columns = c.table->columns();
        // The model is indexed by column number, so the identifier is first turned into its
        // position: vh-state is the sixth column here and gives 5.
        const auto at = std::find_if(columns.begin(), columns.end(), [&](const auto& k) { return k.id == c.column; });
        ASSERT_NE(at, columns.end());
        const auto index = c.table->model()->index(c.row, int(at - columns.begin()));
        EXPECT_EQ(c.table->model()->data(index).toString().toStdString(), c.text);
    }
}

// Each chip is flipped twice, by mouse and then by key, so it ends where it began and the stored
// show can be checked for leftovers.
TEST_F(DeviceCellsOnHome, AClickOrTheSpaceKeyOnAChipStoresWhatItNowShows) {
    auto* vh = table(DeviceKind::videohub, {"vh-name", "vh-follow", "vh-susp"});
    open({vh});
    for (const std::string column : {"vh-follow", "vh-susp"}) {
        auto* cell = qobject_cast<FollowCellView*>(vh->cellWidget(0, column));
        ASSERT_TRUE(cell);
        ASSERT_TRUE(cell->chip()->isEnabled()) << column;
        // Counted from the current value, because the second column starts with the first column's
        // two stores already made.
        const int saved = app.persisted;
        const auto state = cell->chip()->state();
        QTest::mouseClick(cell->chip(), Qt::LeftButton);
        // The chip's state is read only once the store has been counted, so the comparison below
        // sees the finished change.
        ASSERT_TRUE(testsupport::waitUntil([&] { return app.persisted == saved + 1; })) << column;
        EXPECT_NE(cell->chip()->state(), state) << column;
        QTest::keyClick(cell->chip(), Qt::Key_Space);
        ASSERT_TRUE(testsupport::waitUntil([&] { return app.persisted == saved + 2; })) << column << ": the key too";
        EXPECT_EQ(cell->chip()->state(), state) << column;
    }
    // Follow went off and on again, suspend on and off again. Both flags must come back as absent
    // optionals, not as a written true or false.
    const auto& stage = (*app.doc.settings.videohubs)[0];
    EXPECT_FALSE(stage.followMAC.has_value()) << "followed again: the default, not written";
    EXPECT_FALSE(stage.suspended.has_value()) << "in use again: the default, not written";
}

// Row 0 has no link and gets the bare "Link…"; row 1 has one and gets the count. The click is made
// on row 1, so a sheet that opened on the first camera would be caught.
TEST_F(DeviceCellsOnHome, TheLinksButtonCountsTheCamerasLinksAndOpensTheSheetOnItsCamera) {
    auto* cams = table(DeviceKind::camera, {"cam-name", "cam-host", "cam-links", "cam-state"});
    open({cams});
    auto* none = qobject_cast<PlateButton*>(cams->cellWidget(0, "cam-links"));
    auto* one = qobject_cast<PlateButton*>(cams->cellWidget(1, "cam-links"));
    ASSERT_TRUE(none && one);
    EXPECT_EQ(none->objectName(), "camlinks");
    EXPECT_EQ(none->kind(), PlateButton::Kind::quiet);
    EXPECT_EQ(none->text().toStdString(), "Link\u2026");
    EXPECT_EQ(one->text().toStdString(), "1 link\u2026");
    EXPECT_EQ(one->property("tag").toInt(), 1);
    EXPECT_EQ(one->toolTip().toStdString(), "which DMX channels drive this camera's settings");
    EXPECT_EQ(app.linkCount("camera 2"), 1);
    EXPECT_EQ(app.linkCount("camera 1"), 0);

    auto* noAddress = qobject_cast<MonoCellView*>(cams->cellWidget(0, "cam-state"));
    auto* unknown = qobject_cast<MonoCellView*>(cams->cellWidget(1, "cam-state"));
    ASSERT_TRUE(noAddress && unknown);
    // Neither camera is suspended, so the difference is the address alone: without one the cell
    // says so, with one it shows a dash.
    EXPECT_EQ(noAddress->text().toStdString(), "no address yet");
    EXPECT_EQ(unknown->text().toStdString(), "\u2014");

    QTest::mouseClick(one, Qt::LeftButton);
    // The sheet's camera is an optional that fills when the sheet opens; it is waited for before
    // being dereferenced.
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.linkSheetCamera.has_value(); }));
    EXPECT_EQ(*app.linkSheetCamera, "camera 2");
    ASSERT_TRUE(app.linkSheet);
    EXPECT_EQ(app.linkSheet->windowTitle().toStdString(), "camera 2 \u2014 DMX links");
    // Closed here so that no sheet is still open when the fixture is torn down.
    app.closeLinkSheet();
}

// Collects the cell widgets, edits the show behind the tables' backs, reloads, and then wants the
// same widget pointers with new contents.
TEST_F(DeviceCellsOnHome, AReloadKeepsEveryCellWidgetAndShowsTheShowAsItIsNow) {
    auto* vh = table(DeviceKind::videohub, {"vh-name", "vh-host", "vh-follow", "vh-susp", "vh-state"});
    auto* cams = table(DeviceKind::camera, {"cam-name", "cam-links"});
    open({vh, cams});
    std::vector<QWidget*> kept;
    for (const std::string column : {"vh-name", "vh-host", "vh-follow", "vh-susp", "vh-state"})
        kept.push_back(vh->cellWidget(0, column));
    QWidget* button = cams->cellWidget(0, "cam-links");

    // This reference stays valid through the edits, since only the list of links grows and the
    // videohub list is left alone.
    auto& stage = (*app.doc.settings.videohubs)[0];
    stage.name = "Main";
    // One edit reaches two cells: the host field empties, and the follow chip falls to a dash
    // though followMAC itself is untouched.
    stage.host.clear();
    stage.suspended = true;
    CameraLink second;
    second.camera = "camera 1";
    second.param = "wb";
    second.slot = "Desk";
    // The same link goes in twice on purpose. The button counts entries, so camera 1 goes from
    // "Link…" to "2 links…".
    app.doc.settings.cameraLinks->push_back(second);
    app.doc.settings.cameraLinks->push_back(second);
    vh->reload();
    cams->reload();

    // Walks the columns in the order they were collected above; the two lists must stay alike for
    // i to pair them.
    std::size_t i = 0;
    for (const std::string column : {"vh-name", "vh-host", "vh-follow", "vh-susp", "vh-state"})
        EXPECT_EQ(vh->cellWidget(0, column), kept[i++]) << column << " was replaced";
    EXPECT_EQ(cams->cellWidget(0, "cam-links"), button);
    EXPECT_EQ(qobject_cast<PlateField*>(vh->cellWidget(0, "vh-name"))->text(), "Main");
    EXPECT_EQ(qobject_cast<PlateField*>(vh->cellWidget(0, "vh-host"))->text(), "");
    EXPECT_EQ(qobject_cast<FollowCellView*>(vh->cellWidget(0, "vh-follow"))->chip()->labelText(), "\u2014");
    EXPECT_EQ(qobject_cast<FollowCellView*>(vh->cellWidget(0, "vh-susp"))->chip()->state(), Qt::Checked);
    EXPECT_EQ(qobject_cast<MonoCellView*>(vh->cellWidget(0, "vh-state"))->text().toStdString(), "suspended");
    EXPECT_EQ(qobject_cast<PlateButton*>(button)->text().toStdString(), "2 links\u2026");
    // Column 4 is vh-state, the fifth of this table's five, so the model is seen to follow the
    // reload as well as the widget.
    EXPECT_EQ(vh->model()->data(vh->model()->index(0, 4)).toString().toStdString(), "suspended");

    // Grabbed last, so the picture shows the rows as edited.
    EXPECT_TRUE(testsupport::saveGrab(*host, "settings", "devcells-reloaded.png"));
}

}  // namespace
