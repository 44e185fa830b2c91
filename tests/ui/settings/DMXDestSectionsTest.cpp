// The DMX alias rows and the OSC destination table through their controls
// on the stand-in application: each field's identity, each pop-up and
// button clicked through as the operator does, what is stored in the show
// and in this machine's record, the confirmations checked again when they
// are answered, the pins a DMX alias and a destination of one name share,
// and a row being typed in left alone by a reload.
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateHeaderView.h"
#include "ui/settings/SettingsApp.h"
#include "ui/settings/SettingsTable.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Shows the DMX alias section and the OSC destination section together in one window and works
// them through their own controls. A test fills app.doc and app.machine, calls open, acts, and
// then compares three places: the show in app.doc, the pins in app.machine, and the machine's
// record read back from where it was saved. The counters app.persisted, app.rebuilds and applied()
// tell which kind of saving, rebuilding or applying followed. Both sections key their pins by name
// in the one map slotInterfaces, so an alias and a destination of the same name affect each other.
// A removal is answered by calling the action stored in app.sheet.
struct DMXDestOnHome : mainwindowtest::PlatedAppOnHome<SettingsApp> {
    std::unique_ptr<QWidget> host;
    int banner0 = 0;

    // A fixed list makes the pop-up indices the same on every machine: item 0 is the unpinned
    // choice and item 1 is lo. A pin to an interface not in the list is added at the end, as item
    // 3.
    DMXDestOnHome() { app.knownIfaces = {{"lo", "lo", "127.0.0.1", "255.0.0.0"}, {"enp3s0", "Booth LAN", "", ""}}; }
    // Both sections built from the show and on screen, as a rebuild makes
    // them.
    void open() {
        // A second call replaces the earlier window, so a test that loops gets both sections built
        // again from the show as it stands.
        host = std::make_unique<QWidget>();
        auto* stack = new QVBoxLayout(host.get());
        stack->addWidget(app.buildDMXAliasSection());
        stack->addWidget(app.buildOSCDestinationSection());
        host->resize(1040, 560);
        host->show();
        // The tests on typing and on the new name cell need keyboard focus, which a widget gets
        // only in an active window.
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    // Picks an item of a pop-up from its open list, as the operator does
    // with the mouse (the same item again is a pick too).
    static void choose(QComboBox* popup, int index) {
        ASSERT_TRUE(popup);
        ASSERT_LT(index, popup->count());
        popup->showPopup();
        QAbstractItemView* list = popup->view();
        ASSERT_TRUE(testsupport::waitUntil([&] { return list->isVisible(); }));
        // The item's rectangle is in the coordinates of the list's viewport, so the click is sent
        // to the viewport and not to the list.
        const QRect item = list->visualRect(list->model()->index(index, popup->modelColumn()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        // The list has to be closed before the index is compared. What the app does with the pick
        // may come later still, so callers wait for its effect themselves.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !list->isVisible(); }));
        ASSERT_EQ(popup->currentIndex(), index);
    }
    void click(PlateButton* button) {
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Sets just these three values; priority is left unset.
    static DMXAlias alias(const std::string& name, const std::string& net, std::int64_t universe = 1) {
        DMXAlias a;
        a.name = name;
        a.net = net;
        a.universe = universe;
        return a;
    }
    static OSCDestination destination(const std::string& name, const std::string& host, std::uint16_t port) {
        OSCDestination d;
        d.name = name;
        d.host = host;
        d.port = port;
        return d;
    }
    // Needs open first, since the table does not exist before it. The result is null if the cell
    // is not a pop-up.
    QComboBox* destPopup(int row) { return qobject_cast<QComboBox*>(app.destTable->cellWidget(row, "d-iface")); }
    PlateField* destField(int row, const std::string& column) {
        return qobject_cast<PlateField*>(app.destTable->cellWidget(row, column));
    }
    // This machine's record as it was last saved.
    static MachineConfig savedRecord() { return MachineConfig::load(); }
    // The settings applied: the device status is their last step.
    int applied() const {
        // A running total for the whole test, as hooksCalled is not cleared here: the second
        // applying is awaited as 2, and 0 means that nothing was applied.
        return int(std::count(app.hooksCalled.begin(), app.hooksCalled.end(), "refreshDeviceStatus"));
    }
};

TEST_F(DMXDestOnHome, EachDMXRowShowsItsAliasWithFieldsKnownByIdentifierAndIndex) {
    app.doc.settings.dmxAliases = {alias("FOH", "sacn", 3), alias("Stage", "artnet", 0)};
    // eth9 is not among the known interfaces, so row 1 has to show a pin that this machine cannot
    // offer.
    app.machine.slotInterfaces["Stage"] = "eth9";
    open();
    ASSERT_EQ(app.dmxNameFields.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(app.dmxNameFields[i]->objectName(), "dmxname");
        EXPECT_EQ(app.dmxUniverseFields[i]->objectName(), "dmxuni");
        // The four controls of a row carry the alias's index as their tag, which ties an edit to
        // the right alias when objectName is the same in each row.
        for (QWidget* w : std::initializer_list<QWidget*>{app.dmxNameFields[i], app.dmxUniverseFields[i],
                                                          app.dmxNetPopups[i], app.dmxIfacePopups[i]})
            EXPECT_EQ(w->property("tag").toInt(), i) << w->objectName().toStdString();
    }
    EXPECT_EQ(app.dmxNameFields[0]->text(), "FOH");
    EXPECT_EQ(app.dmxUniverseFields[0]->text(), "3");
    EXPECT_EQ(app.dmxUniverseFields[1]->text(), "0");
    EXPECT_EQ(app.dmxNetPopups[0]->currentText(), "sACN");
    EXPECT_EQ(app.dmxNetPopups[1]->currentText(), "Art-Net");
    EXPECT_EQ(app.dmxIfacePopups[0]->currentText(), "default route");
    EXPECT_EQ(app.dmxIfacePopups[1]->currentText(), "eth9  (not present)");
    // The two texts differ in length, "default route" against "eth9  (not present)", so equal
    // widths show that the pop-up is not sized by its own row's text.
    EXPECT_EQ(app.dmxIfacePopups[0]->width(), app.dmxIfacePopups[1]->width()) << "one width for every row";
    EXPECT_EQ(app.persisted, 0) << "filling the rows is no edit";
}

TEST_F(DMXDestOnHome, AnEmptyListSaysSoAndTheRowsGoOnlyWithTheButtons) {
    open();
    std::vector<std::string> captions;
    // The window holds both sections, so the labels of both are gathered and the caption is looked
    // for among them.
    for (auto* label : host->findChildren<QLabel*>()) captions.push_back(label->text().toStdString());
    EXPECT_NE(std::find(captions.begin(), captions.end(), "no DMX aliases \u2014 add one"), captions.end());
    EXPECT_TRUE(app.dmxNameFields.empty());
}

TEST_F(DMXDestOnHome, ThePickedNetworkStoresItsWordAndAnUnknownWordIsKeptUntilThen) {
    app.doc.settings.dmxAliases = {alias("FOH", "e131"), alias("Stage", "sacn")};
    open();
    // What the DMX part runs: any word but sACN is Art-Net.
    EXPECT_EQ(app.dmxNetPopups[0]->currentText(), "Art-Net");
    EXPECT_EQ(app.doc.settings.dmxAliases[0].net, "e131") << "shown, not rewritten";
    // Item 0 is sACN and item 1 is Art-Net. Picking is what finally replaces the unknown word
    // e131.
    choose(app.dmxNetPopups[0], 0);
    // Waiting for exactly 1, and then 2, also shows that one pick makes one save.
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.persisted == 1; }));
    EXPECT_EQ(app.doc.settings.dmxAliases[0].net, "sacn");
    choose(app.dmxNetPopups[1], 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.persisted == 2; }));
    EXPECT_EQ(app.doc.settings.dmxAliases[1].net, "artnet");
    EXPECT_EQ(app.doc.settings.dmxAliases[1].universe, 1) << "the network leaves the universe as it was";
    // A network pick is saved in the show but not applied, unlike the interface pick in the next
    // test.
    EXPECT_EQ(applied(), 0);
}

TEST_F(DMXDestOnHome, TheInterfacePickedPinsTheAliasInThisMachinesRecordAndDefaultRouteUnpinsIt) {
    app.doc.settings.dmxAliases = {alias("FOH", "sacn")};
    open();
    const int banners = app.bannerRefreshes;
    choose(app.dmxIfacePopups[0], 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return applied() == 1; }));
    EXPECT_EQ(app.machine.slotInterfaces.at("FOH"), "lo");
    // Read back from the saved record, since the check above would pass on a pin that had been set
    // in memory alone.
    EXPECT_EQ(savedRecord().slotInterfaces.at("FOH"), "lo");
    EXPECT_GT(app.bannerRefreshes, banners);
    EXPECT_EQ(app.persisted, 0) << "a pin is this machine's, not the show's";
    // The pinned interface again: nothing changes, but it is saved and
    // applied all the same.
    choose(app.dmxIfacePopups[0], 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return applied() == 2; }));
    EXPECT_EQ(app.machine.slotInterfaces.at("FOH"), "lo");
    choose(app.dmxIfacePopups[0], 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return applied() == 3; }));
    // Going back to the default route erases the entry for the name rather than storing an empty
    // interface under it.
    EXPECT_FALSE(app.machine.slotInterfaces.contains("FOH"));
    EXPECT_FALSE(savedRecord().slotInterfaces.contains("FOH"));
}

TEST_F(DMXDestOnHome, PickingANotPresentPinKeepsIt) {
    app.doc.settings.dmxAliases = {alias("FOH", "sacn")};
    app.machine.slotInterfaces["FOH"] = "eth9";
    open();
    QComboBox* popup = app.dmxIfacePopups[0];
    // The items are the default route, the two known interfaces and the absent pin, so the last
    // index is 3.
    ASSERT_EQ(popup->currentIndex(), popup->count() - 1);
    choose(popup, popup->count() - 1);
    // Both conditions are awaited together: the pick must have been applied, and the pop-up must
    // still show the absent interface, or show it again, after that.
    ASSERT_TRUE(testsupport::waitUntil([&] { return applied() >= 1 && popup->currentIndex() == 3; }));
    EXPECT_EQ(app.machine.slotInterfaces.at("FOH"), "eth9");
}

TEST_F(DMXDestOnHome, AddingADMXAliasNamesItAfterEveryNameTheShowHasAndRebuilds) {
    // The alias takes "universe 1" and the destination below takes "universe 2", so the first free
    // name is "universe 3". Destinations count because pins are kept by name for both kinds.
    app.doc.settings.dmxAliases = {alias("universe 1", "sacn")};
    app.doc.settings.oscDestinations = {destination("universe 2", "127.0.0.1", 9000)};
    open();
    click(app.addDMXAliasButton);
    // Adding an alias rebuilds the sections, so from here on the field and pop-up pointers from
    // before the click should not be used.
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.rebuilds == 1; }));
    ASSERT_EQ(app.doc.settings.dmxAliases.size(), 2u);
    const auto& made = app.doc.settings.dmxAliases[1];
    EXPECT_EQ(made.name, "universe 3");
    EXPECT_EQ(made.net, "sacn");
    EXPECT_EQ(made.universe, 1);
    EXPECT_FALSE(made.priority);
    EXPECT_EQ(app.persisted, 1);
    EXPECT_FALSE(app.sheet) << "adding never asks";
}

TEST_F(DMXDestOnHome, RemovingTheLastDMXAliasAsksAndDropsItsPinUnlessADestinationSharesIt) {
    struct Case {
        bool destinationOfThatName;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.destinationOfThatName ? "shared" : "alone");
        app.doc.settings.dmxAliases = {alias("FOH", "sacn"), alias("Shared", "sacn")};
        app.doc.settings.oscDestinations.clear();
        if (c.destinationOfThatName) app.doc.settings.oscDestinations = {destination("Shared", "127.0.0.1", 9000)};
        // Both names are pinned again for each case, and the record is saved too, because the
        // removal is checked in memory and in the saved record.
        app.machine.slotInterfaces = {{"FOH", "lo"}, {"Shared", "lo"}};
        ASSERT_TRUE(app.machine.save());
        // Drops the question of the previous case, so that the one asserted below must come from
        // this click.
        app.sheet.reset();
        const int rebuilds = app.rebuilds;
        open();
        click(app.removeDMXAliasButton);
        ASSERT_TRUE(app.sheet);
        EXPECT_EQ(app.sheet->caption, "confirm removal");
        EXPECT_EQ(app.sheet->message,
                  "DMX alias \u201cShared\u201d \u2014 cues that target it will fault until another alias takes the "
                  "name");
        EXPECT_EQ(app.sheet->note, "there is no undo \u2014 the document saves immediately");
        EXPECT_EQ(app.sheet->confirmTitle, "Remove");
        EXPECT_EQ(app.doc.settings.dmxAliases.size(), 2u) << "nothing before the answer";
        // Stands in for pressing Remove on the confirmation; up to this point the list is
        // untouched.
        app.sheet->action();
        ASSERT_EQ(app.doc.settings.dmxAliases.size(), 1u);
        EXPECT_EQ(app.doc.settings.dmxAliases[0].name, "FOH");
        // The pin outlives the alias exactly when a destination of that name still uses it, so the
        // expected value is the case's own flag.
        EXPECT_EQ(app.machine.slotInterfaces.contains("Shared"), c.destinationOfThatName);
        EXPECT_EQ(savedRecord().slotInterfaces.contains("Shared"), c.destinationOfThatName);
        EXPECT_TRUE(app.machine.slotInterfaces.contains("FOH"));
        EXPECT_EQ(app.rebuilds, rebuilds + 1);
    }
}

TEST_F(DMXDestOnHome, AnAnswerToAStaleRemovalQuestionRemovesNothing) {
    app.doc.settings.dmxAliases = {alias("A", "sacn"), alias("B", "sacn")};
    open();
    click(app.removeDMXAliasButton);
    ASSERT_TRUE(app.sheet);
    // The list changed under the question: B went another way and C came.
    app.doc.settings.dmxAliases = {alias("A", "sacn"), alias("C", "sacn")};
    // B was asked about at index 1, where C now stands. The index is still valid, so it takes the
    // name to tell that the question is out of date.
    const int saved = app.persisted;
    app.sheet->action();
    ASSERT_EQ(app.doc.settings.dmxAliases.size(), 2u);
    EXPECT_EQ(app.doc.settings.dmxAliases[1].name, "C");
    EXPECT_EQ(app.persisted, saved);
    // A list that grew still holds B where it was asked about: B goes.
    app.doc.settings.dmxAliases = {alias("A", "sacn"), alias("B", "sacn"), alias("D", "sacn")};
    // The same stored action is run a second time. Index 1 holds B again, so it goes, although D
    // is now the last in the list.
    app.sheet->action();
    ASSERT_EQ(app.doc.settings.dmxAliases.size(), 2u);
    EXPECT_EQ(app.doc.settings.dmxAliases[1].name, "D");
}

TEST_F(DMXDestOnHome, TheDestinationTableShowsEachDestinationInCellsKnownByIdentifierRowAndColumn) {
    app.doc.settings.oscDestinations = {destination("Desk", "127.0.0.5", 8000), destination("Lights", "127.0.0.6", 9)};
    app.machine.slotInterfaces["Lights"] = "wlan4";
    open();
    ASSERT_TRUE(app.destTable);
    EXPECT_EQ(app.destTable->model()->rowCount(), 2);
    const std::vector<std::string> titles{"NAME", "HOST", "PORT", "INTERFACE"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(app.destTable->model()->headerData(c, Qt::Horizontal).toString().toStdString(), titles[c]);
    // The cast is checked because houseTip belongs to the plate's header and not to QHeaderView.
    auto* header = qobject_cast<PlateHeaderView*>(app.destTable->horizontalHeader());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->houseTip(),
              "OSC destinations: the name cues use, address, port, and the interface it is sent from");
    struct Case {
        int row;
        const char* column;
        const char* text;
    };
    const Case cases[] = {{0, "d-name", "Desk"},   {0, "d-host", "127.0.0.5"}, {0, "d-port", "8000"},
                          {1, "d-name", "Lights"}, {1, "d-host", "127.0.0.6"}, {1, "d-port", "9"}};
    for (const auto& c : cases) {
        PlateField* field = destField(c.row, c.column);
        ASSERT_TRUE(field) << c.row << ' ' << c.column;
        EXPECT_EQ(field->objectName(), "destcell");
        // The tag gives the row and columnID gives the field, so the shared object name "destcell"
        // is enough for all the cells of the table.
        EXPECT_EQ(field->property("tag").toInt(), c.row);
        EXPECT_EQ(field->columnID, QString(c.column));
        EXPECT_EQ(field->text().toStdString(), c.text);
        EXPECT_FALSE(field->isReadOnly());
    }
    // An unpinned destination reads "auto", where an unpinned DMX alias reads "default route".
    EXPECT_EQ(destPopup(0)->currentText(), "auto");
    EXPECT_EQ(destPopup(1)->currentText(), "wlan4  (not present)");
    EXPECT_EQ(destPopup(1)->property("tag").toInt(), 1);
    // A reload keeps the cells and fills them again from the show: the
    // pop-up shows the pin of the name its row now holds.
    PlateField* name = destField(0, "d-name");
    QComboBox* popup = destPopup(0);
    app.doc.settings.oscDestinations[0].name = "Console";
    // Pins go by name, so the renamed destination needs an entry under its new name before row 0
    // can show one.
    app.machine.slotInterfaces["Console"] = "wlan4";
    app.reloadDestTable();
    EXPECT_EQ(destField(0, "d-name"), name);
    EXPECT_EQ(name->text(), "Console");
    EXPECT_EQ(destPopup(0), popup);
    EXPECT_EQ(popup->currentText(), "wlan4  (not present)");
}

TEST_F(DMXDestOnHome, ADestinationsInterfacePickPinsItAndSavesWithoutApplying) {
    app.doc.settings.oscDestinations = {destination("Desk", "127.0.0.5", 8000)};
    open();
    choose(destPopup(0), 1);
    // Unlike an alias's pick, this one also saves the show. That save is the sign to wait for,
    // because no applying follows.
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.persisted == 1; }));
    EXPECT_EQ(app.machine.slotInterfaces.at("Desk"), "lo");
    EXPECT_EQ(savedRecord().slotInterfaces.at("Desk"), "lo");
    EXPECT_EQ(applied(), 0) << "the pins are read as each cue runs";
    choose(destPopup(0), 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.persisted == 2; }));
    EXPECT_FALSE(app.machine.slotInterfaces.contains("Desk"));
}

TEST_F(DMXDestOnHome, ADMXAliasAndADestinationOfOneNameShareOnePin) {
    app.doc.settings.dmxAliases = {alias("Shared", "sacn")};
    app.doc.settings.oscDestinations = {destination("Shared", "127.0.0.5", 8000)};
    open();
    choose(app.dmxIfacePopups[0], 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return applied() == 1; }));
    // The pick was made in the other section; the destination table is reloaded here by the test
    // before it is read.
    app.reloadDestTable();
    // Compares the pop-up item's data, which is the interface's identifier, not the text shown for
    // it.
    EXPECT_EQ(destPopup(0)->currentData().toString(), "lo") << "the destination shows the alias's pin";
}

TEST_F(DMXDestOnHome, AddedDestinationsAreNamedApartAndTheNewNameCellIsInEdit) {
    // An alias already holds the plain name "new", so the first destination becomes "new 2". By
    // the second click that is taken as well, which gives "new 3".
    app.doc.settings.dmxAliases = {alias("new", "sacn")};
    open();
    click(app.addDestinationButton);
    click(app.addDestinationButton);
    ASSERT_EQ(app.doc.settings.oscDestinations.size(), 2u);
    EXPECT_EQ(app.doc.settings.oscDestinations[0].name, "new 2");
    EXPECT_EQ(app.doc.settings.oscDestinations[1].name, "new 3");
    EXPECT_EQ(app.doc.settings.oscDestinations[1].host, "127.0.0.1");
    EXPECT_EQ(app.doc.settings.oscDestinations[1].port, 53000);
    EXPECT_EQ(app.persisted, 2);
    EXPECT_EQ(app.rebuilds, 0) << "only the table reloads";
    EXPECT_EQ(app.destTable->model()->rowCount(), 2);
    PlateField* name = destField(1, "d-name");
    ASSERT_TRUE(name);
    // Awaited, since the focus need not have moved to the new cell by the time the click returns.
    ASSERT_TRUE(testsupport::waitUntil([&] { return name->hasFocus(); }));
    // The whole name is selected, so the first key typed replaces it.
    EXPECT_EQ(name->selectedText(), "new 3");
    EXPECT_EQ(destField(0, "d-name")->text(), "new 2");
}

TEST_F(DMXDestOnHome, RemovingADestinationAsksForTheSelectedRowAndDropsItsPinUnlessADMXAliasSharesIt) {
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared" : "alone");
        app.doc.settings.oscDestinations = {destination("Desk", "127.0.0.5", 8000),
                                            destination("Lights", "127.0.0.6", 9)};
        app.doc.settings.dmxAliases.clear();
        if (shared) app.doc.settings.dmxAliases = {alias("Desk", "sacn")};
        // Just Desk is pinned, and in the shared case the alias Desk relies on the same entry.
        app.machine.slotInterfaces = {{"Desk", "lo"}};
        ASSERT_TRUE(app.machine.save());
        app.sheet.reset();
        // A newly built table has no row selected, which the first click on the remove button
        // below depends on.
        open();
        click(app.removeDestinationButton);
        EXPECT_FALSE(app.sheet) << "no row selected: nothing asked";
        app.destTable->selectRow(0);
        click(app.removeDestinationButton);
        ASSERT_TRUE(app.sheet);
        EXPECT_EQ(app.sheet->caption, "confirm removal");
        EXPECT_EQ(app.sheet->message, "OSC destination \u201cDesk\u201d \u2014 cue actions that send to it will fault");
        EXPECT_EQ(app.sheet->note, "there is no undo \u2014 the document saves immediately");
        EXPECT_EQ(app.sheet->confirmTitle, "Remove");
        // Counted after the question is up, so the one row more expected below is the answer's
        // own.
        const std::size_t rows = app.rows.size();
        app.sheet->action();
        ASSERT_EQ(app.doc.settings.oscDestinations.size(), 1u);
        EXPECT_EQ(app.doc.settings.oscDestinations[0].name, "Lights");
        // With an alias Desk in the show the pin stays for it; without one it goes along with the
        // destination.
        EXPECT_EQ(app.machine.slotInterfaces.contains("Desk"), shared);
        EXPECT_EQ(savedRecord().slotInterfaces.contains("Desk"), shared);
        ASSERT_EQ(app.rows.size(), rows + 1);
        EXPECT_EQ(app.rows.back().source, "\u2014");
        EXPECT_EQ(app.rows.back().proto, "system");
        EXPECT_EQ(app.rows.back().message, "removed OSC destination 'Desk'");
        // The table has reloaded by itself, so Lights has moved up to row 0.
        EXPECT_EQ(app.destTable->model()->rowCount(), 1);
        EXPECT_EQ(destField(0, "d-name")->text(), "Lights");
    }
}

TEST_F(DMXDestOnHome, AnAnswerToAStaleDestinationQuestionRemovesNothing) {
    app.doc.settings.oscDestinations = {destination("Desk", "127.0.0.5", 8000), destination("Lights", "127.0.0.6", 9)};
    open();
    app.destTable->selectRow(0);
    click(app.removeDestinationButton);
    ASSERT_TRUE(app.sheet);
    // Desk went another way: Lights is row 0 now and stays.
    app.doc.settings.oscDestinations.erase(app.doc.settings.oscDestinations.begin());
    // Row 0 still exists but now holds Lights, so a check of the row number alone would remove the
    // wrong destination. The unchanged row count shows that a stale answer is not logged either.
    const std::size_t rows = app.rows.size();
    app.sheet->action();
    ASSERT_EQ(app.doc.settings.oscDestinations.size(), 1u);
    EXPECT_EQ(app.doc.settings.oscDestinations[0].name, "Lights");
    EXPECT_EQ(app.rows.size(), rows);
}

TEST_F(DMXDestOnHome, AReloadLeavesTheRowBeingTypedInAsItIs) {
    app.doc.settings.oscDestinations = {destination("Desk", "127.0.0.5", 8000), destination("Lights", "127.0.0.6", 9)};
    open();
    // Within this test host is the cell's field and hides the fixture's window of the same name.
    PlateField* host = destField(0, "d-host");
    host->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(testsupport::waitUntil([&] { return host->hasFocus(); }));
    // The typed address is to replace the old one, not to be added to it.
    host->selectAll();
    QTest::keyClicks(host, "127.0.0.9");
    // One change falls in the row being typed in and one in the other row, so a single reload
    // shows both what is held back and what goes through.
    app.doc.settings.oscDestinations[0].port = 8001;
    app.doc.settings.oscDestinations[1].host = "127.0.0.7";
    app.reloadDestTable();
    EXPECT_EQ(host->text(), "127.0.0.9") << "the operator's unfinished text";
    // The hold covers the row as a whole: the port cell is not being edited itself, yet it keeps
    // 8000 while the show already has 8001.
    EXPECT_EQ(destField(0, "d-port")->text(), "8000") << "the row being typed in waits";
    EXPECT_EQ(destField(1, "d-host")->text(), "127.0.0.7");
    // Once the edit ends, its text is stored and the row is the table's again.
    QTest::keyClick(host, Qt::Key_Return);
    EXPECT_EQ(app.doc.settings.oscDestinations[0].host, "127.0.0.9");
    // This second reload brings in the port that was held back, and the host now agrees with the
    // show because the edit has been stored.
    app.reloadDestTable();
    EXPECT_EQ(host->text(), "127.0.0.9");
    EXPECT_EQ(destField(0, "d-port")->text(), "8001");
}

}  // namespace
