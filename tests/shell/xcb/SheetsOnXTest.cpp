// The cue editor sheet, its "Can't save entry" alert and the window beneath
// them on a real X server with a window manager, worked as the operator works
// them: clicks and keys from outside the program (xdotool), and what the
// screen shows read back from the server. A picture the program paints of
// itself would show the alert whole even when the server shows nothing.
#include "shell/ShellTestSupport.h"
#include "shell/xcb/InkMarks.h"
#include "shell/xcb/XDesk.h"

#include "ui/editor/ActionEditorContext.h"
#include "ui/editor/ActionListEditor.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <tuple>

namespace sheetsonx {

using namespace std::chrono_literals;

// The look the operator chose, for one test; the usual one afterwards.
struct Look {
    Look(platform::UserDefaults& d, Plate::Mode mode, double scale) {
        Plate::useDefaults(d);
        Plate::setMode(mode);
        Plate::setScale(scale);
        Plate::applyPalette();
    }
    ~Look() {
        Plate::setMode(Plate::Mode::night);
        Plate::setScale(1.25);
        Plate::applyPalette();
    }
};

QPoint centreOf(const QWidget* w) { return w->mapToGlobal(w->rect().center()); }

struct SheetsOnX : shelltest::Home {
    xdesk::WindowManager wm;  // up before the program's windows, ended after them

    // How often the main window became the active one.
    struct Activations : QObject {
        QPointer<QWidget> window;
        int main = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::WindowActivate && window && watched == window) ++main;
            return false;
        }
    } activations;

    std::unique_ptr<AppDelegate> app;

    // The program with a show that has one OSC destination (none when
    // `lights` is false), its window up and framed by the window manager, on
    // the Cues tab.
    void launch(bool lights = true) {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        ASSERT_TRUE(wm.up()) << "openbox did not manage the screen: " << wm.errors();
        ParlaneDocument d;
        if (lights)
            d.settings.oscDestinations = {OSCDestination{.name = "Lights", .host = "127.0.0.1", .port = 9000}};
        d.entries = {CueEntry{}};
        app = launchWith(d);
        ASSERT_TRUE(app->window);
        // Larger than the sheet, so some of the window shows around it.
        app->window->setGeometry(20, 40, 1240, 940);
        ASSERT_TRUE(testsupport::waitUntil([&] { return app->window->windowHandle()->isExposed(); }));
        ASSERT_TRUE(testsupport::waitUntil([&] { return app->window->isActiveWindow(); }));
        qApp->installEventFilter(&activations);
        app->selectedTab = 1;
        app->tabChanged();
    }

    PlateButton* cuesButton(const QString& title) const {
        for (auto* b : app->cuesView->findChildren<PlateButton*>())
            if (b->text() == title && b->isVisible()) return b;
        return nullptr;
    }

    // Cues → + Add, clicked: the sheet up and holding the keyboard.
    void openEditor() {
        PlateButton* add = cuesButton("+ Add");
        ASSERT_TRUE(add);
        ASSERT_TRUE(xdesk::clickAt(centreOf(add)));
        ASSERT_TRUE(testsupport::waitUntil([&] { return app->editorSheet && app->editorSheet->isVisible(); }));
        ASSERT_TRUE(testsupport::waitUntil([&] { return app->editorSheet->windowHandle()->isExposed(); }));
        ASSERT_TRUE(keyboardSettledOn(app->editorSheet));
    }

    // + Add Action (an OSC send row with no address), then Add: the refusal
    // up over the sheet.
    void refuseAnEntry() {
        ASSERT_TRUE(app->editorActions);
        ASSERT_TRUE(xdesk::clickAt(centreOf(app->editorActions->addButton())));
        ASSERT_TRUE(testsupport::waitUntil([&] { return app->editorActions->rows().size() == 1; }));
        ASSERT_TRUE(xdesk::clickAt(centreOf(app->editorSaveButton)));
        ASSERT_TRUE(testsupport::waitUntil([&] { return app->editorRefusal && app->editorRefusal->isVisible(); }));
        ASSERT_TRUE(testsupport::waitUntil([&] { return app->editorRefusal->windowHandle()->isExposed(); }));
    }

    // The program and the window manager agree that the keyboard is the
    // window's, and the server sends it the keys.
    bool keyboardSettledOn(const QWidget* w) {
        xdesk::Connection x;
        return x.ok() &&
               testsupport::waitUntil([&] { return w->isActiveWindow() && x.keyboardOn(xcb_window_t(w->winId())); });
    }

    // A click where nothing covers the window beneath the sheets, once the
    // window manager has given that window the keyboard for it (as it does
    // for any window clicked), as the program has seen.
    void clickBeneath() {
        const QPoint under = beneath();
        ASSERT_FALSE(under.isNull()) << "no part of the window shows beside the sheet";
        activations.main = 0;
        activations.window = app->window;
        ASSERT_TRUE(xdesk::clickAt(under));
        ASSERT_TRUE(testsupport::waitUntil([&] { return activations.main > 0; }))
            << "the window manager never gave the window beneath the keyboard";
    }

    std::string activeTitle() const {
        QWidget* w = QApplication::activeWindow();
        return w ? w->windowTitle().toStdString() : "nothing";
    }

    // A point of the main window that no other window covers and no control
    // takes: a click there is a click on the window beneath the sheet.
    QPoint beneath() const {
        const QRect main = app->window->geometry();
        for (int y = main.top() + 8; y < main.bottom(); y += 8)
            for (int x = main.left() + 8; x < main.right(); x += 8) {
                const QPoint at(x, y);
                bool covered = false;
                for (QWidget* w : QApplication::topLevelWidgets())
                    covered |=
                        w != app->window && w->isVisible() && w->frameGeometry().adjusted(-8, -8, 8, 8).contains(at);
                if (covered) continue;
                const QWidget* under = app->window->childAt(app->window->mapFromGlobal(at));
                bool control = false;
                for (const QWidget* w = under; w && w != app->window; w = w->parentWidget())
                    control |= qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
                               qobject_cast<const QMenuBar*>(w) || w->focusPolicy() != Qt::NoFocus;
                if (under && !control) return at;
            }
        return {};
    }
};

class RefusalOnX : public SheetsOnX, public ::testing::WithParamInterface<std::tuple<Plate::Mode, double>> {};
class QuotedNewOnX : public SheetsOnX, public ::testing::WithParamInterface<double> {};

}  // namespace sheetsonx

using namespace sheetsonx;

// The refusal as the server shows it, at the usual and the largest text
// scale, night and day: its ground painted, its headline and its reason in
// ink where their labels are, in the alert's own window and on the screen.
// Return answers it; the sheet stays and nothing is saved.
TEST_P(RefusalOnX, TheRefusalOverTheEditorShowsItsHeadlineAndReasonOnTheScreen) {
    const auto [mode, scale] = GetParam();
    const std::string name =
        std::string("refusal-") + (mode == Plate::Mode::day ? "day" : "night") + "-" + (scale == 1.0 ? "1.0" : "2.0");
    SCOPED_TRACE(name);
    Look look(defaults, mode, scale);
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_NO_FATAL_FAILURE(refuseAnEntry());
    QMessageBox& alert = *app->editorRefusal;
    EXPECT_EQ(alert.text(), "Can't save entry");
    EXPECT_TRUE(alert.informativeText().startsWith("actions: action 1: ")) << alert.informativeText().toStdString();
    const auto* headline = alert.findChild<QLabel*>("qt_msgbox_label");
    const auto* reason = alert.findChild<QLabel*>("qt_msgbox_informativelabel");
    ASSERT_TRUE(headline && reason);

    // Each letter leaves a few pixels of ink at the smallest scale.
    const auto inkWanted = [](const QString& text) { return 4 * int(text.simplified().remove(' ').size()); };
    const QColor ground = Plate::ground();
    xdesk::Connection x;
    ASSERT_TRUE(x.ok());
    QImage shown;
    QImage onScreen;
    const bool drawn = testsupport::waitUntil([&] {
        shown = x.pixels(xcb_window_t(alert.winId()));
        onScreen = x.pixels(x.root(), QRect(alert.mapToGlobal(QPoint(0, 0)), alert.size()));
        return shown.size() == alert.size() && shown.pixelColor(2, shown.height() / 2) == ground &&
               xdesk::inkIn(shown, headline->geometry(), ground) >= inkWanted(headline->text()) &&
               xdesk::inkIn(shown, reason->geometry(), ground) >= inkWanted(reason->text()) && shown == onScreen;
    });
    if (!shown.isNull())
        shown.save(QString::fromStdString((testsupport::grabDir("sheets-on-x") / (name + ".png")).string()));
    if (!onScreen.isNull())
        onScreen.save(QString::fromStdString((testsupport::grabDir("sheets-on-x") / (name + "-screen.png")).string()));
    ASSERT_FALSE(shown.isNull()) << "the server gave no picture of the alert";
    EXPECT_TRUE(drawn) << "the alert on the screen: " << shown.width() << " × " << shown.height() << ", ground "
                       << shown.pixelColor(2, shown.height() / 2).name().toStdString() << " (the plate's is "
                       << ground.name().toStdString() << "), headline ink "
                       << xdesk::inkIn(shown, headline->geometry(), ground) << ", reason ink "
                       << xdesk::inkIn(shown, reason->geometry(), ground)
                       << (shown == onScreen ? "" : ", the screen shows something else there");

    ASSERT_TRUE(keyboardSettledOn(&alert));
    ASSERT_TRUE(xdesk::key("Return"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !app->editorRefusal; }));
    ASSERT_TRUE(app->editorSheet);
    EXPECT_TRUE(app->editorSheet->isVisible());
    EXPECT_EQ(app->doc.entries.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Looks, RefusalOnX,
                         ::testing::Combine(::testing::Values(Plate::Mode::night, Plate::Mode::day),
                                            ::testing::Values(1.0, 2.0)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == Plate::Mode::day ? "Day" : "Night") +
                                    (std::get<1>(info.param) == 1.0 ? "AtScale1" : "AtScale2");
                         });

// The refusal of an OSC row in a show with no destination quotes the item
// that makes one, "＋ New…": where the reason stands on the screen, its
// full-width plus is drawn as a plus (from whichever installed font has it),
// not as the hollow box a font draws for a character it lacks.
TEST_P(QuotedNewOnX, TheRefusalDrawsThePlusOfNewNotTheBoxOfAMissingGlyph) {
    const double scale = GetParam();
    const std::string name = std::string("refusal-new-") + (scale == 1.0 ? "1.0" : "2.0");
    SCOPED_TRACE(name);
    Look look(defaults, Plate::Mode::night, scale);
    ASSERT_NO_FATAL_FAILURE(launch(false));
    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_NO_FATAL_FAILURE(refuseAnEntry());
    QMessageBox& alert = *app->editorRefusal;
    const auto* reason = alert.findChild<QLabel*>("qt_msgbox_informativelabel");
    ASSERT_TRUE(reason);
    ASSERT_EQ(reason->text().count(QString::fromUtf8(NEW_ALIAS_ITEM)), 1) << reason->text().toStdString();
    ASSERT_EQ(reason->text().count(QLatin1Char('+')), 0) << "an ASCII plus would pass for the quoted one";

    // The reason as the screen shows it, once its text is drawn there as in
    // the alert's own window.
    const QColor ground = Plate::ground();
    xdesk::Connection x;
    ASSERT_TRUE(x.ok());
    const QRect area(QPoint(0, 0), reason->size());
    QImage onScreen;
    const bool drawn = testsupport::waitUntil([&] {
        onScreen = x.pixels(x.root(), QRect(reason->mapToGlobal(QPoint(0, 0)), reason->size()));
        const QImage shown =
            x.pixels(xcb_window_t(alert.winId()), QRect(reason->mapTo(&alert, QPoint(0, 0)), reason->size()));
        return !onScreen.isNull() && onScreen == shown &&
               xdesk::inkIn(onScreen, area, ground) >= 4 * int(reason->text().simplified().remove(' ').size());
    });
    ASSERT_FALSE(onScreen.isNull()) << "the server gave no picture of the reason";
    onScreen.save(QString::fromStdString((testsupport::grabDir("sheets-on-x") / (name + ".png")).string()));
    ASSERT_TRUE(drawn) << "the reason never showed its text on the screen";

    int pluses = 0;
    int boxes = 0;
    for (const QRect& mark : inkmarks::marks(onScreen, area, ground)) {
        pluses += inkmarks::plusShaped(onScreen, mark, ground);
        boxes += inkmarks::boxShaped(onScreen, mark, ground);
    }
    EXPECT_EQ(pluses, 1) << "the plus of \"＋ New…\" is not on the screen";
    EXPECT_EQ(boxes, 0) << "the reason shows the box of a missing glyph";
}

INSTANTIATE_TEST_SUITE_P(Scales, QuotedNewOnX, ::testing::Values(1.0, 2.0),
                         [](const auto& info) { return std::string(info.param == 1.0 ? "AtScale1" : "AtScale2"); });

// A click on the window beneath the sheet (the gate's button among its
// controls must take clicks) leaves the keyboard with the sheet: what is
// typed next, Tab and Escape all reach the sheet, the gate's button still
// acts, and a menu opened there has the keyboard only while it is open.
TEST_F(SheetsOnX, AClickOnTheWindowBeneathLeavesTheKeyboardWithTheSheet) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(openEditor());
    QDialog* sheet = app->editorSheet;
    PlateField* name = app->editorName;
    ASSERT_TRUE(name);
    ASSERT_TRUE(xdesk::clickAt(centreOf(name)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return name->hasFocus(); }));
    ASSERT_TRUE(xdesk::key("End"));

    ASSERT_NO_FATAL_FAILURE(clickBeneath());
    ASSERT_TRUE(keyboardSettledOn(sheet)) << "the keyboard stayed with " << activeTitle();
    ASSERT_TRUE(xdesk::type("X"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return name->text() == "New entryX"; })) << name->text().toStdString();
    ASSERT_TRUE(xdesk::key("Tab"));
    EXPECT_TRUE(testsupport::waitUntil([&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus != name && focus->window() == sheet;
    }));

    // The gate's button takes its click, and the keyboard comes back.
    ASSERT_TRUE(app->enableButton);
    ASSERT_FALSE(app->enabled);
    activations.main = 0;
    ASSERT_TRUE(xdesk::clickAt(centreOf(app->enableButton)));
    EXPECT_TRUE(testsupport::waitUntil([&] { return app->enabled; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return activations.main > 0; }));
    ASSERT_TRUE(keyboardSettledOn(sheet)) << "the keyboard stayed with " << activeTitle();

    // A menu opened on the window beneath has the keyboard until it
    // closes: Escape closes the menu, not the sheet.
    QMenuBar* bar = app->window->menuBar();
    ASSERT_TRUE(bar);
    QAction* control = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == "Control") control = a;
    ASSERT_TRUE(control);
    ASSERT_TRUE(xdesk::clickAt(bar->mapToGlobal(bar->actionGeometry(control).center())));
    ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::activePopupWidget() == control->menu(); }));
    ASSERT_TRUE(xdesk::key("Escape"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !QApplication::activePopupWidget(); }));
    ASSERT_TRUE(keyboardSettledOn(sheet)) << "the keyboard stayed with " << activeTitle();
    EXPECT_TRUE(app->editorSheet);

    // Escape is the sheet's Cancel.
    ASSERT_TRUE(xdesk::key("Escape"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !app->editorSheet; }));
    EXPECT_EQ(app->doc.entries.size(), 1u);
}

// The refusal over the editor after a click on the window beneath: the
// refusal keeps the keyboard, and once it is answered the keyboard is the
// editor's (Escape cancels it), not the window's beneath.
TEST_F(SheetsOnX, WhenTheRefusalClosesAfterAClickBeneathTheEditorHasTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_NO_FATAL_FAILURE(refuseAnEntry());
    QDialog* sheet = app->editorSheet;
    QMessageBox* alert = app->editorRefusal;
    ASSERT_TRUE(keyboardSettledOn(alert));

    ASSERT_NO_FATAL_FAILURE(clickBeneath());
    EXPECT_TRUE(keyboardSettledOn(alert)) << "the keyboard stayed with " << activeTitle();

    // Answered with a click on its button: the window manager hands the
    // keyboard on to the window it last gave it to, the one beneath.
    QAbstractButton* ok = alert->button(QMessageBox::Ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(xdesk::clickAt(centreOf(ok)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app->editorRefusal; })) << "the click did not answer the refusal";
    ASSERT_TRUE(keyboardSettledOn(sheet)) << "the keyboard went to " << activeTitle();
    ASSERT_TRUE(xdesk::key("Escape"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !app->editorSheet; }));
    EXPECT_EQ(app->doc.entries.size(), 1u);
}
