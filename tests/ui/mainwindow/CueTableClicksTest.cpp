// The Cues tab driven by the pointer: every command button and every
// control the table draws clicked once; the selection a reload keeps; a
// double-click on a header that folds it once; Test Mode's log under the
// table; a large show's reload that makes no widget per row.
// The part first: Qt's keywords must not meet the engine's headers.
#include "ui/mainwindow/CueTableFixture.h"

#include "support/TestSupport.h"
#include "ui/mainwindow/CueCellDelegate.h"
#include "ui/plate/PlateButton.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using CueControls::Part;
using cuetabletest::cue;

struct CueTableClicks : cuetabletest::CueTable {
    PlateButton* button(const QString& title) const {
        for (auto* b : app.cuesView->findChildren<PlateButton*>())
            if (b->text() == title) return b;
        return nullptr;
    }
    void press(const QString& title) {
        PlateButton* b = button(title);
        ASSERT_TRUE(b) << title.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
    // A double-click as the window system gives it: press, release, and a
    // second press that the application takes for a double-click.
    void doubleClick(QPoint inViewport) {
        QWidget* top = app.cuesView->window();
        QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, app.cuesTable->viewport()->mapTo(top, inViewport));
        QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, app.cuesTable->viewport()->mapTo(top, inViewport));
        QApplication::processEvents();
    }
    int selectedRow() const {
        const auto rows = app.cuesTable->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.front().row();
    }
    CueCellDelegate* delegate() const { return qobject_cast<CueCellDelegate*>(app.cuesTable->itemDelegate()); }
};

}  // namespace

TEST_F(CueTableClicks, EveryCommandButtonAndControl) {
    auto door = cue("Door", "FX");
    door.exitActions = {action::LogMessage{.text = "shut"}};
    app.doc.entries = {cue("Go", "FX"), door};
    build();
    const Uuid go = app.doc.entries[0].id;

    press("+ Add");
    ASSERT_EQ(app.editorRequests.size(), 1u);
    EXPECT_TRUE(app.editorRequests.back().isNew);
    EXPECT_EQ(app.editorRequests.back().entry.name, "New entry");

    // A click on a cue's name selects it; the buttons act on it.
    QTest::mouseClick(app.cuesTable->viewport(), Qt::LeftButton, {}, controlAt(rowOf(cuerow::Entry{0}), "name", Part::chip));
    ASSERT_EQ(selectedRow(), rowOf(cuerow::Entry{0}));
    press("Edit");
    ASSERT_EQ(app.editorRequests.size(), 2u);
    EXPECT_FALSE(app.editorRequests.back().isNew);
    EXPECT_EQ(app.editorRequests.back().entry.id, go);
    press("Duplicate");
    ASSERT_EQ(app.doc.entries.size(), 3u);
    EXPECT_EQ(app.doc.entries[1].name, "Go copy");
    EXPECT_EQ(selectedRow(), rowOf(cuerow::Entry{1}));
    press("- Remove");
    ASSERT_TRUE(app.sheet);
    EXPECT_EQ(app.sheet->message, "cue \u201CGo copy\u201D");
    app.sheet->action();
    ASSERT_EQ(app.doc.entries.size(), 2u);

    // The switches the table draws.
    click(rowOf(cuerow::Entry{0}), "on", Part::chip);
    EXPECT_FALSE(app.doc.entries[0].enabled);
    click(rowOf(cuerow::Header{"FX"}), "on", Part::chip);
    EXPECT_FALSE(app.groupEnabled("FX"));

    // Test Mode's chip, and the two test buttons of a row.
    press("Test Mode");
    ASSERT_TRUE(app.testMode);
    EXPECT_FALSE(app.testLogScroll->isHidden());
    const int doorRow = rowOf(cuerow::Entry{1});
    const auto beforeFire = app.rows.size();
    QTest::mouseClick(app.cuesTable->viewport(), Qt::LeftButton, {}, controlAt(doorRow, "test", Part::fire));
    EXPECT_TRUE(delegate()->flashing(doorRow, Part::fire));  // lit at the click
    QApplication::processEvents();
    // The click's own row first; its steps' rows may follow it already.
    ASSERT_GT(app.rows.size(), beforeFire);
    EXPECT_EQ(app.rows[beforeFire].message, "test button");  // its group is off, its own switch on
    EXPECT_TRUE(app.firedAt.count(app.doc.entries[1].id));
    const auto before = app.rows.size();
    click(doorRow, "test", Part::exit);
    ASSERT_GT(app.rows.size(), before);
    EXPECT_EQ(app.rows[before].triggered, "\u25B6 Door exit (test)");
    ASSERT_TRUE(testsupport::waitUntil([&] {
        QCoreApplication::processEvents();
        return app.testLog.find("\u25B6 Door exit") != std::string::npos;
    }));
    EXPECT_TRUE(testsupport::waitUntil([&] {
        QCoreApplication::processEvents();
        return !delegate()->flashing(doorRow, Part::fire);
    }));
    // Go has no exit actions: its exit button does nothing.
    const auto written = app.rows.size();
    click(rowOf(cuerow::Entry{0}), "test", Part::exit);
    EXPECT_EQ(app.rows.size(), written);
    press("Test Mode");
    EXPECT_FALSE(app.testMode);
    EXPECT_TRUE(app.testLogScroll->isHidden());
}

TEST_F(CueTableClicks, AReloadKeepsTheSelectionWhereItIs) {
    for (int i = 0; i < 80; ++i) app.doc.entries.push_back(cue("cue " + std::to_string(i), "Act " + std::to_string(i / 40)));
    build();
    // A cue in the second group, scrolled to; then a switch flipped below it.
    const int chosen = rowOf(cuerow::Entry{50});
    app.cuesTable->selectRow(chosen);
    app.cuesTable->scrollTo(app.cuesTable->model()->index(chosen, 0), QAbstractItemView::PositionAtCenter);
    QApplication::processEvents();
    const int scrolled = app.cuesTable->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    click(rowOf(cuerow::Entry{52}), "on", Part::chip);
    ASSERT_FALSE(app.doc.entries[52].enabled);
    EXPECT_EQ(selectedRow(), chosen);
    EXPECT_EQ(app.cuesTable->verticalScrollBar()->value(), scrolled);

    // Edit, Duplicate and Remove act on it after the flip.
    app.editSelected();
    ASSERT_EQ(app.editorRequests.size(), 1u);
    EXPECT_EQ(app.editorRequests.back().entry.name, "cue 50");
    click(rowOf(cuerow::Entry{53}), "on", Part::chip);
    app.duplicateEntry();
    ASSERT_EQ(app.doc.entries.size(), 81u);
    EXPECT_EQ(app.doc.entries[51].name, "cue 50 copy");
    // The copy is selected now; folding the group above moves its row up.
    app.cuesTableClicked(rowOf(cuerow::Header{"Act 0"}), "name");
    EXPECT_EQ(selectedRow(), rowOf(cuerow::Entry{51}));
    click(rowOf(cuerow::Entry{54}), "on", Part::chip);
    app.removeEntry();
    ASSERT_TRUE(app.sheet);
    EXPECT_EQ(app.sheet->message, "cue \u201Ccue 50 copy\u201D");
    // A cue folded away has no row: nothing stays selected.
    app.cuesTableClicked(rowOf(cuerow::Header{"Act 1"}), "name");
    EXPECT_EQ(selectedRow(), -1);
}

TEST_F(CueTableClicks, ADoubleClickOnAHeaderFoldsItOnce) {
    app.doc.entries = {cue("A", "FX"), cue("B", "FX")};
    CameraLink link;
    link.camera = "Cam A";
    link.param = "iris";
    link.slot = "Main";
    link.channel = 3;
    app.doc.settings.cameraLinks = std::vector<CameraLink>{link};
    build();
    const auto title = [&](int row) {
        return app.cuesTable->visualRect(app.cuesTable->model()->index(row, column("name"))).center();
    };
    doubleClick(title(rowOf(cuerow::Header{"FX"})));
    EXPECT_EQ(app.collapsedGroups, (std::set<std::string>{"FX"}));
    EXPECT_EQ(defaults.stringArray("Parlane.collapsedGroups"), (std::vector<std::string>{"FX"}));
    EXPECT_TRUE(app.editorRequests.empty());
    // A camera's header folds once too, and a double-click on it still asks
    // for the camera's link sheet.
    const std::string key = app.cameraGroupKey("Cam A");
    doubleClick(title(rowOf(cuerow::CameraHeader{"Cam A"})));
    EXPECT_TRUE(app.collapsedGroups.contains(key));
    EXPECT_EQ(app.linkSheetCamera, "Cam A");
    // A double-click on a cue's switch is two clicks of the switch.
    app.collapsedGroups.clear();
    app.reloadCues();
    doubleClick(controlAt(rowOf(cuerow::Entry{0}), "on", Part::chip));
    EXPECT_TRUE(app.doc.entries[0].enabled);
    EXPECT_TRUE(app.editorRequests.empty());
}

TEST_F(CueTableClicks, TestModesLogSitsUnderTheTable) {
    app.doc.entries = {cue("Go", std::nullopt)};
    app.toggleTestMode();
    app.appendTestLog("\u25B6 Go \u2014 no actions");
    build();
    QPlainTextEdit* log = app.testLogScroll;
    ASSERT_TRUE(log);
    EXPECT_EQ(log->font().pointSizeF(), Plate::mono(10).pointSizeF());
    EXPECT_EQ(log->font().family(), Plate::mono(10).family());
    EXPECT_EQ(log->palette().color(QPalette::Text), Plate::inkContext());
    // Four pitches on a tall tab, fewer on the shortest, never fewer than
    // two nor more than the table keeps.
    const double pitch = Plate::rowPitch();
    for (int tabHeight : {700, 0}) {
        SCOPED_TRACE(tabHeight);
        app.cuesView->resize(1200, tabHeight);  // 0: the least the tab takes
        QApplication::processEvents();
        if (tabHeight) EXPECT_EQ(log->height(), int(pitch * 4));
        else EXPECT_LT(log->height(), int(pitch * 4));
        EXPECT_GE(log->height(), int(pitch * 2));
        EXPECT_GE(app.cuesTable->height(), log->height());
        EXPECT_EQ(log->geometry().top(), app.cuesTable->geometry().bottom() + 1 + 8);
    }
    // Out of Test Mode the table takes the room.
    const int withLog = app.cuesTable->height();
    app.toggleTestMode();
    QApplication::processEvents();
    EXPECT_GT(app.cuesTable->height(), withLog);
}

TEST_F(CueTableClicks, ALargeShowMakesNoWidgetPerRow) {
    for (int i = 0; i < 2000; ++i)
        app.doc.entries.push_back(cue("cue " + std::to_string(i), "group " + std::to_string(i % 80)));
    app.toggleTestMode();
    build();
    app.reloadCues();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The switches and test buttons are the table's own drawing.
    EXPECT_LE(app.cuesTable->viewport()->findChildren<QWidget*>().size(), 8);
}

TEST_F(CueTableClicks, ACameraRowsSwitchesAndEditAskTheSettingsPart) {
    // Two links of one camera, the second off: the header's switch shows on
    // (some link is on) and every switch acts on a click.
    CameraLink gain, wb;
    gain.camera = wb.camera = "Cam A";
    gain.param = "gain";
    wb.param = "wb";
    gain.slot = "Stage";
    wb.slot = "Booth";
    gain.channel = 7;
    wb.channel = 2;
    wb.enabled = false;
    app.doc.settings.cameraLinks = std::vector<CameraLink>{gain, wb};
    build();
    const int header = rowOf(cuerow::CameraHeader{"Cam A"});
    const int second = rowOf(cuerow::CameraLinkRow{1});
    ASSERT_GE(header, 0);
    ASSERT_GE(second, 0);
    EXPECT_TRUE(app.cueCell(header, "on").enabled);
    EXPECT_TRUE(app.cueCell(second, "on").enabled);
    click(second, "on", Part::chip);
    click(header, "on", Part::chip);
    // The link's switch names the link by its index in the show, the
    // header's by its row; each asks for the state the chip did not show.
    EXPECT_EQ(app.linkSwitches, (std::vector<std::pair<int, bool>>{{1, true}}));
    EXPECT_EQ(app.cameraSwitches, (std::vector<std::pair<int, bool>>{{header, false}}));
    // Editing a link's row asks for its camera's sheet.
    app.editSelected(second);
    EXPECT_EQ(app.linkSheetsAsked, (std::vector<std::optional<std::string>>{"Cam A"}));
    EXPECT_TRUE(app.editorRequests.empty());
}
