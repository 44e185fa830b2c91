// End to end through the real start-up and window, as a new user builds a
// first cue: an ENABLED show that hears OSC on the loopback interface, with
// no cues and no destinations. "+ Add" opens the editor; the cue's OSC
// destination is created inline from the action row and is in the Settings
// tab's table at once; Return adds the cue,
// which then fires for real: oscsend in, oscdump out. Edit reopens it as
// saved, and saving it unchanged leaves the show file's bytes as they were.
// A bad field is refused over the sheet, which stays open, and Esc saves
// nothing while the destination made inline stays.
#include "shell/ShellTestSupport.h"
#include "support/LibloTools.h"
#include "ui/editor/ActionListEditor.h"
#include "ui/editor/ActionRowView.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/SettingsTable.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include <fstream>
#include <sstream>

using namespace std::chrono_literals;

namespace {

struct EditorSheetEndToEnd : shelltest::Home {};

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Chooses the item with that title as the operator does from the keyboard:
// each step is an `activated`, as a pick from the list is.
void pickByKeys(QComboBox* popup, const QString& title) {
    ASSERT_TRUE(popup);
    const int want = popup->findText(title);
    ASSERT_GE(want, 0) << title.toStdString();
    // The last step may refill the pop-up ("＋ New…" makes a name): it is
    // not looked at again.
    for (int at = popup->currentIndex(); at != want;) {
        QTest::keyClick(popup, want > at ? Qt::Key_Down : Qt::Key_Up);
        at += want > at ? 1 : -1;
        if (at != want) ASSERT_EQ(popup->currentIndex(), at) << "the pop-up did not move";
    }
}

// Fills and answers the inline alias dialog once it runs (inside its own
// modal loop).
void whenInlineDialog(AppDelegate* app, std::function<void(QDialog&)> answer) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, app, answer] {
        if (!app->editorInlineDialog || !app->editorInlineDialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        answer(*app->editorInlineDialog);
    });
    poll->start();
}

QDialog* openSheet(AppDelegate& app, const QString& command) {
    QPushButton* button = nullptr;
    for (auto* b : app.cuesView->findChildren<PlateButton*>())
        if (b->text() == command) button = b;
    EXPECT_TRUE(button) << command.toStdString();
    if (!button) return nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
    if (!testsupport::waitUntil([&] { return app.editorSheet && app.editorSheet->isVisible(); }, testsupport::patience)) return nullptr;
    return app.editorSheet;
}

}  // namespace

TEST_F(EditorSheetEndToEnd, ANewUsersFirstCueIsAddedWithItsDestinationAndFires) {
    const int outPort = testsupport::freeUdpPort();
    testsupport::Oscdump dump(outPort);
    ASSERT_TRUE(dump.started()) << "oscdump (liblo-tools) is not installed";
    const int inPort = testsupport::freeUdpPort();
    saveLoopbackMachine();
    ParlaneDocument d;
    d.settings.oscInEnabled = true;
    d.settings.oscInPort = static_cast<std::uint16_t>(inPort);
    d.settings.oscInTCP = false;
    const auto showPath = lastDocument(d);
    auto app = makeApp();
    app->applicationDidFinishLaunching();
    ASSERT_TRUE(app->window);
    ASSERT_FALSE(app->enabled);
    QTest::mouseClick(app->enableButton, Qt::LeftButton);
    ASSERT_TRUE(app->enabled);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->oscInUDP.contains("lo"); }, testsupport::patience));
    app->selectedTab = 1;
    app->tabChanged();

    // "+ Add": a new entry, as a new cue opens.
    QDialog* sheet = openSheet(*app, "+ Add");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), "New Cue Entry");
    EXPECT_EQ(sheet->parentWidget(), app->window.data());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->size(), QSize(1080, 620));
    ASSERT_TRUE(app->editorSaveButton);
    EXPECT_EQ(app->editorSaveButton->text(), "Add");
    EXPECT_EQ(app->editorName->text(), "New entry");
    EXPECT_EQ(app->editorTypePopup->currentText(), "Manual only");
    EXPECT_EQ(app->editorCompiled->toPlainText(), "(no actions yet)");
    EXPECT_TRUE(app->sheetIsUp());

    pickByKeys(app->editorTypePopup, "OSC address");
    QTest::keyClicks(app->editorP1, "/go");
    QTest::mouseClick(app->editorActions->addButton(), Qt::LeftButton);
    ASSERT_EQ(app->editorActions->rows().size(), 1u);
    ActionRowView* row = app->editorActions->rows()[0];
    ASSERT_EQ(row->kindPopup()->currentText(), "OSC send");

    // The row's "＋ New…": the destination is made on the spot.
    bool answered = false;
    whenInlineDialog(app.get(), [&](QDialog& dialog) {
        answered = true;
        auto* message = dialog.findChild<QLabel*>("inlineMessage");
        EXPECT_TRUE(message && message->text() == "New OSC destination");
        QTest::keyClicks(dialog.findChild<QLineEdit*>("inlineName"), "Desk");
        QTest::keyClicks(dialog.findChild<QLineEdit*>("inlineHost"), "127.0.0.1");
        auto* portField = dialog.findChild<QLineEdit*>("inlineThird");
        ASSERT_TRUE(portField);
        portField->clear();
        QTest::keyClicks(portField, QString::number(outPort));
        QTest::mouseClick(dialog.findChild<QPushButton*>("inlineCreate"), Qt::LeftButton);
    });
    pickByKeys(row->popup(0), QString::fromUtf8(NEW_ALIAS_ITEM));
    ASSERT_TRUE(answered);
    EXPECT_EQ(row->popup(0)->currentText(), "Desk");
    // Made from the editor, Desk is in the Settings tab's table at once.
    ASSERT_TRUE(app->destTable);
    EXPECT_EQ(app->destTable->model()->rowCount(), 1);
    QTest::keyClicks(row->field(0), "/cue/1");
    QTest::keyClicks(row->field(1), "1 2.5 \"3\" abc");
    QTest::keyClick(row->field(1), Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app->editorSheet; }, testsupport::patience)) << "Return did not add the cue";

    // In the file: the cue and Desk.
    app->flushSaves();
    auto saved = DocStore::load(showPath).document;
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->entries.size(), 1u);
    EXPECT_EQ(saved->entries[0].trigger, Trigger{trigger::OscAddress{"/go"}});
    ASSERT_EQ(saved->settings.oscDestinations.size(), 1u);
    EXPECT_EQ(saved->settings.oscDestinations[0].name, "Desk");
    EXPECT_EQ(saved->settings.oscDestinations[0].host, "127.0.0.1");
    EXPECT_EQ(saved->settings.oscDestinations[0].port, outPort);
    const auto systemRows = messages(*app, "system");
    EXPECT_NE(std::find(systemRows.begin(), systemRows.end(), "alias created inline: Desk (osc)"), systemRows.end());

    // It fires: /go in, /cue/1 out with its four arguments.
    std::optional<std::string> sent;
    for (int i = 0; i < 50 && !sent; ++i) {
        ASSERT_TRUE(testsupport::oscsend("osc.udp://127.0.0.1:" + std::to_string(inPort), "/go"));
        // The main thread hears /go: its events turn while oscdump is read.
        testsupport::waitUntil(
            [&] {
                sent = dump.line(5ms);
                return sent.has_value();
            },
            300ms);
    }
    ASSERT_TRUE(sent);
    EXPECT_TRUE(sent->ends_with(" /cue/1 ifss 1 2.500000 \"3\" \"abc\"")) << *sent;

    // Edit reopens it as saved.
    app->cuesTable->selectRow(0);
    for (std::size_t i = 0; i < app->cueDisplayRows.size(); ++i)
        if (app->cueDisplayRows[i] == CueDisplayRow{cuerow::Entry{0}}) app->cuesTable->selectRow(int(i));
    sheet = openSheet(*app, "Edit");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), "Edit Cue Entry");
    EXPECT_EQ(app->editorSaveButton->text(), "Save");
    EXPECT_EQ(app->editorTypePopup->currentText(), "OSC address");
    EXPECT_EQ(app->editorP1->text(), "/go");
    ASSERT_EQ(app->editorActions->rows().size(), 1u);
    row = app->editorActions->rows()[0];
    EXPECT_EQ(row->popup(0)->currentText(), "Desk");
    EXPECT_EQ(row->field(0)->text(), "/cue/1");
    EXPECT_EQ(row->field(1)->text(), "1 2.5 \"3\" abc");
    app->flushSaves();
    const std::string before = fileBytes(showPath);
    QTest::mouseClick(app->editorSaveButton, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app->editorSheet; }, testsupport::patience));
    app->flushSaves();
    EXPECT_EQ(fileBytes(showPath), before);

    // A bad field: refused over the sheet, which stays open; nothing written.
    sheet = openSheet(*app, "Edit");
    ASSERT_TRUE(sheet);
    QTest::keyClick(app->editorP1, Qt::Key_Home);
    QTest::keyClick(app->editorP1, Qt::Key_Space);
    QTest::keyClick(app->editorP1, Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->editorRefusal && app->editorRefusal->isVisible(); }, testsupport::patience));
    EXPECT_EQ(app->editorRefusal->text(), "Can't save entry");
    EXPECT_EQ(app->editorRefusal->informativeText(), "OSC address must start with /");
    EXPECT_EQ(app->editorRefusal->parentWidget(), sheet);
    EXPECT_TRUE(app->editorSheet && app->editorSheet->isVisible());
    EXPECT_EQ(app->editorP1->text(), " /go");
    app->flushSaves();
    EXPECT_EQ(fileBytes(showPath), before);
    app->editorRefusal->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app->editorRefusal; }, testsupport::patience));

    // Esc: nothing saved, but a destination made inline meanwhile stays.
    whenInlineDialog(app.get(), [&](QDialog& dialog) {
        QTest::keyClicks(dialog.findChild<QLineEdit*>("inlineName"), "Booth");
        QTest::keyClicks(dialog.findChild<QLineEdit*>("inlineHost"), "127.0.0.1");
        QTest::mouseClick(dialog.findChild<QPushButton*>("inlineCreate"), Qt::LeftButton);
    });
    QTest::mouseClick(app->editorActions->addButton(), Qt::LeftButton);
    pickByKeys(app->editorActions->rows()[1]->popup(0), QString::fromUtf8(NEW_ALIAS_ITEM));
    QTest::keyClick(app->editorActions->rows()[1]->field(0), Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app->editorSheet; }, testsupport::patience)) << "Esc did not close the sheet";
    EXPECT_FALSE(app->sheetIsUp());
    app->flushSaves();
    saved = DocStore::load(showPath).document;
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->entries.size(), 1u);
    EXPECT_EQ(saved->entries[0].trigger, Trigger{trigger::OscAddress{"/go"}});
    EXPECT_EQ(saved->entries[0].actions.size(), 1u);
    ASSERT_EQ(saved->settings.oscDestinations.size(), 2u);
    EXPECT_EQ(saved->settings.oscDestinations[1].name, "Booth");
    EXPECT_EQ(saved->settings.oscDestinations[1].port, 53000);
}

// A replaced show or a rebuilt window waits for the sheet: a rebuild would
// delete it with the edits.
TEST_F(EditorSheetEndToEnd, TheWindowWaitsForTheSheet) {
    ParlaneDocument d;
    auto app = launchWith(d);
    ASSERT_TRUE(app->window);
    app->selectedTab = 1;
    app->tabChanged();
    QDialog* sheet = openSheet(*app, "+ Add");
    ASSERT_TRUE(sheet);
    QMainWindow* before = app->window;
    app->rebuildUI();
    EXPECT_EQ(app->window.data(), before);
    EXPECT_TRUE(app->editorSheet);
    bool ran = false;
    app->whenNoSheet([&] { ran = true; });
    EXPECT_FALSE(ran);
    QTest::keyClick(app->editorName, Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntil([&] { return ran; }, testsupport::patience));
    EXPECT_NE(app->window.data(), before);  // the rebuild that waited has run
}
