// The camera-link sheet through its controls on the stand-in application:
// opened by a camera row's links button on a window of the test's own, its
// title and summary, its buttons and pop-ups clicked through, a typed
// channel refused, Done, Return and Escape closing it so that it opens
// again, the removal asked on the sheet and done by the link's identity,
// a stale row or tag that changes nothing, and the cue table's camera
// switches writing their rows. Grabs at night and by day, at 1.25 and 2.0.
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/MonoCellView.h"
#include "ui/plate/OverrideCellView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/SettingsApp.h"
#include "ui/settings/SettingsTable.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the camera-link sheet by simulated clicks and keys and checks what reaches the show
// document, the save count, the log rows and the hook calls. Setup is written straight into
// app.doc; openMain then builds a window holding the camera table, and openSheet clicks the links
// button in its first row, so the two must run in that order. Once the sheet is up, its buttons
// are found by object name and its cells through app.clTable by row and column. A document change
// made behind an open sheet needs app.reloadLinkSheet before the controls show it. Closings are
// counted in app.linkSheetEnds, which runs on through a test.
struct LinkSheetOnHome : mainwindowtest::PlatedAppOnHome<SettingsApp> {
    std::unique_ptr<QWidget> main;
    // Belongs to main through its layout, so it is null before openMain and dies with that window.
    SettingsTableView* cams = nullptr;

    // With Stage as the one alias, a link to Stage resolves, while the links to Z and Old desk in
    // the tests below come up as missing.
    LinkSheetOnHome() {
        CameraDef camA;
        camA.name = "Cam A";
        camA.host = "127.0.0.1";
        app.doc.settings.cameras = std::vector<CameraDef>{camA};
        DMXAlias stage;
        stage.name = "Stage";
        app.doc.settings.dmxAliases = {stage};
        // What the first apply says about the machine is not the sheet's.
        app.applySettings();
        app.rows.clear();
    }
    // This body runs before the members are destroyed, so an open sheet is closed while its parent
    // window is still there. Processing events lets work queued by the closing run before the
    // window goes.
    ~LinkSheetOnHome() override {
        if (app.linkSheet) app.closeLinkSheet();
        QApplication::processEvents();
    }

    // Leaves enabled unset, which the sheet's title counts as on. Tests that need the link's id
    // keep the returned copy, since the id is copied into the document with it.
    static CameraLink link(const std::string& slot, std::int64_t channel, const std::string& param = "gain") {
        CameraLink l;
        l.camera = "Cam A";
        l.slot = slot;
        l.channel = channel;
        l.param = param;
        return l;
    }
    // Gives 0 for a missing list and for an empty one alike, so a test that cares about the
    // difference has to ask has_value itself.
    std::size_t links() const { return app.doc.settings.cameraLinks ? app.doc.settings.cameraLinks->size() : 0; }

    // The main window: the camera table with its links buttons.
    void openMain() {
        main = std::make_unique<QWidget>();
        main->setObjectName("main");
        // The callbacks capture the fixture and read app when they are called, so a reload shows
        // the document as it is then.
        cams = new SettingsTableView(
            {{"cam-name", "Name", 110}, {"cam-links", "Links", 110}},
            [this] { return app.doc.settings.cameras ? int(app.doc.settings.cameras->size()) : 0; },
            [this](int row, const std::string& column) {
                return app.deviceCellText(DeviceKind::camera, row, column);
            },
            [this](SettingsTableView& t, int row, const std::string& column, QWidget* reusable) {
                return app.deviceCell(DeviceKind::camera, t, row, column, reusable);
            },
            QString());
        // No test reloads cams after opening it, so a links button that changes its text, as to "1
        // link…" in the first test, gets it from the app.
        app.camTable = cams;
        auto* stack = new QVBoxLayout(main.get());
        stack->addWidget(cams);
        main->resize(600, 300);
        main->show();
        cams->reload();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
    // Looked up at each use, so that a check never rests on a cell that a reload has replaced. It
    // needs openMain first, because cams is dereferenced.
    PlateButton* linksButton() const { return qobject_cast<PlateButton*>(cams->cellWidget(0, "cam-links")); }
    // An ASSERT in a helper returns from the helper alone; the test body goes on after it, with
    // the failure recorded.
    void openSheet() {
        ASSERT_TRUE(linksButton());
        QTest::mouseClick(linksButton(), Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([&] { return app.linkSheet && app.linkSheet->isVisible(); }));
    }
    // Null while no sheet is open as well as for an unknown name.
    PlateButton* button(const char* name) const {
        return app.linkSheet ? app.linkSheet->findChild<PlateButton*>(name) : nullptr;
    }
    // The events processed after the click let queued work finish before the caller's next check.
    // Work that may take longer is awaited by the caller with waitUntil.
    void press(const char* name) {
        PlateButton* b = button(name);
        ASSERT_TRUE(b) << name;
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Null when the sheet is closed, or when the cell holds some other kind of control, so callers
    // assert the result before using it.
    QComboBox* popup(int row, const char* column) const {
        return app.clTable ? qobject_cast<QComboBox*>(app.clTable->cellWidget(row, column)) : nullptr;
    }
    PlateField* field(int row, const char* column) const {
        return app.clTable ? qobject_cast<PlateField*>(app.clTable->cellWidget(row, column)) : nullptr;
    }
    std::string title() const {
        return app.linkSheetTitle ? app.linkSheetTitle->text().toStdString() : std::string("(none)");
    }
    // The rows the sheet and the switches write (source "—"), not the
    // apply's notes on what the machine's interfaces let through.
    std::vector<std::pair<std::string, std::string>> rows() const {
        std::vector<std::pair<std::string, std::string>> out;
        // The source is the same for each row kept, so just the proto and the message are
        // returned, and one comparison with a pair covers a row.
        for (const auto& r : app.rows)
            if (r.source == "\u2014" && !r.message.starts_with("silenced in Settings"))
                out.emplace_back(r.proto, r.message);
        return out;
    }
    // The sheet closed as every way out closes it, and the window told.
    void expectClosed(int ends) {
        SCOPED_TRACE("closed " + std::to_string(ends));
        // The argument is the running total of closings in this test, not a flag: a second closing
        // expects 2. The count is awaited because the closing need not be finished when the key or
        // click returns.
        ASSERT_TRUE(testsupport::waitUntil([&] { return app.linkSheetEnds == ends; }));
        // These must be cleared as well as the sheet itself, since popup and field go by
        // app.clTable and a pointer left behind would lead them into a closed sheet.
        EXPECT_FALSE(app.linkSheet);
        EXPECT_FALSE(app.clTable);
        EXPECT_FALSE(app.linkSheetTitle);
        EXPECT_FALSE(app.linkSheetCamera);
        EXPECT_TRUE(app.sheetLinkIndices.empty());
    }
};

// One sheet stays open from the first block to the last, so each block works on the link that the
// one before it left.
TEST_F(LinkSheetOnHome, OpenedByTheLinksButtonAddingAndPickingThroughItsControls) {
    openMain();
    openSheet();
    QDialog* sheet = app.linkSheet;
    EXPECT_EQ(sheet->windowTitle().toStdString(), "Cam A \u2014 DMX links");
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), main.get());
    EXPECT_FALSE(sheet->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_GE(sheet->width(), 1120);
    EXPECT_GE(sheet->height(), 480);
    EXPECT_EQ(title(), "Cam A \u2014 nothing linked yet");
    // A find result of 0 means that the tip begins with these words; its ending is left free.
    EXPECT_EQ(button("linkRemove")->toolTip().toStdString().find("remove the selected link"), 0u);

    // "+ Add Link": gain on channel 1, saved; the camera table counts it.
    const int saved = app.persisted;
    press("linkAdd");
    ASSERT_EQ(links(), 1u);
    EXPECT_EQ(app.doc.settings.cameraLinks->front().param, "gain");
    EXPECT_EQ(app.doc.settings.cameraLinks->front().channel, 1);
    // Compared with the count from before the press and required just to grow, so the test does
    // not fix how many saves one added link makes.
    EXPECT_GT(app.persisted, saved);
    EXPECT_EQ(title(), "Cam A \u2014 1 link, 1 on");
    EXPECT_EQ(linksButton()->text().toStdString(), "1 link\u2026");
    EXPECT_TRUE(rows().empty()) << "adding one link writes no row";

    // The setting's pop-up: another setting clears the ends and lost value.
    auto& made = app.doc.settings.cameraLinks->front();
    // These go straight into the document and leave the sheet behind, hence the reload before the
    // pop-up is used.
    made.lo = -6;
    made.hi = 12;
    made.onLost = 0;
    app.reloadLinkSheet();
    QComboBox* setting = popup(0, "cl-param");
    ASSERT_TRUE(setting);
    EXPECT_EQ(setting->currentText().toStdString(), "Gain");
    // Down on the closed pop-up steps to the item after Gain, which is stored as "wb", so the pick
    // is made by the control itself without opening its list.
    QTest::keyClick(setting, Qt::Key_Down);
    QApplication::processEvents();
    // Read from the document again rather than through made, which would dangle if the pick had
    // replaced the list.
    const auto& now = app.doc.settings.cameraLinks->front();
    EXPECT_EQ(now.param, "wb");
    EXPECT_FALSE(now.lo || now.hi || now.onLost);

    // The universe's pop-up: its last item makes a new alias for the link.
    QComboBox* universe = popup(0, "cl-slot");
    ASSERT_TRUE(universe);
    EXPECT_EQ(universe->itemText(universe->count() - 1).toStdString(), "\uff0b New\u2026");
    // End goes to the last item, so the number of aliases listed before it does not matter.
    QTest::keyClick(universe, Qt::Key_End);
    QApplication::processEvents();
    ASSERT_EQ(app.doc.settings.dmxAliases.size(), 2u);
    // The number in the name is not the universe: the alias called "universe 2" is made on
    // universe 1.
    EXPECT_EQ(app.doc.settings.dmxAliases[1].name, "universe 2");
    EXPECT_EQ(app.doc.settings.dmxAliases[1].net, "sacn");
    EXPECT_EQ(app.doc.settings.dmxAliases[1].universe, 1);
    EXPECT_EQ(app.doc.settings.cameraLinks->front().slot, "universe 2");
    // The cell is fetched again, so the check holds whether or not the new alias made the sheet
    // replace its pop-ups.
    EXPECT_EQ(popup(0, "cl-slot")->currentText().toStdString(), "universe 2");

    // 513 typed in Ch keeps the channel and says so; Return is Done.
    app.doc.settings.cameraLinks->front().channel = 7;
    app.reloadLinkSheet();
    PlateField* channel = field(0, "cl-channel");
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->text(), "7");
    // Without the selection the typed digits would join the 7 instead of replacing it, and the
    // refused number would not be 513.
    channel->selectAll();
    QTest::keyClicks(channel, "513");
    // One key does two things here: it ends the edit, where 513 is refused, and it closes the
    // sheet.
    QTest::keyClick(channel, Qt::Key_Return);
    EXPECT_EQ(app.doc.settings.cameraLinks->front().channel, 7);
    EXPECT_EQ(rows().back(), (std::pair<std::string, std::string>{"FAULT", "a DMX channel is 1\u2013512 \u2014 7 kept"}));
    expectClosed(1);
}

TEST_F(LinkSheetOnHome, RowsGoByAliasThenChannelAndAMissingAliasIsMarked) {
    app.doc.settings.cameraLinks = std::vector<CameraLink>{link("a", 1), link("Z", 9), link("Stage", 4, "nope"),
                                                           link("Z", 3)};
    openMain();
    openSheet();
    // Maps sheet rows to places in the document's list. The names compare by character code,
    // capitals before small letters: Stage (2), then Z, then a (0). The two Z links are ordered by
    // channel, 3 (index 3) before 9 (index 1), which gives 2, 3, 1, 0.
    EXPECT_EQ(app.sheetLinkIndices, (std::vector<std::size_t>{2, 3, 1, 0}));
    EXPECT_EQ(popup(1, "cl-slot")->currentText().toStdString(), "Z  (missing)");
    // An unknown setting is marked in the same way as an unknown alias, and its stored word stays
    // readable in the pop-up.
    EXPECT_EQ(popup(0, "cl-param")->currentText().toStdString(), "nope  (missing)");
    EXPECT_EQ(title(), "Cam A \u2014 4 links, 4 on");
}

TEST_F(LinkSheetOnHome, TheWholeCorrectorFillsToChannel512OrRefuses) {
    struct Case {
        std::int64_t used;  // channels 1 to this are another camera's
        std::pair<std::string, std::string> row;
        std::size_t added;
    };
    // The two cases sit on either side of the limit. With 489 channels used, 23 links start at 490
    // and end at 490 + 22 = 512, which just fits. With 490 used they would end at 491 + 22 = 513,
    // so nothing is added, not even the 22 that would fit.
    const std::vector<Case> cases{
        {489, {"system", "linked 23 settings of 'Cam A' to Stage 490\u2013512"}, 23},
        {490, {"FAULT", "no room for 23 consecutive channels in Stage from 491 \u2014 nothing added"}, 0},
    };
    openMain();
    for (const auto& c : cases) {
        std::vector<CameraLink> taken;
        for (std::int64_t ch = 1; ch <= c.used; ++ch) {
            auto l = link("Stage", ch);
            // Another camera's links take up channels in Stage but are not listed on Cam A's
            // sheet, so the document count below includes them and the sheet's count does not.
            l.camera = "Cam B";
            taken.push_back(l);
        }
        app.doc.settings.cameraLinks = taken;
        // Drops the previous case's row, because the whole list of rows is compared with a single
        // expected one.
        app.rows.clear();
        openSheet();
        press("linkAddFull");
        EXPECT_EQ(rows(), (std::vector<std::pair<std::string, std::string>>{c.row}));
        EXPECT_EQ(links(), taken.size() + c.added);
        EXPECT_EQ(app.sheetLinkIndices.size(), c.added);
        press("linkDone");
        // The place of the case in the list, 0 or 1, plus one is the number of closings so far.
        // This needs c to be a reference into cases; a copy would have an unrelated address.
        expectClosed(int(&c - cases.data()) + 1);
    }
}

TEST_F(LinkSheetOnHome, EscapeAndDoneCloseItSoThatItOpensAgain) {
    app.doc.settings.cameraLinks = std::vector<CameraLink>{link("Stage", 7)};
    openMain();
    openSheet();
    // Taken with the sheet already open, so that hook calls made by opening it are not credited to
    // the closing.
    const int applied = int(app.hooksCalled.size());
    QTest::keyClick(app.linkSheet, Qt::Key_Escape);
    expectClosed(1);
    EXPECT_GT(int(app.hooksCalled.size()), applied) << "closing applies the show";
    openSheet();
    EXPECT_EQ(title(), "Cam A \u2014 1 link, 1 on");
    press("linkDone");
    expectClosed(2);
    openSheet();
    // Sent to the dialog itself, with no cell being edited, unlike the Return in the channel field
    // of the first test.
    QTest::keyClick(app.linkSheet, Qt::Key_Return);
    expectClosed(3);
}

TEST_F(LinkSheetOnHome, TheManualCellTakesTheLinkByHandAndGivesItBack) {
    // Kept aside because manualOverrides is keyed by the link's id, and this copy has the same id
    // as the one in the document.
    const auto stage = link("Stage", 7);
    app.doc.settings.cameraLinks = std::vector<CameraLink>{stage};
    openMain();
    openSheet();
    // Fetches the chip anew for each use, because the sheet reloads after a press and the cell may
    // be another one by then.
    auto manualChip = [&] {
        auto* cell = dynamic_cast<OverrideCellView*>(app.clTable->cellWidget(0, "cl-manual"));
        return cell ? cell->chip() : nullptr;
    };
    ASSERT_TRUE(manualChip());
    ASSERT_TRUE(manualChip()->isEnabled());
    // The chip's action runs a loop turn after the press.
    QTest::mouseClick(manualChip(), Qt::LeftButton);
    EXPECT_TRUE(testsupport::waitUntil([&] { return app.manualOverrides.contains(stage.id); }))
        << "the M chip takes the link";
    ASSERT_TRUE(manualChip()) << "the sheet's reload keeps a cell in its row";
    QTest::mouseClick(manualChip(), Qt::LeftButton);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !app.manualOverrides.contains(stage.id); }))
        << "pressed again it gives it back";
    press("linkDone");
}

// Three removals follow one another: the list shifts under the first question, the link vanishes
// under the second, and the third takes the last link left.
TEST_F(LinkSheetOnHome, RemoveAsksOnTheSheetOnceAndRemovesTheLinkAskedAbout) {
    app.doc.settings.cameraLinks = std::vector<CameraLink>{link("Stage", 7), link("Stage", 9, "wb")};
    openMain();
    openSheet();
    press("linkRemove");
    EXPECT_TRUE(app.linkSheet->findChildren<QMessageBox*>().empty()) << "nothing selected: nothing asked";
    app.clTable->selectRow(0);
    press("linkRemove");
    // The question does not block: press has returned while it is still up, which is what lets the
    // test change the list before answering.
    QMessageBox* question = app.linkRemoveQuestion;
    ASSERT_TRUE(question);
    EXPECT_EQ(question->parentWidget(), app.linkSheet.data()) << "asked on the sheet, not the main window";
    EXPECT_FALSE(app.sheet) << "not through the main window's confirmation sheet";
    EXPECT_EQ(question->text().toStdString(),
              "the link from Stage ch 7 to \u201CCam A\u201D Gain \u2014 that channel stops reaching the camera");
    EXPECT_EQ(question->informativeText().toStdString(), "there is no undo \u2014 the document saves immediately");
    // Its words in the plate's type at the operator's text scale, as every
    // alert over a sheet, never the desktop's smaller one.
    for (const char* words : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        // These are the object names Qt itself gives to a message box's main text and informative
        // text.
        const auto* label = question->findChild<QLabel*>(words);
        ASSERT_TRUE(label) << words;
        EXPECT_GE(label->fontMetrics().height(), QFontMetrics(Plate::sans(12)).height()) << words;
    }
    // A second Remove while asked does not queue another question.
    app.removeCameraLink();
    EXPECT_EQ(app.linkSheet->findChildren<QMessageBox*>().size(), 1u);

    // The list moves under the question: the link asked about goes.
    auto first = link("Stage", 1, "tint");
    // Putting channel 1 in front moves the link asked about from index 0 to 1 in the document and
    // from row 0 to 1 on the sheet. A removal by remembered index or row would take the tint link
    // instead.
    app.doc.settings.cameraLinks->insert(app.doc.settings.cameraLinks->begin(), first);
    app.reloadLinkSheet();
    QAbstractButton* remove = nullptr;
    for (auto* b : question->buttons())
        if (b->text() == "Remove") remove = b;
    ASSERT_TRUE(remove);
    QTest::mouseClick(remove, Qt::LeftButton);
    // The pointer reads null once the question has gone; the document is checked after that, when
    // the answer has been dealt with.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app.linkRemoveQuestion; }));
    // Of the three links on channels 1, 7 and 9, channel 7 is gone, leaving tint and then wb.
    ASSERT_EQ(links(), 2u);
    EXPECT_EQ((*app.doc.settings.cameraLinks)[0].param, "tint");
    EXPECT_EQ((*app.doc.settings.cameraLinks)[1].param, "wb");
    EXPECT_EQ(rows().back(),
              (std::pair<std::string, std::string>{"system", "removed the link from Stage ch 7 to 'Cam A' Gain"}));
    EXPECT_EQ(title(), "Cam A \u2014 2 links, 2 on");

    // Asked, then gone another way: nothing else goes, nothing is said.
    app.clTable->selectRow(1);  // Stage ch 9, White balance
    press("linkRemove");
    question = app.linkRemoveQuestion;
    ASSERT_TRUE(question);
    // Index 1 is the wb link being asked about. The sheet is not reloaded, so the question and the
    // row behind it are both out of date when Remove is clicked.
    app.doc.settings.cameraLinks->erase(app.doc.settings.cameraLinks->begin() + 1);
    const std::size_t written = rows().size();
    for (auto* b : question->buttons())
        if (b->text() == "Remove") QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app.linkRemoveQuestion; }));
    EXPECT_EQ(links(), 1u);
    EXPECT_EQ(rows().size(), written);

    // The only link removed leaves the show with no list at all.
    app.reloadLinkSheet();
    // After the reload row 0 is the tint link, the one remaining.
    app.clTable->selectRow(0);
    press("linkRemove");
    ASSERT_TRUE(app.linkRemoveQuestion);
    for (auto* b : app.linkRemoveQuestion->buttons())
        if (b->text() == "Remove") QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app.linkRemoveQuestion; }));
    // Asked of the optional itself, because links() would give 0 for an empty list too.
    EXPECT_FALSE(app.doc.settings.cameraLinks.has_value());
    EXPECT_EQ(title(), "Cam A \u2014 nothing linked yet");
}

TEST_F(LinkSheetOnHome, AStaleRowOrTagChangesNothing) {
    app.doc.settings.cameraLinks = std::vector<CameraLink>{link("Stage", 7)};
    openMain();
    openSheet();
    // Fetched while its link still exists; the sheet is not reloaded afterwards, so the pop-up
    // keeps pointing at a row with nothing behind it.
    QComboBox* setting = popup(0, "cl-param");
    ASSERT_TRUE(setting);
    // The row's link leaves the show behind the sheet's back.
    const Settings before = [&] {
        // The list is dropped first and the copy taken after, so before holds the settings without
        // links, and the comparison at the end covers the settings as a whole.
        app.doc.settings.cameraLinks.reset();
        return app.doc.settings;
    }();
    const int saved = app.persisted;
    // Qt does not emit activated for an index set by code, so the pick is handed to the app by the
    // direct call that follows.
    setting->setCurrentIndex(3);
    app.cameraLinkPicked(setting);
    app.toggleCameraLink(0, false);
    app.toggleCameraGroup(0, false);
    app.removeCameraLink();
    EXPECT_EQ(app.doc.settings, before);
    EXPECT_EQ(app.persisted, saved);
    EXPECT_TRUE(rows().empty());
}

TEST_F(LinkSheetOnHome, TheCueTablesSwitchesSaveApplyAndSayWhat) {
    // The show has no alias called Booth, so the camera's group switch is also seen to reach a
    // link whose alias is missing.
    auto booth = link("Booth", 2, "wb");
    app.doc.settings.cameraLinks = std::vector<CameraLink>{link("Stage", 7), booth};
    // Fills cueDisplayRows, which is searched below for the camera's header row. No sheet is
    // opened in this test.
    app.reloadCues();
    const int saved = app.persisted;
    app.toggleCameraLink(0, false);
    EXPECT_EQ(rows().back(),
              (std::pair<std::string, std::string>{"system", "unlinked Stage ch 7 \u2192 'Cam A' Gain"}));
    EXPECT_EQ((*app.doc.settings.cameraLinks)[0].enabled, false);
    EXPECT_GT(app.persisted, saved);
    // Stays -1 when no row equals the header of Cam A, and the assertion then stops the test
    // before that value is used as a row.
    int header = -1;
    for (std::size_t r = 0; r < app.cueDisplayRows.size(); ++r)
        if (app.cueDisplayRows[r] == CueDisplayRow{cuerow::CameraHeader{"Cam A"}}) header = int(r);
    ASSERT_GE(header, 0);
    app.toggleCameraGroup(header, false);
    EXPECT_EQ(rows().back(), (std::pair<std::string, std::string>{"system", "camera 'Cam A': every link off"}));
    for (const auto& l : *app.doc.settings.cameraLinks) EXPECT_EQ(l.enabled, false) << l.slot;
    // Switching on clears enabled instead of storing true, so the link is again stored like one
    // that was never switched, while off is stored as false.
    app.toggleCameraGroup(header, true);
    for (const auto& l : *app.doc.settings.cameraLinks) EXPECT_FALSE(l.enabled.has_value()) << l.slot;
}

TEST_F(LinkSheetOnHome, GrabsReadAtNightAndByDay) {
    // A missing alias, a link taken by hand, a range without its centre.
    auto missing = link("Old desk", 12, "tint");
    auto taken = link("Stage", 7);
    auto uncentred = link("Stage", 8, "wb");
    uncentred.lo = 6000;
    uncentred.hi = 9000;
    // Sorted by alias and channel, the sheet shows Old desk 12 in row 0, then Stage 7, 8 and 9 in
    // rows 1 to 3. That is why the missing alias is looked for in row 0 and the range without a
    // centre in row 2.
    app.doc.settings.cameraLinks = std::vector<CameraLink>{taken, uncentred, missing, link("Stage", 9, "lift.r")};
    app.manualOverrides[taken.id] = 200;
    struct Look {
        Plate::Mode mode;
        double scale;
        std::string name;
    };
    const std::vector<Look> looks = {
        {Plate::Mode::night, 1.25, "linksheet-night-1.25.png"},
        {Plate::Mode::day, 1.25, "linksheet-day-1.25.png"},
        {Plate::Mode::night, 2.0, "linksheet-night-2.0.png"},
        {Plate::Mode::day, 2.0, "linksheet-day-2.0.png"},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        Plate::setMode(look.mode);
        Plate::setScale(look.scale);
        // Mode, scale and palette are set before the window and sheet are built, so their widgets
        // are laid out under the look being grabbed.
        Plate::applyPalette();
        openMain();
        openSheet();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.linkSheet));
        QApplication::processEvents();
        // Every row in view, and the buttons inside the sheet.
        ASSERT_EQ(app.clTable->model()->rowCount(), 4);
        // visualRect answers in the viewport's coordinates, so the viewport's height is the right
        // limit for the last of the four rows.
        const QRect last = app.clTable->visualRect(app.clTable->model()->index(3, 0));
        EXPECT_LE(last.bottom(), app.clTable->viewport()->height()) << "the last row is cut";
        PlateButton* done = button("linkDone");
        // The lower right corner of Done in the sheet's own coordinates; if it lies inside, the
        // button is not cut on those two sides.
        const QPoint doneEnd = done->mapTo(app.linkSheet, QPoint(done->width(), done->height()));
        EXPECT_LE(doneEnd.x(), app.linkSheet->width());
        EXPECT_LE(doneEnd.y(), app.linkSheet->height());
        // The sheet never grows past the screen, or Done would be out of reach.
        EXPECT_LE(app.linkSheet->width(), app.linkSheet->screen()->availableGeometry().width());
        EXPECT_EQ(popup(0, "cl-slot")->currentText().toStdString(), "Old desk  (missing)");
        auto* mid = app.clTable->cellWidget(2, "cl-mid");
        ASSERT_TRUE(mid);
        // The figure agrees with 6000 + 3000 × 128 / 255 = 7505.88, rounded to 7506; the plain
        // mean of the two ends would read 7500.
        EXPECT_EQ(app.clTable->model()->data(app.clTable->model()->index(2, 6)).toString().toStdString(),
                  "7506 K  (no centre)");
        EXPECT_LE(MonoCellView::fittingWidth("7506 K  (no centre)"), mid->width()) << "the warning is cut";
        EXPECT_TRUE(testsupport::saveGrab(*app.linkSheet, "settings", look.name));
        press("linkDone");
        // The next look then gets a window built wholly under its own mode and scale. cams must
        // not be used from here until openMain sets it again.
        main.reset();
    }
}

}  // namespace
