// Every window the program opens, at the largest text scale on a 1920 ×
// 1080 screen (the test screen), lies inside the screen's available area
// with its buttons on show and answering a click: the main window on each
// tab, the cue editor with a long cue, the house sheet, the help window, the
// camera-link sheet and the HELO password dialog. Grabs of the cue editor
// and the main window are saved under the build folder.
#include "shell/WindowTestSupport.h"

#include "ui/editor/ActionListEditor.h"
#include "ui/settings/SettingsTable.h"

#include <QDialog>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct OnScreen : shelltest::Window {
    void SetUp() override {
        look(Plate::Mode::night, 2.0);
        ParlaneDocument d;
        CameraDef camera;
        camera.name = "Cam A";
        camera.host = "127.0.0.1";
        d.settings.cameras = std::vector<CameraDef>{camera};
        HeloDef helo;
        helo.name = "Stage";
        helo.host = "127.0.0.1";
        d.settings.helos = std::vector<HeloDef>{helo};
        // A GPIO box and inputs named as an operator names them.
        GPIOBoxDef box;
        box.name = "Stage left rack — Modbus relay box for the fly floor";
        box.host = "127.0.0.1:1502";
        box.inputs = 4;
        box.inputChannels = std::vector<GPIOChannel>{
            GPIOChannel{.name = std::string("Stage manager's standby button, prompt desk (backup)")}};
        d.settings.gpioBoxes = std::vector<GPIOBoxDef>{box};
        lastDocument(d);
        app->applicationDidFinishLaunching();
        ASSERT_TRUE(app->window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
        app->finishRebuildNow();
    }

    static QRect available(const QWidget* w) { return w->screen()->availableGeometry(); }

    static std::string text(const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "×" +
               std::to_string(r.height());
    }

    // The window's whole frame, title bar and borders too, on the screen.
    static void expectInside(const QWidget* w, const std::string& what) {
        ASSERT_TRUE(w->isVisible()) << what;
        EXPECT_TRUE(available(w).contains(w->frameGeometry()))
            << what << " frame " << text(w->frameGeometry()) << " on " << text(available(w));
    }

    // The button whole on show: inside its window and the screen, and not
    // cut by anything around it (a scroll area's edge).
    static void expectReachable(const QWidget* button, const std::string& what) {
        ASSERT_TRUE(button) << what;
        ASSERT_TRUE(button->isVisible()) << what;
        const QRect global(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(button->window()->geometry().contains(global)) << what << " at " << text(global);
        EXPECT_TRUE(available(button).contains(global)) << what << " at " << text(global);
        EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect()) << what << " is cut";
    }

    CueEntry longCue() const {
        CueEntry cue{.name = "Long", .trigger = trigger::GpioInput{.input = 1, .device = app->doc.settings.gpioBoxes->front().name}};
        for (int i = 0; i < 8; ++i) cue.actions.push_back(action::LogMessage{"step " + std::to_string(i)});
        for (int i = 0; i < 4; ++i) cue.exitActions.push_back(action::LogMessage{"back " + std::to_string(i)});
        return cue;
    }

    QDialog* openEditor(const CueEntry& cue, bool isNew) {
        app->presentEditor(cue, isNew);
        if (!testsupport::waitUntil([&] { return app->editorSheet && app->editorSheet->isVisible(); }))
            return nullptr;
        return app->editorSheet;
    }
};

TEST_F(OnScreen, TheMainWindowOnEveryTab) {
    for (int tab : {0, 1, 2, 3}) {
        app->selectedTab = tab;
        app->tabChanged();
        QApplication::processEvents();
        const std::string what = "tab " + std::to_string(tab);
        expectInside(app->window, what);
        for (const auto& b : app->tabButtons) expectReachable(b, what + " " + b->text().toStdString());
        expectReachable(app->enableButton, what + " gate");
        for (const char* title : {"A\u2212", "A+", "Night"})
            expectReachable(button(QString::fromUtf8(title)), what + " " + title);
    }
    saveGrab(app->window, "onscreen-main-2.0.png");
    // A tab button answers a click.
    QTest::mouseClick(button("Cues"), Qt::LeftButton);
    EXPECT_EQ(app->selectedTab, 1);
}

TEST_F(OnScreen, TheCueEditorWithItsButtonsOnShow) {
    QDialog* sheet = openEditor(longCue(), false);
    ASSERT_TRUE(sheet);
    expectInside(sheet, "the editor");
    expectReachable(app->editorTestChip, "TEST MODE");
    expectReachable(app->editorCancelButton, "CANCEL");
    expectReachable(app->editorSaveButton, "SAVE");
    saveGrab(sheet, "onscreen-editor-2.0.png");
    // Every trigger type, each showing the fields it needs.
    for (int type = 0; type < app->editorTypePopup->count(); ++type) {
        app->editorTypePopup->setCurrentIndex(type);
        app->editorTypeChanged();
        const std::string what = "the editor on " + app->editorTypePopup->currentText().toStdString();
        // A sheet that grew for the fields goes back inside on the next turn.
        testsupport::waitUntil([&] { return available(sheet).contains(sheet->frameGeometry()); });
        expectInside(sheet, what);
        expectReachable(app->editorSaveButton, what + ": SAVE");
    }

    // Each answers a click: Test Mode switches, Cancel closes.
    QTest::mouseClick(app->editorTestChip, Qt::LeftButton);
    EXPECT_TRUE(app->testMode);
    QTest::mouseClick(app->editorTestChip, Qt::LeftButton);
    EXPECT_FALSE(app->testMode);
    QTest::mouseClick(app->editorCancelButton, Qt::LeftButton);
    EXPECT_FALSE(app->editorSheet);

    // A new cue: ADD on show, and a click on it adds the cue.
    CueEntry fresh{.name = "New entry", .trigger = trigger::Manual{}};
    fresh.actions = {action::LogMessage{"hello"}};
    sheet = openEditor(fresh, true);
    ASSERT_TRUE(sheet);
    expectInside(sheet, "the new cue's editor");
    expectReachable(app->editorSaveButton, "ADD");
    const auto before = app->doc.entries.size();
    QTest::mouseClick(app->editorSaveButton, Qt::LeftButton);
    EXPECT_FALSE(app->editorSheet);
    EXPECT_EQ(app->doc.entries.size(), before + 1);
}

TEST_F(OnScreen, TheHouseSheetAndTheHelpWindow) {
    bool confirmed = false;
    app->houseSheet("Replace the show?", "The show on screen has cues that are not in the file you open.",
                    std::string("Its file stays where it is."), std::string("Replace"), [&] { confirmed = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->confirmSheet && app->confirmSheet->isVisible(); }));
    expectInside(app->confirmSheet, "the house sheet");
    PlateButton* replace = nullptr;
    for (auto* b : app->confirmSheet->findChildren<PlateButton*>()) {
        expectReachable(b, "the house sheet's " + b->text().toStdString());
        if (b->text() == "Replace") replace = b;
    }
    ASSERT_TRUE(replace);
    QTest::mouseClick(replace, Qt::LeftButton);
    EXPECT_TRUE(testsupport::waitUntil([&] { return confirmed; }));

    app->showHelp();
    ASSERT_TRUE(app->helpWindow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->helpWindow.get()));
    expectInside(app->helpWindow.get(), "the help window");
}

TEST_F(OnScreen, TheSettingsSheets) {
    app->selectedTab = 2;
    app->tabChanged();
    app->linkSheetCamera = "Cam A";
    app->presentLinkSheet();
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->linkSheet && app->linkSheet->isVisible(); }));
    expectInside(app->linkSheet, "the camera-link sheet");
    for (auto* b : app->linkSheet->findChildren<PlateButton*>())
        if (b->isVisible()) expectReachable(b, "the link sheet's " + b->text().toStdString());
    app->closeLinkSheet();

    ASSERT_TRUE(app->heloTable);
    app->heloTable->selectRow(0);
    bool saw = false;
    std::function<void()> poll = [&] {
        if (!app->heloPasswordDialog || !app->heloPasswordDialog->isVisible()) {
            QTimer::singleShot(0, app->window, poll);
            return;
        }
        saw = true;
        expectInside(app->heloPasswordDialog, "the HELO password dialog");
        for (auto* b : app->heloPasswordDialog->findChildren<PlateButton*>())
            expectReachable(b, "the password dialog's " + b->text().toStdString());
        QTest::mouseClick(app->heloPasswordDialog->findChild<PlateButton*>("heloPasswordCancel"), Qt::LeftButton);
    };
    QTimer::singleShot(0, app->window, poll);
    app->heloPasswordTapped();
    EXPECT_TRUE(saw);
}

}  // namespace
