// The cue editor sheet drawn for review, one picture per trigger type in
// both looks, the DMX sheet at the largest text scale, the inline OSC
// destination dialog and a refusal. Each picture's test checks what it is
// for: the value row shows the type's own caption, with every control of
// the row inside the sheet.
#include "EditorApp.h"

#include "ui/editor/ActionListEditor.h"
#include "ui/editor/TriggerLayout.h"
#include "ui/editor/TriggerLoad.h"
#include "ui/plate/GridView.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateTestSupport.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

std::filesystem::path editorGrabDir() {
    auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "editor";
    std::filesystem::create_directories(dir);
    return dir;
}

void saveEditorGrab(QWidget& w, const std::string& name) {
    QCoreApplication::processEvents();
    const auto path = editorGrabDir() / name;
    EXPECT_TRUE(w.grab().save(QString::fromStdString(path.string()))) << path;
}

// A show with one of everything the trigger pop-ups offer.
void stockShow(ParlaneDocument& doc) {
    doc.settings.midiAliases = {MIDIAlias{.name = "Desk"}};
    doc.settings.dmxAliases = {DMXAlias{.name = "house"}};
    doc.settings.gpioBoxes = std::vector<GPIOBoxDef>{GPIOBoxDef{.name = "Rack", .host = "127.0.0.1"}};
    doc.settings.eosConsoles = std::vector<EosDef>{EosDef{.name = "Ion", .host = "127.0.0.1"}};
    doc.settings.videohubs = std::vector<VideohubDef>{VideohubDef{.name = "Hub", .host = "127.0.0.1"}};
    doc.settings.oscDestinations = {OSCDestination{.name = "Lights", .host = "127.0.0.1", .port = 53000}};
}

struct GrabCase {
    const char* file;
    Trigger trigger;
};

const std::vector<GrabCase>& grabCases() {
    static const std::vector<GrabCase> cases = {
        {"msc", trigger::MscExact{.number = "45.5", .list = "1", .deviceID = 1}},
        {"mscrange", trigger::MscRange{.lo = 45, .hi = 46, .list = "1"}},
        {"note", trigger::MidiNote{.note = 60, .channel = 1, .device = "Desk"}},
        {"program", trigger::MidiProgram{.program = 5}},
        {"cc", trigger::MidiCC{.cc = 7, .value = 127, .channel = 2}},
        {"osc", trigger::OscAddress{"/go/1"}},
        {"videohub", trigger::VideohubRoute{.output = 3, .input = 5, .device = "Hub"}},
        {"dmx", trigger::DmxLevel{.slot = "house", .channel = 12, .lo = 128, .hi = 200}},
        {"eos", trigger::EosCue{.list = 1, .lo = 45, .device = "Ion"}},
        {"gpio", trigger::GpioInput{.input = 3, .device = "Rack"}},
        {"manual", trigger::Manual{}},
    };
    return cases;
}

// The looks as the program shows them: the application's palette follows
// the mode (the pop-ups and scroll bars Qt draws take it), and goes back
// to the idle look after the test.
struct EditorGrabs : platetest::Plated {
    void look(Plate::Mode mode, double scale) {
        Plated::look(mode, scale);
        Plate::applyPalette();
    }
    ~EditorGrabs() override {
        Plate::useDefaults(*platetest::idle->store);
        Plate::applyPalette();
    }
};

// Opens the case's cue, saves the picture, and checks the row it is for.
void grabSheet(platform::UserDefaults& defaults, const GrabCase& c, Plate::Mode mode, double scale) {
    EditorApp app{defaults};
    stockShow(app.doc);
    app.showWindow();
    CueEntry cue{.name = std::string("Cue ") + c.file, .trigger = c.trigger, .group = "Act 1"};
    cue.actions = {action::OscSend{.dest = "Lights", .address = "/cue/1/go"}, action::LogMessage{"standby"}};
    if (triggerLayout(loadTrigger(c.trigger, TriggerChoices::of(app.doc.settings))).exitRow)
        cue.exitActions = {action::OscSend{.dest = "Lights", .address = "/cue/1/release"}};
    app.doc.entries = {cue};
    app.presentEditor(cue, false);
    ASSERT_TRUE(app.editorSheet);
    QDialog& sheet = *app.editorSheet;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    const std::string name = std::string("sheet-") + c.file + "-" + (mode == Plate::Mode::day ? "day" : "night") +
                             "-" + (scale == 2.0 ? "2.0" : "1.25") + ".png";
    saveEditorGrab(sheet, name);

    // What the picture shows: the type's caption on the value row, every
    // control of that row whole inside the sheet, and no row of the sheet
    // squeezed under its neighbour (each as high as it needs, one below the
    // other).
    EXPECT_LE(app.editorHint->heightForWidth(app.editorHint->width()), app.editorHint->height()) << name;
    EXPECT_LE(app.editorHint->geometry().right(), app.editorHint->parentWidget()->width()) << name;
    auto* stack = sheet.findChild<GridView*>()->layout();
    int bottom = 0;
    for (int i = 0; i < stack->count(); ++i) {
        QWidget* w = stack->itemAt(i)->widget();
        if (!w || !w->isVisibleTo(&sheet)) continue;
        EXPECT_GE(w->height(), w->minimumSizeHint().height()) << name << " row " << i;
        EXPECT_GE(w->y(), bottom) << name << " row " << i;
        bottom = w->geometry().bottom();
    }
    const TriggerLayout layout = triggerLayout(app.editorControls());
    EXPECT_EQ(app.editorValueCaption->text().toStdString(), layout.valueCaption) << name;
    auto* row = app.editorCapCols[1]->parentWidget();
    for (auto* w : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->isVisibleTo(&sheet)) continue;
        const QRect inSheet(w->mapTo(&sheet, QPoint(0, 0)), w->size());
        EXPECT_TRUE(sheet.rect().contains(inSheet)) << name << " " << w->metaObject()->className();
    }
    app.editorCancel();
}

}  // namespace

TEST_F(EditorGrabs, EveryTriggerTypeInBothLooks) {
    for (auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        look(mode, 1.25);
        for (const auto& c : grabCases()) grabSheet(store.defaults, c, mode, 1.25);
    }
}

TEST_F(EditorGrabs, TheDMXSheetAtTheLargestScale) {
    for (auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        look(mode, 2.0);
        grabSheet(store.defaults, grabCases()[7], mode, 2.0);
    }
}

// The inline dialog for an OSC destination: its three fields, the port
// suggesting QLab's.
TEST_F(EditorGrabs, TheInlineOSCDestinationDialog) {
    for (auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        look(mode, 1.25);
        EditorApp app{store.defaults};
        app.showWindow();
        app.presentEditor(CueEntry{.name = "x"}, false);
        ASSERT_TRUE(app.editorSheet);
        bool seen = false;
        auto* poll = new QTimer(qApp);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
            if (!app.editorInlineDialog || !app.editorInlineDialog->isVisible()) return;
            poll->stop();
            poll->deleteLater();
            QDialog& dialog = *app.editorInlineDialog;
            seen = true;
            saveEditorGrab(dialog, std::string("inline-osc-") + (mode == Plate::Mode::day ? "day" : "night") + ".png");
            auto fields = dialog.findChildren<QLineEdit*>();
            EXPECT_EQ(fields.size(), 3);
            for (auto* f : fields) EXPECT_TRUE(f->isVisibleTo(&dialog));
            EXPECT_EQ(dialog.findChild<QLineEdit*>("inlineThird")->text(), "53000");
            dialog.reject();
        });
        poll->start();
        EXPECT_FALSE(app.createAliasInline("osc"));
        EXPECT_TRUE(seen);
        app.editorCancel();
    }
}

TEST_F(EditorGrabs, ARefusalOverTheSheet) {
    look(Plate::Mode::night, 1.25);
    EditorApp app{store.defaults};
    app.showWindow();
    app.presentEditor(CueEntry{.name = "x", .trigger = trigger::MidiNote{.note = 60}}, false);
    ASSERT_TRUE(app.editorSheet);
    app.editorP1->setText("128");
    app.editorOK();
    ASSERT_TRUE(app.editorRefusal);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.editorRefusal.data()));
    saveEditorGrab(*app.editorRefusal, "refusal-night.png");
    EXPECT_EQ(app.editorRefusal->text(), "Can't save entry");
    EXPECT_EQ(app.editorRefusal->informativeText(), "note 0–127");
    app.editorCancel();
}

// Rows wider than the screen (a GPIO box with a very long name at the
// largest scale, as any sheet under Qt's own scale on a small screen): the
// sheet opens inside the screen, its rows scroll, and SAVE is on show.
TEST_F(EditorGrabs, RowsWiderThanTheScreenScrollInsideTheSheet) {
    look(Plate::Mode::night, 2.0);
    EditorApp app{store.defaults};
    const std::string box = "Stage left rack " + std::string(180, 'x');
    app.doc.settings.gpioBoxes = std::vector<GPIOBoxDef>{GPIOBoxDef{.name = box, .host = "127.0.0.1"}};
    app.showWindow();
    app.presentEditor(CueEntry{.name = "x", .trigger = trigger::GpioInput{.input = 1, .device = box}}, false);
    ASSERT_TRUE(app.editorSheet);
    QDialog& sheet = *app.editorSheet;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    const QRect available = sheet.screen()->availableGeometry();
    ASSERT_GT(app.editorGPIOBox->minimumSizeHint().width(), available.width()) << "the row is not wider than the screen";
    EXPECT_TRUE(available.contains(sheet.frameGeometry()));
    const QRect save(app.editorSaveButton->mapToGlobal(QPoint(0, 0)), app.editorSaveButton->size());
    EXPECT_TRUE(available.contains(save));
    EXPECT_EQ(app.editorSaveButton->visibleRegion().boundingRect(), app.editorSaveButton->rect());
    saveEditorGrab(sheet, "sheet-wide-rows-night-2.0.png");
    app.editorCancel();
}

// The refusal of an action row without its address, at the largest text
// scale in both looks: the headline and the reason drawn whole in the
// plate's type at that scale, the box as large as its words, the reason in
// long lines, and the picture showing ink on the box's ground where the
// reason is.
TEST_F(EditorGrabs, ARefusalReadsAtTheLargestScale) {
    for (const auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        const std::string name = std::string("refusal-") + (mode == Plate::Mode::day ? "day" : "night") + "-2.0.png";
        look(mode, 2.0);
        EditorApp app{store.defaults};
        stockShow(app.doc);
        app.showWindow();
        CueEntry cue{.name = "x", .trigger = trigger::Manual{}};
        cue.actions = {action::OscSend{.dest = "Lights", .address = ""}};
        app.presentEditor(cue, false);
        ASSERT_TRUE(app.editorSheet);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.editorSheet.data()));
        app.editorOK();
        ASSERT_TRUE(app.editorRefusal);
        QMessageBox& alert = *app.editorRefusal;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
        saveEditorGrab(alert, name);
        EXPECT_EQ(alert.text(), "Can't save entry") << name;
        EXPECT_TRUE(alert.informativeText().startsWith("actions: action 1: ")) << alert.informativeText().toStdString();

        const QFontMetrics plate(Plate::sans(12));
        int lines = 0;
        for (const char* labelName : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
            const auto* label = alert.findChild<QLabel*>(labelName);
            ASSERT_TRUE(label) << name << " " << labelName;
            EXPECT_TRUE(label->isVisible()) << name << " " << labelName;
            EXPECT_FALSE(label->text().isEmpty()) << name << " " << labelName;
            // In the plate's type at this scale, every line of it inside the box.
            EXPECT_GE(label->fontMetrics().height(), plate.height()) << name << " " << labelName;
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name << " " << labelName;
            EXPECT_TRUE(alert.rect().contains(label->geometry())) << name << " " << labelName;
            lines = label->height() / label->fontMetrics().lineSpacing();
        }
        // The box is as large as its words ask, and the reason reads in long
        // lines, not a column of single words.
        EXPECT_GE(alert.width(), alert.layout()->minimumSize().width()) << name;
        EXPECT_GE(alert.height(), alert.layout()->totalHeightForWidth(alert.width())) << name;
        EXPECT_LE(lines, 2) << name;

        // The picture: where the reason is, ink that stands apart from the
        // box's ground.
        const QImage picture = alert.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QColor ground = picture.pixelColor(2, picture.height() / 2);
        const auto* reason = alert.findChild<QLabel*>("qt_msgbox_informativelabel");
        const QRect words = reason->geometry().intersected(picture.rect());
        int most = 0;
        for (int y = words.top(); y <= words.bottom(); ++y)
            for (int x = words.left(); x <= words.right(); ++x)
                most = std::max(most, platetest::apart(picture.pixelColor(x, y), ground));
        EXPECT_GE(most, 300) << name << ": the reason's ink is not seen on the ground " << platetest::hex(ground);
        app.editorCancel();
    }
}
