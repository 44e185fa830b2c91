// The gate acts whatever sheet is open on the window: with the cue editor,
// a removal to confirm, the editor's refusal, the camera-link sheet or a
// message up, Shift+Ctrl+E typed in it, a click on the gate's button, the
// Control menu's Disable and the tray's row each switch the show DISABLED
// at once, the window shows it, and a cue heard afterwards sends nothing;
// the sheet stays as the operator left it. Nothing else on the window acts
// meanwhile. The clicks come as the desktop delivers them, to the window
// under the pointer, not handed to the button.
#include "shell/ShellTestSupport.h"
#include "support/LibloTools.h"
#include "ui/editor/ActionEditorContext.h"
#include "ui/editor/ActionListEditor.h"
#include "ui/editor/ActionRowView.h"
#include "ui/plate/PassThroughView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QTest>
#include <QWindow>

#include <functional>

using namespace std::chrono_literals;

namespace {

std::filesystem::path grabDir() {
    auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "window";
    std::filesystem::create_directories(dir);
    return dir;
}

// A press and release where the pointer is over `target`, delivered to the
// window under it as the desktop delivers them.
void clickThrough(QWidget* target, QPoint at = {}) {
    ASSERT_TRUE(target);
    if (at.isNull()) at = target->rect().center();
    QWidget* top = target->window();
    ASSERT_TRUE(top->windowHandle());
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, top->mapFromGlobal(target->mapToGlobal(at)));
}

struct GateUnderSheet : shelltest::Home {
    int outPort = testsupport::freeUdpPort();
    int inPort = testsupport::freeUdpPort();
    testsupport::Oscdump dump{outPort};
    std::unique_ptr<AppDelegate> app;

    GateUnderSheet() {
        saveLoopbackMachine();
        ParlaneDocument d;
        d.settings.oscInEnabled = true;
        d.settings.oscInPort = static_cast<std::uint16_t>(inPort);
        d.settings.oscInTCP = false;
        d.settings.oscDestinations = {
            OSCDestination{.name = "Desk", .host = "127.0.0.1", .port = static_cast<std::uint16_t>(outPort)}};
        CueEntry cue;
        cue.name = "Go";
        cue.trigger = trigger::OscAddress{"/go"};
        cue.actions = {action::OscSend{.dest = "Desk", .address = "/cue/1", .args = {}}};
        d.entries.push_back(cue);
        CameraDef camera;
        camera.name = "Cam A";
        camera.host = "127.0.0.1";
        d.settings.cameras = std::vector<CameraDef>{camera};
        app = launchWith(d);
        // The operator's window, larger than the first one: a sheet centred
        // on it leaves its header, and the gate's button, in sight.
        if (app->window) app->window->setGeometry(120, 60, 1600, 960);
    }

    // The gate's button is not behind a window of the program.
    bool gateInSight() const {
        const QRect gate(app->enableButton->mapToGlobal(QPoint(0, 0)), app->enableButton->size());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != app->window && w->isVisible() && w->windowType() != Qt::Popup && w->frameGeometry().intersects(gate))
                return false;
        return true;
    }

    // The row the Monitor writes for each /go heard, with what it fired.
    int goRows(const std::string& firedAs) const {
        int n = 0;
        for (const auto& r : app->rows)
            if (r.message.starts_with("/go") && r.triggered.find(firedAs) != std::string::npos) ++n;
        return n;
    }

    // /go from the desk, until the Monitor shows it heard; what reached the
    // destination then, if anything.
    std::optional<std::string> cueHeard(const std::string& firedAs) {
        const int before = goRows(firedAs);
        for (int i = 0; i < 20 && goRows(firedAs) == before; ++i) {
            EXPECT_TRUE(testsupport::oscsend("osc.udp://127.0.0.1:" + std::to_string(inPort), "/go"));
            testsupport::waitUntil([&] { return goRows(firedAs) > before; }, 2s);
        }
        EXPECT_GT(goRows(firedAs), before) << "the program never heard /go";
        return dump.line(firedAs == "disabled" ? 200ms : testsupport::patience);
    }

    PlateButton* cuesButton(const QString& title) const {
        for (auto* b : app->cuesView->findChildren<PlateButton*>())
            if (b->text() == title) return b;
        return nullptr;
    }

    void selectTheCue() {
        app->selectedTab = 1;
        app->tabChanged();
        for (std::size_t i = 0; i < app->cueDisplayRows.size(); ++i)
            if (app->cueDisplayRows[i] == CueDisplayRow{cuerow::Entry{0}}) app->cuesTable->selectRow(int(i));
    }

    QMenu* menuTitled(const QString& title) const {
        for (const auto& m : app->mainMenus)
            if (m->title() == title) return m.get();
        return nullptr;
    }

    static QAction* item(QMenu* menu, const QString& title) {
        for (QAction* a : menu->actions())
            if (a->text() == title) return a;
        return nullptr;
    }

    // The key as the operator types it into the sheet they work in.
    void typeInSheet(QWidget* sheet, Qt::KeyboardModifiers mods) {
        QWidget* in = sheet->focusWidget() ? sheet->focusWidget() : sheet;
        QTest::keyClick(in, Qt::Key_E, mods);
    }
};

struct SheetCase {
    const char* what;
    std::function<QWidget*(GateUnderSheet&)> open;  // the sheet on top, with what the operator typed in
    std::function<void(GateUnderSheet&)> asLeft;     // it is still up, as the operator left it
    std::function<void(GateUnderSheet&)> close;
};

struct Route {
    const char* what;
    std::function<void(GateUnderSheet&, QWidget* sheet)> disable;
};

const char* const kTyped = "typed under the sheet";

QWidget* openEditor(GateUnderSheet& t) {
    t.selectTheCue();
    t.cuesButton("Edit")->click();
    EXPECT_TRUE(testsupport::waitUntil([&] { return t.app->editorSheet && t.app->editorSheet->isVisible(); }));
    if (!t.app->editorName) return nullptr;
    t.app->editorName->selectAll();
    QTest::keyClicks(t.app->editorName, kTyped);
    return t.app->editorSheet;
}

void editorAsLeft(GateUnderSheet& t) {
    ASSERT_TRUE(t.app->editorSheet);
    EXPECT_TRUE(t.app->editorSheet->isVisible());
    EXPECT_EQ(t.app->editorName->text().toStdString(), kTyped);
}

}  // namespace

TEST_F(GateUnderSheet, EachOfTheGatesRoutesActsWhateverSheetIsOpen) {
    ASSERT_TRUE(dump.started()) << "oscdump (liblo-tools) is not installed";
    ASSERT_TRUE(app->window);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->oscInUDP.contains("lo"); }, testsupport::patience));
    app->setEnabled(true);
    const auto sent = cueHeard("Go");
    ASSERT_TRUE(sent) << "the cue did not reach the desk while ENABLED";
    EXPECT_NE(sent->find(" /cue/1"), std::string::npos) << *sent;

    const SheetCase sheets[] = {
        {"the cue editor", openEditor, editorAsLeft, [](GateUnderSheet& t) { t.app->editorCancel(); }},
        {"a removal to confirm",
         [](GateUnderSheet& t) -> QWidget* {
             t.selectTheCue();
             t.app->removeEntry();
             return t.app->confirmSheet;
         },
         [](GateUnderSheet& t) {
             ASSERT_TRUE(t.app->confirmSheet);
             EXPECT_TRUE(t.app->confirmSheet->isVisible());
             EXPECT_EQ(t.app->doc.entries.size(), 1u);
         },
         [](GateUnderSheet& t) { t.app->confirmCancelTapped(); }},
        {"the editor's refusal",
         [](GateUnderSheet& t) -> QWidget* {
             if (!openEditor(t)) return nullptr;
             t.app->editorP1->setText(" /go");
             t.app->editorOK();
             return t.app->editorRefusal;
         },
         [](GateUnderSheet& t) {
             ASSERT_TRUE(t.app->editorRefusal);
             EXPECT_TRUE(t.app->editorRefusal->isVisible());
             editorAsLeft(t);
             EXPECT_EQ(t.app->editorP1->text().toStdString(), " /go");
         },
         [](GateUnderSheet& t) {
             t.app->editorRefusal->button(QMessageBox::Ok)->click();
             testsupport::waitUntil([&] { return !t.app->editorRefusal; });
             t.app->editorCancel();
         }},
        {"the camera-link sheet",
         [](GateUnderSheet& t) -> QWidget* {
             t.app->linkSheetCamera = "Cam A";
             t.app->presentLinkSheet();
             return t.app->linkSheet;
         },
         [](GateUnderSheet& t) {
             ASSERT_TRUE(t.app->linkSheet);
             EXPECT_TRUE(t.app->linkSheet->isVisible());
         },
         [](GateUnderSheet& t) { t.app->closeLinkSheet(); }},
        {"a message",
         [](GateUnderSheet& t) -> QWidget* {
             t.app->houseSheet("document problem", "the show could not be read", "/tmp/Show.parlane", std::nullopt,
                               nullptr);
             return t.app->confirmSheet;
         },
         [](GateUnderSheet& t) {
             ASSERT_TRUE(t.app->confirmSheet);
             EXPECT_TRUE(t.app->confirmSheet->isVisible());
         },
         [](GateUnderSheet& t) { t.app->confirmOKTapped(); }},
    };
    const Route routes[] = {
        {"Shift+Ctrl+E typed in the sheet",
         [](GateUnderSheet& t, QWidget* sheet) { t.typeInSheet(sheet, Qt::ControlModifier | Qt::ShiftModifier); }},
        {"a click on the gate's button",
         [](GateUnderSheet& t, QWidget*) {
             ASSERT_TRUE(t.gateInSight()) << "the sheet covers the gate";
             clickThrough(t.app->enableButton);
         }},
        {"the Control menu's Disable",
         [](GateUnderSheet& t, QWidget*) {
             QMenu* control = t.menuTitled("Control");
             ASSERT_TRUE(control);
             QMenuBar* bar = t.app->window->menuBar();
             clickThrough(bar, bar->actionGeometry(control->menuAction()).center());
             ASSERT_TRUE(testsupport::waitUntil([&] { return control->isVisible(); }))
                 << "the Control menu did not open";
             QAction* disable = item(control, "Disable");
             ASSERT_TRUE(disable);
             clickThrough(control, control->actionGeometry(disable).center());
         }},
        {"the tray's row",
         [](GateUnderSheet& t, QWidget*) {
             t.app->rebuildStatusMenu();
             QAction* row = nullptr;
             for (QAction* a : t.app->statusMenu->actions())
                 if (a->text().startsWith("Disable")) row = a;
             ASSERT_TRUE(row);
             row->trigger();
         }},
    };
    QMenu* file = menuTitled("File");
    ASSERT_TRUE(file);
    for (const auto& s : sheets) {
        SCOPED_TRACE(s.what);
        QWidget* sheet = s.open(*this);
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(testsupport::waitUntil([&] { return sheet->isVisible(); }));
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        const int tab = app->selectedTab;
        for (const auto& r : routes) {
            SCOPED_TRACE(r.what);
            ASSERT_TRUE(app->enabled);
            r.disable(*this, sheet);
            if (!testsupport::waitUntil([&] { return !app->enabled; })) {
                ADD_FAILURE() << "the gate stayed ENABLED";
                continue;
            }
            // The window says so at once.
            EXPECT_EQ(app->enableButton->text(), "DISABLED");
            EXPECT_TRUE(app->disabledBorder->isVisibleTo(app->window));
            EXPECT_EQ(cueHeard("disabled"), std::nullopt) << "a cue went out while DISABLED";
            s.asLeft(*this);
            // Ctrl+E typed in the sheet switches it back on.
            typeInSheet(sheet, Qt::ControlModifier);
            EXPECT_TRUE(app->enabled) << "Ctrl+E in the sheet did nothing";
            EXPECT_EQ(app->enableButton->text(), "ENABLED");
        }
        // Nothing else on the window acts under the sheet: a tab's button,
        // a menu key, a File item.
        clickThrough(app->tabButtons.front());  // Settings
        QTest::keyClick(sheet->focusWidget() ? sheet->focusWidget() : sheet, Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(app->selectedTab, tab) << "a control of the window under the sheet acted";
        file->popup(QPoint(0, 0));
        ASSERT_TRUE(testsupport::waitUntil([&] { return file->isVisible(); }));
        EXPECT_FALSE(item(file, "Open…")->isEnabled()) << "File items stay live under a sheet";
        file->hide();
        EXPECT_TRUE(item(file, "Open…")->isEnabled());
        s.asLeft(*this);
        s.close(*this);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !app->sheetIsUp(); }));
    }
    EXPECT_TRUE(app->enabled);
    EXPECT_TRUE(cueHeard("Go")) << "the cue did not go out once ENABLED again";
}

// What the operator sees: the window DISABLED, its red border and its gate,
// with the editor sheet still open over it and their typing in it.
TEST_F(GateUnderSheet, TheWindowShowsDISABLEDWithTheEditorStillOpen) {
    ASSERT_TRUE(app->window);
    app->setEnabled(true);
    QWidget* sheet = openEditor(*this);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(gateInSight()) << "the sheet covers the gate";
    clickThrough(app->enableButton);
    ASSERT_FALSE(app->enabled);
    editorAsLeft(*this);
    QCoreApplication::processEvents();

    // The two windows as the screen shows them.
    const QRect windowAt(app->window->mapToGlobal(QPoint(0, 0)), app->window->size());
    const QRect sheetAt(sheet->mapToGlobal(QPoint(0, 0)), sheet->size());
    const QRect both = windowAt.united(sheetAt);
    QImage shot(both.size(), QImage::Format_RGB32);
    shot.fill(Qt::black);
    {
        QPainter p(&shot);
        p.drawPixmap(windowAt.topLeft() - both.topLeft(), app->window->grab());
        p.drawPixmap(sheetAt.topLeft() - both.topLeft(), sheet->grab());
    }
    const auto path = grabDir() / "gate-disabled-under-editor-sheet.png";
    EXPECT_TRUE(shot.save(QString::fromStdString(path.string()))) << path;
    // The red border of DISABLED round the window, where the sheet leaves it
    // in sight: down its left edge or along its foot.
    std::optional<QPoint> edge;
    for (int y = windowAt.height() - 3; y >= 0 && !edge; --y)
        if (!sheetAt.contains(windowAt.topLeft() + QPoint(2, y))) edge = QPoint(2, y);
    for (int x = 0; x < windowAt.width() && !edge; ++x)
        if (!sheetAt.contains(windowAt.topLeft() + QPoint(x, windowAt.height() - 3))) edge = QPoint(x, windowAt.height() - 3);
    ASSERT_TRUE(edge) << "the sheet hides the whole border";
    EXPECT_EQ(shot.pixelColor(windowAt.topLeft() - both.topLeft() + *edge).rgb(), Plate::alarm().rgb());
}

namespace {

// Once the dialog `find` names is up, inside the loop it runs, `act` on it.
void whenUp(std::function<QWidget*()> find, std::function<void(QWidget*)> act) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, find, act] {
        QWidget* up = find();
        if (!up || !up->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        act(up);
    });
    poll->start();
}

}  // namespace

// A dialog that runs its own loop (the editor's inline alias dialog; the
// quit question, over the window or with the window closed to the tray,
// where no menu bar is on screen): the gate's keys and button act in it too.
TEST_F(GateUnderSheet, TheGateActsInADialogThatRunsItsOwnLoop) {
    ASSERT_TRUE(app->window);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->oscInUDP.contains("lo"); }, testsupport::patience));

    // Shift+Ctrl+E typed in the dialog, and a click on the gate's button
    // where the window shows; each answered by Ctrl+E typed in it.
    auto routes = [this](QWidget* dialog, bool windowShown) {
        const int routeCount = windowShown ? 2 : 1;
        for (int route = 0; route < routeCount; ++route) {
            SCOPED_TRACE(route == 0 ? "Shift+Ctrl+E" : "a click on the gate's button");
            ASSERT_TRUE(app->enabled);
            if (route == 0) typeInSheet(dialog, Qt::ControlModifier | Qt::ShiftModifier);
            else {
                ASSERT_TRUE(gateInSight());
                clickThrough(app->enableButton);
            }
            EXPECT_FALSE(app->enabled) << "the gate stayed ENABLED";
            EXPECT_EQ(app->enableButton->text(), "DISABLED");
            EXPECT_EQ(cueHeard("disabled"), std::nullopt) << "a cue went out while DISABLED";
            EXPECT_TRUE(dialog->isVisible());
            typeInSheet(dialog, Qt::ControlModifier);
            EXPECT_TRUE(app->enabled) << "Ctrl+E in the dialog did nothing";
        }
    };

    {
        SCOPED_TRACE("the inline alias dialog");
        app->setEnabled(true);
        ASSERT_TRUE(openEditor(*this));
        ASSERT_EQ(app->editorActions->rows().size(), 1u);
        QComboBox* dest = app->editorActions->rows()[0]->popup(0);
        const int fresh = dest->findText(QString::fromUtf8(NEW_ALIAS_ITEM));
        ASSERT_GT(fresh, dest->currentIndex());
        bool answered = false;
        whenUp([this] { return app->editorInlineDialog.data(); },
               [&](QWidget* dialog) {
                   answered = true;
                   [&] {
                       auto* name = dialog->findChild<QLineEdit*>("inlineName");
                       ASSERT_TRUE(name);
                       QTest::keyClicks(name, "Booth");
                       dialog->activateWindow();
                       ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
                       routes(dialog, true);
                       EXPECT_EQ(name->text().toStdString(), "Booth");
                   }();
                   static_cast<QDialog*>(dialog)->reject();
               });
        // The last step picks "＋ New…", which runs the dialog.
        for (int steps = fresh - dest->currentIndex(); steps > 0; --steps) QTest::keyClick(dest, Qt::Key_Down);
        EXPECT_TRUE(answered);
        editorAsLeft(*this);
        app->editorCancel();
    }
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "the quit question over the window" : "the quit question, the window in the tray");
        app->setEnabled(true);
        if (!shown) app->window->hide();
        bool answered = false;
        whenUp([] { return shelltest::modalMessageBox(); },
               [&](QWidget* box) {
                   answered = true;
                   [&] {
                       box->activateWindow();
                       ASSERT_TRUE(QTest::qWaitForWindowActive(box));
                       routes(box, shown);
                   }();
                   // The question stays; Cancel keeps the program running.
                   for (auto* b : box->findChildren<QAbstractButton*>())
                       if (b->text() == "Cancel") b->click();
               });
        app->terminate();
        EXPECT_TRUE(answered);
        EXPECT_FALSE(app->terminating);
        EXPECT_TRUE(app->enabled);
    }
}
