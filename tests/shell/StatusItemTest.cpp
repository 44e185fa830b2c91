/*
 * Checks the tray item from its plain rules up to the launched program. The first two tests give
 * StatusItemPlan's functions tables of gate, fault and warning and compare the dot, colour, key
 * and menu rows that come back. The TrayItem tests launch an AppDelegate, change its gate or
 * banner, and read the blink state, the last dot key and the menu's actions. Where they write the
 * fields directly, refreshStatusDot must follow before the dot is read. The last test draws each
 * dot and saves it as an image.
 */
#include "shell/ShellTestSupport.h"

#include "shell/StatusDotIcon.h"
#include "shell/StatusItemPlan.h"
#include "ui/plate/Plate.h"

#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

using namespace StatusItemPlan;

TEST(StatusItemPlan, TheDotFollowsTheGateAndTheBanner) {
    const std::optional<std::string> none;
    const std::optional<std::string> fault = "nothing arriving on Desk";
    // The gate is decided first: with it off, the dot is disabled even when a fault is given. With
    // it on, warn turns the same fault from fault into warn. Only the fault dot differs between
    // phases, red when on and orange when off.
    const struct {
        bool enabled;
        std::optional<std::string> fault;
        bool warn;
        StatusDot dot;
        DotColour on, off;  // in either blink phase
    } cases[] = {
        {true, none, false, StatusDot::ok, DotColour::green, DotColour::green},
        {true, fault, true, StatusDot::warn, DotColour::orange, DotColour::orange},
        {true, fault, false, StatusDot::fault, DotColour::red, DotColour::orange},
        {false, fault, false, StatusDot::disabled, DotColour::grey, DotColour::grey},
        {false, none, false, StatusDot::disabled, DotColour::grey, DotColour::grey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(caseName(c.dot));
        EXPECT_EQ(statusDot(c.enabled, c.fault, c.warn), c.dot);
        EXPECT_EQ(dotColour(c.dot, true), c.on);
        EXPECT_EQ(dotColour(c.dot, false), c.off);
    }
    // The key joins the state, the blink phase and the fault text with bars. With no fault the
    // last part is empty but its bar stays, as in "ok|false|".
    EXPECT_EQ(dotKey(StatusDot::fault, true, fault), "fault|true|nothing arriving on Desk");
    EXPECT_EQ(dotKey(StatusDot::ok, false, none), "ok|false|");
    EXPECT_EQ(tooltip(fault), "Parlane — nothing arriving on Desk");
    EXPECT_EQ(tooltip(none), "Parlane");
}

TEST(StatusItemPlan, MenuRowsNameTheStateAndTheProblem) {
    const std::string problem = "missing interface en1";
    // The six rows below the state and problem rows. Only the gate row depends on the argument,
    // and it names the action, not the state: an enabled gate offers "Disable" with Shift+Ctrl+E.
    auto tail = [](bool enabled) {
        return std::vector<MenuRow>{
            {Row::separator, "", std::nullopt, std::nullopt},
            {Row::gate, enabled ? "Disable" : "Enable", enabled ? "Shift+Ctrl+E" : "Ctrl+E", std::nullopt},
            {Row::show, "Show Parlane", std::nullopt, std::nullopt},
            {Row::logFolder, "Open Log Folder", std::nullopt, std::nullopt},
            {Row::separator, "", std::nullopt, std::nullopt},
            {Row::quit, "Quit Parlane", std::nullopt, std::nullopt},
        };
    };
    const struct {
        bool enabled;
        std::optional<std::string> fault;
        bool warn;
        std::string state;
        Mark stateMark;
        std::optional<Mark> problemMark;  // none: no problem row
    } cases[] = {
        {true, std::nullopt, false, "ENABLED", Mark::ok, std::nullopt},
        {true, problem, true, "SILENCED", Mark::warn, Mark::warn},
        {true, problem, false, "FAULT", Mark::alarm, Mark::alarm},
        // DISABLED: the problem is still listed, with the alarm mark even
        // for a warning.
        {false, problem, true, "DISABLED", Mark::faint, Mark::alarm},
        {false, std::nullopt, false, "DISABLED", Mark::faint, std::nullopt},
    };
    // Whole lists are compared, so a row that is extra, absent or out of order fails. SILENCED
    // expects eight rows: state, problem and the six of the tail. ENABLED expects seven.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        std::vector<MenuRow> expected{{Row::state, "Parlane", c.state, c.stateMark}};
        if (c.problemMark) expected.push_back({Row::problem, problem, std::nullopt, c.problemMark});
        for (auto& r : tail(c.enabled)) expected.push_back(r);
        EXPECT_EQ(menuRows(c.enabled, c.fault, c.warn), expected);
    }
}

namespace {

struct TrayItem : shelltest::Home {
    std::unique_ptr<AppDelegate> app;
    static constexpr const char* noTray =
        "no tray on this desktop — the window stays open; closing it hides it, and starting Parlane again brings "
        "it back";
    TrayItem() {
        ParlaneDocument d;
        d.entries = {CueEntry{}};
        lastDocument(d);
    }
    void launch() {
        app = makeApp();
        app->applicationDidFinishLaunching();
    }
    // Counts the notices instead of looking for one, so a repeat shows up as 2. Text, source and
    // proto must all match.
    int noTraySaid() const {
        int said = 0;
        for (const auto& r : app->rows)
            if (r.message == noTray && r.source == "—" && r.proto == "system") ++said;
        return said;
    }
    // The rows as the menu shows them when it opens.
    std::vector<std::string> opened() {
        // The rows are read while the menu is open, and their texts are copied out, since a
        // rebuild deletes the actions themselves. Separators come back as "-".
        app->statusMenu->popup(QPoint(10, 10));
        std::vector<std::string> out;
        for (QAction* a : app->statusMenu->actions()) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        app->statusMenu->hide();
        return out;
    }
    // The match is on the full text, tab and right-hand part included, as in
    // "Disable\tShift+Ctrl+E"; nullptr when no row has it. The pointer holds only until the rows
    // are made again.
    QAction* row(const std::string& text) {
        for (QAction* a : app->statusMenu->actions())
            if (a->text().toStdString() == text) return a;
        return nullptr;
    }
};

}  // namespace

TEST_F(TrayItem, TheMenuShowsTheStateAtTheMomentItOpens) {
    launch();
    // A machine that shows its window at start has nothing to be told.
    EXPECT_EQ(noTraySaid(), 0);
    ASSERT_TRUE(app->statusMenu);
    EXPECT_EQ(opened(), (std::vector<std::string>{"Parlane\tDISABLED", "-", "Enable\tCtrl+E", "Show Parlane",
                                                  "Open Log Folder", "-", "Quit Parlane"}));
    app->setEnabled(true);  // from the main window
    EXPECT_EQ(opened().at(0), "Parlane\tENABLED");
    EXPECT_EQ(opened().at(2), "Disable\tShift+Ctrl+E");

    // The gate row switches the gate.
    row("Disable\tShift+Ctrl+E")->trigger();
    // Polled, so the test also holds if the gate switches only after trigger() has returned.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app->enabled; }));
}

TEST_F(TrayItem, TheProblemRowBringsAHiddenWindowUpOnSettings) {
    launch();
    app->window->hide();  // as closing it does, or a start in the tray
    // The fields are written directly, not through setEnabled, so refreshStatusDot has to be
    // called to carry them to the dot and the menu.
    app->enabled = true;
    app->bannerFault = "missing interface en1";
    app->refreshStatusDot();
    auto rows = opened();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], "Parlane\tFAULT");
    EXPECT_EQ(rows[1], "missing interface en1");
    // opened() has hidden the menu again, so it is popped up once more and the row is triggered
    // while it shows, as a click would do.
    app->statusMenu->popup(QPoint(10, 10));
    row("missing interface en1")->trigger();
    app->statusMenu->hide();
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->window->isVisible(); }));
    EXPECT_EQ(app->selectedTab, 2);
}

TEST_F(TrayItem, AFaultBlinksRedFirstAndStopsWhenItClears) {
    launch();
    app->enabled = true;
    app->bannerFault = "nothing arriving on Desk";
    app->refreshStatusDot();
    EXPECT_TRUE(app->faultBlinkTimer);
    EXPECT_TRUE(app->faultBlinkOn);
    EXPECT_EQ(app->dotColour(app->statusDot(), app->faultBlinkOn), Plate::srgbHex(rgb(DotColour::red)));
    EXPECT_EQ(app->lastDotKey, "fault|true|nothing arriving on Desk");
    // Called by hand instead of waiting for the timer. Each call flips the phase, here true to
    // false and then back, and only the middle part of the key changes.
    app->blinkStatusDot();
    EXPECT_FALSE(app->faultBlinkOn);
    EXPECT_EQ(app->lastDotKey, "fault|false|nothing arriving on Desk");
    app->blinkStatusDot();
    EXPECT_TRUE(app->faultBlinkOn);

    // A warning does not blink.
    app->bannerWarn = true;
    // The fault text is still set; bannerWarn alone makes it a warning. The timer goes and the
    // phase falls back to false, so the key stays steady.
    app->refreshStatusDot();
    EXPECT_FALSE(app->faultBlinkTimer);
    EXPECT_FALSE(app->faultBlinkOn);
    EXPECT_EQ(app->lastDotKey, "warn|false|nothing arriving on Desk");

    app->bannerFault.reset();
    app->bannerWarn = false;
    app->refreshStatusDot();
    EXPECT_EQ(app->lastDotKey, "ok|false|");
}

// Some desktops show an exported copy of the menu that never says it is
// open: rows made again at every blink would change under the pointer.
TEST_F(TrayItem, ABlinkingDotLeavesTheMenuRowsAlone) {
    launch();
    app->enabled = true;
    app->bannerFault = "nothing arriving on Desk";
    app->refreshStatusDot();
    ASSERT_TRUE(app->faultBlinkTimer);
    const QList<QAction*> rows = app->statusMenu->actions();
    // A QPointer turns null when its object is deleted. Comparing addresses alone could miss a
    // rebuild, because a new action may get the old one's address.
    QPointer<QAction> state = rows.value(0);
    ASSERT_TRUE(state);
    // Four flips change the key each time and end in the phase they began with, so the refresh
    // that follows finds the same state as before.
    for (int i = 0; i < 4; ++i) app->blinkStatusDot();
    app->refreshStatusDot();  // the banner's second: nothing new
    EXPECT_TRUE(state);
    EXPECT_EQ(app->statusMenu->actions(), rows);

    // What the rows say changes: they are made again, and show it.
    app->bannerFault = "missing interface en1";
    app->refreshStatusDot();
    EXPECT_FALSE(state);
    EXPECT_EQ(opened().at(1), "missing interface en1");
    app->setEnabled(false);
    EXPECT_EQ(opened().at(0), "Parlane\tDISABLED");
}

TEST_F(TrayItem, StartingInTheTrayWithoutATrayKeepsTheWindowAndSaysSoOnce) {
    MachineConfig m;
    m.startInMenuBar = true;
    // Saved before launch(), so the setting is already stored when the program starts.
    saveMachine(m);
    launch();
    ASSERT_FALSE(app->menuBarItemAvailable());  // offscreen has no tray
    EXPECT_FALSE(app->statusItem);
    ASSERT_TRUE(app->window);
    EXPECT_TRUE(app->window->isVisible());
    app->supervisionTick();  // looks for a tray again
    EXPECT_FALSE(app->statusItem);
    // Start-up and the tick both found no tray, yet there is one notice: a later look that fails
    // adds no row.
    EXPECT_EQ(noTraySaid(), 1);
}

TEST(StatusDotLook, Grabs) {
    const auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "window";
    std::filesystem::create_directories(dir);
    const struct {
        const char* name;
        StatusDot dot;
        // Matters only for the fault dot, which therefore has two images; the others look the same
        // in either phase.
        bool blinkOn;
    } looks[] = {
        {"ok", StatusDot::ok, false},
        {"warn", StatusDot::warn, false},
        {"fault-on", StatusDot::fault, true},
        {"fault-off", StatusDot::fault, false},
        {"disabled", StatusDot::disabled, false},
    };
    for (const auto& l : looks) {
        const QColor colour = AppDelegate::dotColour(l.dot, l.blinkOn);
        const QPixmap pm = StatusDotIcon::pixmap(colour);
        EXPECT_EQ(pm.size(), QSize(StatusDotIcon::side, StatusDotIcon::side));
        const QImage img = pm.toImage();
        // rgb() leaves transparency out, so this compares colour only. The corner check below it
        // makes sure the dot does not fill its square.
        EXPECT_EQ(img.pixelColor(StatusDotIcon::side / 2, StatusDotIcon::side / 2).rgb(), colour.rgb()) << l.name;
        EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0) << l.name;
        EXPECT_TRUE(pm.save(QString::fromStdString((dir / (std::string("dot-") + l.name + ".png")).string())));
    }
}
