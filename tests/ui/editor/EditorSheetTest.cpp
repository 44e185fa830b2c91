// The cue editor sheet clicked through offscreen: its buttons and keys, the
// trigger fields following the chosen type, the two Test Mode chips in
// step, and inline creation from a trigger pop-up, cancelled, refused and
// made.
#include "EditorApp.h"

#include "ui/editor/ActionListEditor.h"
#include "ui/editor/TriggerLayout.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateTestSupport.h"
#include "ui/plate/PlayButton.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Chooses an item as the operator does: the pop-up reports it activated.
void sheetPick(QComboBox* box, const QString& title) {
    // A fatal assertion in a void helper leaves just the helper, not the test that called it.
    // After a missing box or title the test runs on, with the pop-up still on its old choice.
    ASSERT_TRUE(box);
    const int i = box->findText(title);
    ASSERT_GE(i, 0) << title.toStdString();
    // Qt reports an index set from code as a change but never as activated, which it keeps for the
    // user's own choice. The signal is therefore sent by hand, after the index is set, so that a
    // handler reading the box finds the new item.
    box->setCurrentIndex(i);
    Q_EMIT box->activated(i);
}

// Answers the inline dialog once it runs, inside its own modal loop.
void sheetAnswerInline(EditorApp& app, std::function<void(QDialog&)> answer) {
    // Call this before the pick that opens the dialog: that pick does not return while the modal
    // loop runs, so the answer has to be waiting already. The timer fires from within that loop.
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &app, answer] {
        // Ticks before the dialog exists, or before it is on show, do nothing and leave the timer
        // running for another try.
        if (!app.editorInlineDialog || !app.editorInlineDialog->isVisible()) return;
        // Stopped before the answer runs, because the answer can process events itself, and a
        // further tick would then answer a second time. Deletion is deferred because this code is
        // running inside the timer's own signal.
        poll->stop();
        poll->deleteLater();
        answer(*app.editorInlineDialog);
    });
    poll->start();
}

void sheetType(QDialog& dialog, const char* field, const QString& text) {
    // Fields are found by object name, so the names passed in must match those the inline dialog
    // gives its line edits.
    auto* f = dialog.findChild<QLineEdit*>(field);
    ASSERT_TRUE(f) << field;
    // Key clicks go in at the cursor and add to what is there, so a suggested value would
    // otherwise stay mixed into the typed text.
    f->clear();
    QTest::keyClicks(f, text);
}

// The fixture keeps one shown app per test. The base is built first, so its store exists when app
// takes the defaults; the look is set next, and only then is the window built, so that the widgets
// are made under the night look at scale 1.25.
struct EditorSheet : platetest::Plated {
    EditorApp app{store.defaults};
    EditorSheet() {
        look(Plate::Mode::night, 1.25);
        app.showWindow();
    }
    ~EditorSheet() override {
        // A test that stops at a fatal assertion leaves its sheet open. It is cancelled here,
        // while app and its window are still whole, since members are destroyed after this body.
        if (app.editorSheet) app.editorCancel();
    }
    // Presents the cue and waits until the sheet is on screen, so that clicks and keys reach it. A
    // function that returns a value cannot use the fatal assertions, so failure comes back as null
    // and callers assert on the result.
    QDialog* open(const CueEntry& entry, bool isNew = false) {
        app.presentEditor(entry, isNew);
        EXPECT_TRUE(app.editorSheet);
        if (!app.editorSheet) return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app.editorSheet.data()));
        return app.editorSheet;
    }
};

}  // namespace

TEST_F(EditorSheet, ReturnAddsEscCancelsAndTheGroupFieldNeverTakesReturn) {
    app.doc.entries = {CueEntry{.name = "a", .group = "Band"}, CueEntry{.name = "b", .group = "Act 1"}};
    CueEntry fresh;
    fresh.name = "New entry";
    QDialog* sheet = open(fresh, true);
    ASSERT_TRUE(sheet);
    // The two cues name Band first and Act 1 second, yet Act 1 must be item 0: the field does not
    // simply follow the order of the cues.
    EXPECT_EQ(app.editorGroup->count(), 2);
    EXPECT_EQ(app.editorGroup->itemText(0), "Act 1");

    // Typed "Ba": the completer offers "Band" in the field; Return saves
    // that text rather than being taken by the completion.
    app.editorGroup->lineEdit()->setFocus();
    QTest::keyClicks(app.editorGroup->lineEdit(), "Ba");
    EXPECT_EQ(app.editorGroup->currentText(), "Band");
    QTest::keyClick(app.editorGroup->lineEdit(), Qt::Key_Return);
    // The slot is read straight after the key press with no waiting, so saving has to empty it
    // before the key handler returns.
    ASSERT_FALSE(app.editorSheet);
    // The sheet was opened as new, so the save adds a third entry at index 2 and leaves the two
    // earlier cues in place.
    ASSERT_EQ(app.doc.entries.size(), 3u);
    EXPECT_EQ(app.doc.entries[2].group, "Band");
    EXPECT_EQ(app.doc.entries[2].name, "New entry");
    EXPECT_EQ(app.persisted, 1);

    // Esc: nothing saved, every slot emptied.
    sheet = open(app.doc.entries[2]);
    ASSERT_TRUE(sheet);
    app.editorName->setText("changed");
    QTest::keyClick(app.editorName, Qt::Key_Escape);
    EXPECT_FALSE(app.editorSheet);
    EXPECT_FALSE(app.okHandler);
    EXPECT_FALSE(app.editorTestModeChanged);
    EXPECT_FALSE(app.editorTestChip);
    EXPECT_EQ(app.doc.entries[2].name, "New entry");
    // Still 1 from the save by Return above: Esc must not write the document again.
    EXPECT_EQ(app.persisted, 1);
    // Waited for rather than read at once, so the notice that the sheet ended may come from a
    // later turn of the event loop.
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.sheetsEnded == 1; }, testsupport::patience));
}

TEST_F(EditorSheet, ARefusalShowsOverTheSheetAndCancelClosesIt) {
    CueEntry cue{.name = "x", .trigger = trigger::MidiCC{.cc = 7}};
    app.doc.entries = {cue};
    QDialog* sheet = open(cue);
    ASSERT_TRUE(sheet);
    // A MIDI controller value runs from 0 to 127, so 300 cannot be saved, while the controller
    // number 7 is left valid. The refusal can thus come from this field alone.
    app.editorP2->setText("300");
    QTest::mouseClick(app.editorSaveButton, Qt::LeftButton);
    ASSERT_TRUE(app.editorRefusal);
    EXPECT_EQ(app.editorRefusal->text(), "Can't save entry");
    // Being a child of the sheet is what keeps the box above it and ties its life to the sheet's.
    EXPECT_EQ(app.editorRefusal->parentWidget(), sheet);
    EXPECT_FALSE(app.editorRefusal->informativeText().isEmpty());
    EXPECT_TRUE(app.editorSheet);
    EXPECT_EQ(app.persisted, 0);
    // Return while the refusal shows is the refusal's, not a second save.
    app.editorOK();
    EXPECT_EQ(app.persisted, 0);
    app.editorRefusal->button(QMessageBox::Ok)->click();
    // The box may go away after its button's click has returned, so the empty slot is waited for
    // before the sheet is worked again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app.editorRefusal; }, testsupport::patience));
    QTest::mouseClick(app.editorCancelButton, Qt::LeftButton);
    EXPECT_FALSE(app.editorSheet);
    // The refused 300 must not have leaked into the stored cue, neither at the save attempt nor at
    // the cancel.
    EXPECT_EQ(app.doc.entries[0].trigger, cue.trigger);
}

// A list the MSC send would refuse at every firing is refused at Save: an
// older show's cue that holds one cannot be saved again until it is mended.
TEST_F(EditorSheet, AnMSCGoListOfOtherThanDigitsAndDotsIsRefusedAtSave) {
    // The trigger is valid and "12" is made of digits, so "A" is the one value the save can object
    // to.
    CueEntry cue{
        .name = "x", .trigger = trigger::MidiCC{.cc = 7}, .actions = {action::MscGoList{"12", "A", std::nullopt}}};
    app.doc.entries = {cue};
    ASSERT_TRUE(open(cue));
    QTest::mouseClick(app.editorSaveButton, Qt::LeftButton);
    ASSERT_TRUE(app.editorRefusal);
    EXPECT_EQ(app.editorRefusal->text(), "Can't save entry");
    // Just the end is compared, which leaves room for words in front that say which action was
    // refused.
    EXPECT_TRUE(app.editorRefusal->informativeText().endsWith("MSC GO: cue list must be digits/dots"))
        << app.editorRefusal->informativeText().toStdString();
    EXPECT_EQ(app.persisted, 0);
    EXPECT_EQ(app.doc.entries[0].actions, cue.actions);
}

// Every type shows the columns its layout names, and only those.
TEST_F(EditorSheet, TheChosenTypeShowsItsOwnFields) {
    QDialog* sheet = open(CueEntry{.name = "x"});
    ASSERT_TRUE(sheet);
    // One sheet goes through all the types in turn, so a control left showing, or left hidden, by
    // the type before is caught as well.
    for (const auto& type : TriggerTitles::types) {
        sheetPick(app.editorTypePopup, QString::fromStdString(type));
        // The expected state comes from the same layout function, fed with the sheet's present
        // controls. This test proves that the sheet follows the layout; it does not prove that the
        // layout itself is right.
        const TriggerLayout layout = triggerLayout(app.editorControls());
        const auto is = [](QWidget* w, bool shown) { return std::pair<QWidget*, bool>(w, shown); };
        // Pairs a widget with the layout flag that governs it. A new flag needs a line here to be
        // covered, and the number in a failure message is the position in this list, counted from
        // 0.
        const std::vector<std::pair<QWidget*, bool>> shown = {
            is(app.editorGPIOCols[0], layout.gpioColumns), is(app.editorEosCols[0], layout.console),
            is(app.editorEosCols[1], layout.cueList),      is(app.editorCapCols[0], layout.alias),
            is(app.editorCapCols[1], layout.value1),       is(app.editorDots, layout.dots),
            is(app.editorCapCols[2], layout.value2),       is(app.editorMscDevCol, layout.deviceID),
            is(app.editorCapCols[3], layout.condition),    is(app.editorCapCols[4], layout.level),
            is(app.editorCapCols[5], layout.high),         is(app.editorCapCols[6], layout.fires),
            is(app.editorVhExternal, layout.external),     is(app.editorChRow, layout.channelRow),
            is(app.editorExitRow, layout.exitRow)};
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i].first->isVisibleTo(sheet), shown[i].second) << type << " control " << i;
        EXPECT_EQ(app.editorValueCaption->text().toStdString(), layout.valueCaption) << type;
        EXPECT_EQ(app.editorActionsCap->text().toStdString(), layout.actionsCaption) << type;
        EXPECT_EQ(app.editorHint->text().toStdString(), layout.hint) << type;
    }
    // The level's percentage follows typing.
    sheetPick(app.editorTypePopup, "DMX level");
    QTest::keyClicks(app.editorDmxLo, "128");
    // DMX levels run to 255, so 128 is 128 / 255 = 50.2 percent, shown as 50%.
    EXPECT_EQ(app.editorCaps[2]->text().toStdString(), "LEVEL  ·  50%");
}

TEST_F(EditorSheet, TheTwoTestModeChipsMoveTogether) {
    // A range trigger is used because it has an exit row, so both action lists are on show and
    // their test buttons can be compared.
    CueEntry cue{.name = "x", .trigger = trigger::MscRange{.lo = 1, .hi = 2}};
    cue.actions = {action::LogMessage{"a"}};
    cue.exitActions = {action::LogMessage{"b"}};
    QDialog* sheet = open(cue);
    ASSERT_TRUE(sheet);
    auto* tabChip = app.cuesView->findChild<PlateButton*>("testModeButton");
    ASSERT_TRUE(tabChip);
    // True when the first row's button in both lists and the test-all button show together. A
    // false result means at least one is hidden, so the exit row's button is also checked by
    // itself further down.
    const auto testButtonsShown = [&] {
        return app.editorActions->rows()[0]->testButton()->isVisibleTo(sheet) &&
               app.editorExits->rows()[0]->testButton()->isVisibleTo(sheet) &&
               app.editorActions->testAllButton()->isVisibleTo(sheet);
    };
    EXPECT_FALSE(testButtonsShown());
    QTest::mouseClick(app.editorTestChip, Qt::LeftButton);
    EXPECT_TRUE(app.testMode);
    EXPECT_TRUE(app.editorTestChip->toggledOn());
    EXPECT_TRUE(tabChip->toggledOn());
    EXPECT_TRUE(testButtonsShown());
    app.toggleTestMode();  // the Cues tab's chip
    EXPECT_FALSE(app.editorTestChip->toggledOn());
    EXPECT_FALSE(app.editorExits->rows()[0]->testButton()->isVisibleTo(sheet));
    // Cancel leaves Test Mode as it was.
    QTest::mouseClick(app.editorTestChip, Qt::LeftButton);
    app.editorCancel();
    EXPECT_TRUE(app.testMode);
}

// Cancel, or a name the show already has, makes nothing, and the pop-up
// goes back to its last real choice.
TEST_F(EditorSheet, InlineCreationThatMakesNothingGoesBackToTheLastChoice) {
    // Keys is the second alias on purpose: a pop-up that fell back to its first real item would
    // land on Desk and fail.
    app.doc.settings.midiAliases = {MIDIAlias{.name = "Desk"}, MIDIAlias{.name = "Keys"}};
    QDialog* sheet = open(CueEntry{.name = "x", .trigger = trigger::MidiNote{.note = 60, .device = "Keys"}});
    ASSERT_TRUE(sheet);
    ASSERT_EQ(app.editorTrigDev->currentText(), "Keys");
    const auto settingsBefore = app.doc.settings;

    struct Case {
        const char* what;
        QString name;
        bool refused;
    };
    for (const Case& c : {Case{"cancelled", "", false}, Case{"a taken name", "Desk", true}}) {
        bool saw = false;
        QString refusal;
        sheetAnswerInline(app, [&](QDialog& dialog) {
            saw = true;
            if (c.refused) {
                sheetType(dialog, "inlineName", c.name);
                // Desk is taken, so Create has to leave the dialog open. The Cancel click below
                // then ends the modal loop in both cases; without it the pick that opened the
                // dialog would never return.
                QTest::mouseClick(dialog.findChild<QPushButton*>("inlineCreate"), Qt::LeftButton);
                // Still open, saying why, with the name as typed.
                EXPECT_TRUE(dialog.isVisible());
                auto* why = dialog.findChild<QLabel*>("inlineRefusal");
                // A missing or hidden label gives an empty string, which the check after the
                // dialog has closed reports as a failure.
                refusal = why && why->isVisibleTo(&dialog) ? why->text() : QString();
                EXPECT_EQ(dialog.findChild<QLineEdit*>("inlineName")->text(), c.name);
            }
            QTest::mouseClick(dialog.findChild<QPushButton*>("inlineCancel"), Qt::LeftButton);
        });
        // The pop-up's handler runs the dialog to its end before this returns, so what the answer
        // recorded can be checked on the next line.
        sheetPick(app.editorTrigDev, QString::fromUtf8(NEW_ALIAS_ITEM));
        EXPECT_TRUE(saw) << c.what;
        EXPECT_EQ(app.editorTrigDev->currentText(), "Keys") << c.what;
        if (c.refused) EXPECT_FALSE(refusal.isEmpty()) << c.what;
    }
    // The settings are compared whole, so a change to any compared part of them would show, not
    // just an added MIDI alias.
    EXPECT_EQ(app.doc.settings, settingsBefore);
    EXPECT_EQ(app.persisted, 0);
    EXPECT_EQ(app.settingsApplied, 0);
}

TEST_F(EditorSheet, AGPIOBoxMadeInlineRefillsTheInputs) {
    QDialog* sheet = open(CueEntry{.name = "x", .trigger = trigger::GpioInput{.input = 3}});
    ASSERT_TRUE(sheet);
    // With no box in the show, the first item says so; once Rack exists the same place must turn
    // into the prompt to pick one.
    ASSERT_EQ(app.editorGPIOBox->itemText(0), "(no GPIO box yet)");
    sheetAnswerInline(app, [&](QDialog& dialog) {
        sheetType(dialog, "inlineName", "Rack");
        sheetType(dialog, "inlineHost", "127.0.0.1");
        QTest::mouseClick(dialog.findChild<QPushButton*>("inlineCreate"), Qt::LeftButton);
    });
    sheetPick(app.editorGPIOBox, QString::fromUtf8(NEW_ALIAS_ITEM));
    EXPECT_EQ(app.editorGPIOBox->currentText(), "Rack");
    EXPECT_EQ(app.editorGPIOBox->itemText(0), "(pick a GPIO box)");
    ASSERT_EQ(app.editorGPIOInput->count(), 8);
    // The item data holds the input number as text, counted from 1: index 0 carries "1" and index
    // 7 carries "8".
    for (int i = 0; i < 8; ++i) EXPECT_EQ(app.editorGPIOInput->itemData(i).toString(), QString::number(i + 1));
    ASSERT_TRUE(app.doc.settings.gpioBoxes);
    EXPECT_EQ(app.doc.settings.gpioBoxes->back().name, "Rack");
    EXPECT_EQ(app.persisted, 1);
    EXPECT_EQ(app.settingsApplied, 1);
    EXPECT_EQ(app.settingsUIRefreshes, 1);
    ASSERT_FALSE(app.rows.empty());
    EXPECT_EQ(app.rows.back().message, "alias created inline: Rack (gpio)");
    EXPECT_EQ(app.editorCreated->names("gpio"), std::vector<std::string>{"Rack"});
    // A box the show does not hold has 8 unnamed inputs; the kept input is
    // held to them.
    app.fillGPIOInputs(app.editorGPIOInput, "Elsewhere", 12);
    EXPECT_EQ(app.editorGPIOInput->count(), 8);
    // Input 12 is brought down to 8, the last one, which sits at index 7.
    EXPECT_EQ(app.editorGPIOInput->currentIndex(), 7);
}

// Timers run inside the dialog's modal loop: a sheet closed meanwhile has
// nothing to give the name to, and nothing is created for it.
TEST_F(EditorSheet, AnInlineDialogReturningToAClosedSheetCreatesNothing) {
    // From a trigger pop-up and from an action row: either way the pop-up
    // whose handler runs the dialog outlives it.
    CueEntry cue{.name = "x", .trigger = trigger::DmxLevel{.slot = "", .channel = 1, .lo = 5}};
    cue.actions = {action::OscSend{.dest = "", .address = "/a"}};
    // The first pass starts from the DMX pop-up of the trigger, the second from the first pop-up
    // of the action row.
    for (int fromRow = 0; fromRow < 2; ++fromRow) {
        QDialog* sheet = open(cue);
        ASSERT_TRUE(sheet);
        QComboBox* popup = fromRow ? app.editorActions->rows()[0]->popup(0) : app.editorDmxNet.data();
        sheetAnswerInline(app, [&](QDialog& dialog) {
            sheetType(dialog, "inlineName", "house");
            sheetType(dialog, "inlineHost", "127.0.0.1");
            // Closes the sheet while the dialog's modal loop is still running on top of it, which
            // is the situation under test.
            app.editorCancel();
            // Cancelling the sheet may already have taken the dialog with it. The slot is asked
            // first, so the reference is used again only while the dialog still exists.
            if (app.editorInlineDialog)
                QTest::mouseClick(dialog.findChild<QPushButton*>("inlineCreate"), Qt::LeftButton);
        });
        sheetPick(popup, QString::fromUtf8(NEW_ALIAS_ITEM));
        EXPECT_FALSE(app.editorSheet);
        ASSERT_TRUE(testsupport::waitUntil([&] { return app.sheetsEnded == fromRow + 1; }, testsupport::patience));
    }
    // The two passes would have created a DMX alias and an OSC destination respectively, so both
    // lists must still be empty.
    EXPECT_TRUE(app.doc.settings.dmxAliases.empty());
    EXPECT_TRUE(app.doc.settings.oscDestinations.empty());
    EXPECT_EQ(app.persisted, 0);
}

// Each trigger control, worked as the operator works it, reaches the saved
// entry.
TEST_F(EditorSheet, EveryTriggerControlReachesTheSavedEntry) {
    app.doc.settings.midiAliases = {MIDIAlias{.name = "Desk"}};
    app.doc.settings.dmxAliases = {DMXAlias{.name = "house"}};
    app.doc.settings.eosConsoles = std::vector<EosDef>{EosDef{.name = "Ion", .host = "127.0.0.1"}};
    app.doc.settings.gpioBoxes = std::vector<GPIOBoxDef>{GPIOBoxDef{.name = "Rack", .host = "127.0.0.1"}};
    struct Case {
        const char* type;
        std::function<void()> work;
        Trigger saved;
    };
    // The steps read the control pointers when they run, not when this list is built, so it can be
    // made before a sheet is open and used on a fresh sheet for each case.
    const std::vector<Case> cases = {
        {"MSC range",
         [&] {
             QTest::keyClicks(app.editorP1, "1");
             QTest::keyClicks(app.editorP2, "5");
             QTest::keyClicks(app.editorEosList, "2");
             QTest::keyClicks(app.editorMscDev, "3");
             sheetPick(app.editorRangeMode, "fires on every cue in range");
         },
         trigger::MscRange{.lo = 1, .hi = 5, .every = true, .list = "2", .deviceID = 3}},
        {"MIDI CC",
         [&] {
             QTest::keyClicks(app.editorP1, "7");
             sheetPick(app.editorChannel, "ch 3");
             sheetPick(app.editorTrigDev, "Desk");
         },
         trigger::MidiCC{.cc = 7, .channel = 3, .device = "Desk"}},
        {"Videohub route",
         [&] {
             QTest::keyClicks(app.editorP1, "4");
             QTest::mouseClick(app.editorVhExternal, Qt::LeftButton);
             // The box is expected to start checked, so one click turns external-only off. The new
             // state is waited for before the save reads it.
             ASSERT_TRUE(testsupport::waitUntil([&] { return app.editorVhExternal->state() == Qt::Unchecked; }, testsupport::patience));
         },
         trigger::VideohubRoute{.output = 4, .externalOnly = false}},
        {"DMX level",
         [&] {
             sheetPick(app.editorDmxNet, "house");
             QTest::keyClicks(app.editorP2, "12");
             // "At or below" 40 is stored as a range from 0 to 40: the one typed number becomes
             // the upper end.
             sheetPick(app.editorDmxCmp, "at or below");
             QTest::keyClicks(app.editorDmxLo, "40");
         },
         trigger::DmxLevel{.slot = "house", .channel = 12, .lo = 0, .hi = 40}},
        {"Eos cue",
         [&] {
             sheetPick(app.editorEosConsole, "Ion");
             QTest::keyClicks(app.editorP1, "45");
         },
         trigger::EosCue{.lo = 45, .device = "Ion"}},
        {"GPIO input",
         [&] {
             // No box is picked here, yet Rack is expected in the saved trigger: the show's only
             // box has to be chosen already, with its inputs filled in.
             sheetPick(app.editorGPIOInput, "2");
             sheetPick(app.editorMetWhen, "open");
         },
         trigger::GpioInput{.input = 2, .closed = false, .device = "Rack"}},
    };
    for (const auto& c : cases) {
        // Emptied so that the saved cue is the sole entry, at index 0, whatever the case before
        // left behind.
        app.doc.entries.clear();
        open(CueEntry{.name = "x"}, true);
        ASSERT_TRUE(app.editorSheet);
        sheetPick(app.editorTypePopup, c.type);
        c.work();
        QTest::keyClicks(app.editorDebounce, "250");
        QTest::mouseClick(app.editorSaveButton, Qt::LeftButton);
        // A refused type is recorded and its sheet cancelled, so the remaining types still run
        // from a clean start and are reported too.
        if (app.editorRefusal) {
            ADD_FAILURE() << c.type << ": " << app.editorRefusal->informativeText().toStdString();
            app.editorCancel();
            continue;
        }
        ASSERT_EQ(app.doc.entries.size(), 1u) << c.type;
        EXPECT_EQ(app.doc.entries[0].trigger, c.saved) << c.type;
        EXPECT_EQ(app.doc.entries[0].debounceMs, 250) << c.type;
    }
}
