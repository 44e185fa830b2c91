// A Universe window on the running application object (offscreen, its own
// home and network namespace) while tests/peers/sacn_sender.py sends
// universe 1 at 44 Hz to 127.0.0.1, where the show's alias Stage is: opened
// by the Monitor's "Universe…" button, it lists the universe, follows the
// levels and the source, counts a skipped sequence number, turns a channel
// into a cue by a right-click, and ages the last frame once the desk stops.
#include "UniverseMenuPick.h"

#include "shell/HouseSheet.h"
#include "shell/ShellTestSupport.h"
#include "support/NetnsThread.h"
#include "support/SacnDesk.h"
#include "ui/plate/PlateButton.h"

#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <regex>

using namespace std::chrono_literals;

namespace {

struct UniverseEndToEnd : shelltest::Home {
    NetnsHere ns;  // before the application object: port 5568 here is the test's own
    std::unique_ptr<testsupport::SacnDesk> desk;
    std::unique_ptr<AppDelegate> app;

    void SetUp() override { REQUIRE_NETNS(ns); }
    void TearDown() override {
        app.reset();
        desk.reset();
    }
    std::string status(const UniverseWindowController& c) const { return c.sourceLabel->text().toStdString(); }
    std::vector<std::string> sheetTexts() const {
        std::vector<std::string> out;
        if (app->confirmSheet)
            for (auto* l : app->confirmSheet->findChildren<QLabel*>()) out.push_back(l->text().toStdString());
        return out;
    }
};

}  // namespace

TEST_F(UniverseEndToEnd, AWindowFollowsTheDeskAndMakesACueFromAChannel) {
    ParlaneDocument d;
    d.settings.dmxAliases = {DMXAlias{.name = "Stage", .net = "sacn", .universe = 1}};
    lastDocument(d);
    saveLoopbackMachine();
    app = makeApp();
    app->applicationDidFinishLaunching();
    ASSERT_TRUE(app->window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));

    desk = std::make_unique<testsupport::SacnDesk>(1, "Desk", 100, 23ms);  // about 44 a second
    ASSERT_TRUE(desk->started()) << "python3 is not installed";
    ASSERT_TRUE(desk->say("unicast 127.0.0.1"));
    for (const char* level : {"level 1 255", "level 12 3", "level 100 128"}) ASSERT_TRUE(desk->say(level));
    ASSERT_TRUE(desk->say("start"));

    ASSERT_TRUE(app->universeBtn);
    app->universeBtn->click();
    ASSERT_EQ(app->universeWindows.size(), 1u);
    auto c = app->universeWindows.front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c->window.get()));
    ASSERT_TRUE(testsupport::waitUntil([&] { return c->picker->currentText() == "sACN universe 1 \u00B7 lo"; }, testsupport::patience))
        << c->picker->currentText().toStdString();
    EXPECT_EQ(c->picker->count(), 1);
    EXPECT_EQ(c->window->windowTitle().toStdString(), "Universe \u2014 sACN universe 1 \u00B7 lo");

    // The File menu's item opens another on the same universe, below and right.
    QAction* menuItem = nullptr;
    for (QAction* m : app->window->menuBar()->actions())
        if (m->menu() && m->text() == "File")
            for (QAction* a : m->menu()->actions())
                if (a->text() == QStringLiteral("Universe Window\u2026")) menuItem = a;
    ASSERT_TRUE(menuItem);
    EXPECT_TRUE(menuItem->isEnabled());
    menuItem->trigger();
    ASSERT_EQ(app->universeWindows.size(), 2u);
    EXPECT_EQ(app->universeWindows[1]->window->pos(), QPoint(148, 148));
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return app->universeWindows[1]->picker->currentText() == "sACN universe 1 \u00B7 lo"; }, 5s));
    app->universeWindows[1]->window->close();
    EXPECT_EQ(app->universeWindows.size(), 1u);

    // The cells follow the desk.
    ASSERT_TRUE(testsupport::waitUntil([&] { return c->grid->levels[11] == 3 && c->grid->levels[99] == 128; }, testsupport::patience));
    ASSERT_TRUE(desk->say("level 100 64"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return c->grid->levels[99] == 64; }, testsupport::patience));
    EXPECT_GT(c->grid->changedAt[99], 0);

    const std::regex live(
        "live( \u00B7 [0-9]+ Hz)?  \u00B7  source \u201CDesk\u201D  \u00B7  priority 100  \u00B7  3 channels above "
        "zero  \u00B7  right-click a channel to make a cue from it");
    EXPECT_TRUE(testsupport::waitUntil([&] { return std::regex_match(status(*c), live); }, testsupport::patience)) << status(*c);
    EXPECT_TRUE(testsupport::waitUntil([&] { return status(*c).starts_with("live \u00B7 "); }, testsupport::patience)) << status(*c);

    // One sequence number left out.
    ASSERT_TRUE(desk->say("skip"));
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return status(*c).find("  \u00B7  1 missed packet  \u00B7  source") != std::string::npos; }, 5s))
        << status(*c);

    // A right-click on channel 12 and a pick: the cue, its row, the Cues tab.
    const auto item = universetest::rightClickAndPick(*c->grid, universetest::cellPoint(*c->grid, 12));
    EXPECT_EQ(item, "Add cue from channel 12 (1% (3))");
    ASSERT_FALSE(app->doc.entries.empty());
    const CueEntry made = app->doc.entries.back();
    EXPECT_EQ(made.name, "Stage ch12");
    const Trigger expected = trigger::DmxLevel{.slot = "Stage", .channel = 12, .lo = 0, .hi = 8};
    EXPECT_EQ(made.trigger, expected);
    EXPECT_TRUE(made.enabled);
    const std::string row = "cue added from the universe window: Stage ch12 \u2014 " + expected.summary();
    EXPECT_EQ(
        std::count_if(app->rows.begin(), app->rows.end(),
                      [&](const MonRow& r) { return r.source == "\u2014" && r.proto == "system" && r.message == row; }),
        1)
        << row;
    EXPECT_EQ(app->selectedTab, 1);
    // The top of the range stops at 255.
    app->makeCueFromChannel("sacn", 1, "lo", 12, 253);
    EXPECT_EQ(app->doc.entries.back().trigger,
              (Trigger{trigger::DmxLevel{.slot = "Stage", .channel = 12, .lo = 248, .hi = 255}}));

    // No alias names the universe any more: the sheet says so, and no cue.
    app->doc.settings.dmxAliases.clear();
    const auto before = app->doc.entries.size();
    app->makeCueFromChannel("sacn", 1, "lo", 5, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->confirmSheet && app->confirmSheet->isVisible(); }));
    const auto texts = sheetTexts();
    const auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(has("no alias for this universe")) << testing::PrintToString(texts);
    EXPECT_TRUE(has("Cues address a universe by its alias, and no DMX alias names sACN universe 1 on lo."))
        << testing::PrintToString(texts);
    EXPECT_EQ(app->doc.entries.size(), before);
    app->confirmCancelTapped();

    // The desk stops: the last frame ages.
    ASSERT_TRUE(desk->say("stop"));
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return std::regex_search(status(*c), std::regex("^last frame [2-9] s ago  \u00B7  ")); }, 10s))
        << status(*c);
    EXPECT_EQ(c->grid->levels[11], 3) << "the last levels stay on screen";
}
