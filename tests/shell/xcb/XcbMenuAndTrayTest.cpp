// The main menu's keys and the tray item on a real X server (an Xvfb of this
// test's own), with trayer as the desktop's tray when a test wants one.
#include "shell/MenuKeys.h"
#include "shell/ShellTestSupport.h"

#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"

#include <QScreen>

#include <filesystem>
#include <QTest>

#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>

using namespace std::chrono_literals;

namespace {

// trayer: a panel that takes tray icons, as a desktop's panel does.
class Trayer {
public:
    Trayer() {
        process_.start("trayer", {"--edge", "top", "--widthtype", "request", "--height", "24"});
        started_ = process_.waitForStarted(int(testsupport::patience.count()));
    }
    ~Trayer() {
        process_.kill();
        process_.waitForFinished(5000);
        testsupport::waitUntil([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }, 5s);
    }
    // True once the tray is there for the icons.
    bool up() const {
        return started_ && testsupport::waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, testsupport::patience);
    }

private:
    QProcess process_;
    bool started_ = false;
};

const std::string kNoTray =
    "no tray on this desktop — the window stays open; closing it hides it, and starting Parlane again brings it "
    "back";

struct OnX : shelltest::Home {
    std::unique_ptr<AppDelegate> app;
    OnX() {
        ParlaneDocument d;
        d.entries = {CueEntry{}};
        lastDocument(d);
    }
    void launch(bool startInTray) {
        MachineConfig m;
        m.startInMenuBar = startInTray;
        saveMachine(m);
        app = makeApp();
        app->applicationDidFinishLaunching();
        ASSERT_TRUE(app->launched);
    }
    int noTraySaid() const {
        int said = 0;
        for (const auto& r : app->rows) said += r.message == kNoTray && r.source == "—" && r.proto == "system";
        return said;
    }
    // The icon sits in the tray's panel: it has a place on the screen.
    bool docked() const {
        return app->statusItem && testsupport::waitUntil([&] { return app->statusItem->geometry().width() > 0; }, testsupport::patience);
    }
};

}  // namespace

TEST_F(OnX, TheGateKeysActOnEveryTabAndFromAFocusedField) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    launch(false);
    menukeys::expectGateKeysOnEveryTab(*app);

    // A line edit here claims Ctrl+E (end of line) for itself; the gate's
    // keys act all the same from the find field and the note field, and
    // neither field moves its cursor for them or loses a letter typed next.
    app->selectedTab = 0;
    app->tabChanged();
    ASSERT_TRUE(menukeys::activate(app->window));
    for (PlateField* field : {app->filterField.data(), app->noteField.data()}) {
        ASSERT_TRUE(field);
        SCOPED_TRACE(field == app->filterField ? "find field" : "note field");
        field->setText("House");
        field->setFocus();
        ASSERT_TRUE(testsupport::waitUntil([&] { return field->hasFocus(); }));
        field->setCursorPosition(0);
        menukeys::press(Qt::Key_E, Qt::ControlModifier);
        EXPECT_TRUE(app->enabled);
        menukeys::press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_FALSE(app->enabled);
        EXPECT_EQ(field->cursorPosition(), 0);
        menukeys::press(Qt::Key_B, Qt::NoModifier);
        EXPECT_EQ(field->text(), "bHouse");
        field->clear();
    }
}

// This server's screen is 1,280 px wide, as a small booth laptop's is.
TEST_F(OnX, AtTheLargestScaleTheWindowFitsTheScreenAndEveryTabItsTitle) {
    struct Scale {
        explicit Scale(platform::UserDefaults& d) {
            Plate::useDefaults(d);
            Plate::setScale(2.0);
            Plate::applyPalette();
        }
        ~Scale() {
            Plate::setScale(1.25);  // later tests start at the usual scale
            Plate::applyPalette();
        }
    } scale(defaults);
    launch(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    const QRect screen = app->window->screen()->availableGeometry();
    ASSERT_EQ(screen.width(), 1280);
    EXPECT_LE(app->window->minimumWidth(), screen.width());
    EXPECT_LE(app->window->frameGeometry().width(), screen.width());
    for (int tab : {0, 1, 2, 3}) {
        app->selectedTab = tab;
        app->tabChanged();
        QApplication::processEvents();
        for (const auto& b : app->tabButtons)
            EXPECT_GE(b->width(), b->sizeHint().width()) << "tab " << tab << ": " << b->text().toStdString();
    }
    // For review: the header of a window as wide as this screen.
    const auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "window";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(app->window->centralWidget()->grab().save(
        QString::fromStdString((dir / "window-night-2.0-screen-1280.png").string())));
}

TEST_F(OnX, WithoutATrayTheWindowStaysAndTheItemComesWithTheTray) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    launch(true);
    ASSERT_TRUE(app->window);
    EXPECT_TRUE(app->window->isVisible());
    EXPECT_FALSE(app->statusItem);
    EXPECT_EQ(noTraySaid(), 1);

    app->supervisionTick();  // still no tray: nothing new
    EXPECT_FALSE(app->statusItem);
    EXPECT_EQ(noTraySaid(), 1);

    Trayer trayer;
    ASSERT_TRUE(trayer.up());
    app->supervisionTick();
    ASSERT_TRUE(app->statusItem);
    EXPECT_TRUE(docked());
    EXPECT_EQ(app->statusItem->toolTip(), "Parlane");
    EXPECT_EQ(app->statusItem->contextMenu(), app->statusMenu.get());
    EXPECT_EQ(noTraySaid(), 1);
}

TEST_F(OnX, WithATrayAStartInTheTrayKeepsTheWindowHidden) {
    Trayer trayer;
    ASSERT_TRUE(trayer.up());
    launch(true);
    ASSERT_TRUE(app->window);
    EXPECT_FALSE(app->window->isVisible());
    EXPECT_TRUE(docked());
    EXPECT_EQ(noTraySaid(), 0);

    // The state row brings the window up.
    app->statusMenu->popup(QPoint(10, 10));
    QAction* state = app->statusMenu->actions().value(0);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->text(), "Parlane\tDISABLED");
    state->trigger();
    app->statusMenu->hide();
    EXPECT_TRUE(testsupport::waitUntil([&] { return app->window->isVisible(); }));
}
