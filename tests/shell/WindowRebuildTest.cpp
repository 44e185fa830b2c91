// What a rebuild of the window keeps of what it showed, whatever built it
// again (the plate switched, a text scale step, a DMX alias added): the
// Monitor's rows and its last-message lines, the rows selected and scrolled
// to in the Monitor and in the cue table, the Settings page's scroll, and
// the tab.
#include "shell/WindowTestSupport.h"

#include "ui/mainwindow/LastFieldLabel.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/AliasPagesUI.h"

#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <functional>
#include <map>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace window_rebuild_test {

using shelltest::Window;

namespace {

constexpr int kRows = 300;
constexpr int kCues = 200;

// What the window shows that a rebuild must keep.
struct Shown {
    int tab = -1;
    std::map<std::string, std::string> pane;  // line → text
    std::vector<std::string> monitorRows;     // the table's message column, top to bottom
    int monitorSelected = -1, monitorTop = -1;
    int cueSelected = -1, cueTop = -1;
    int settingsScroll = -1;
    bool operator==(const Shown&) const = default;
};

int selectedRow(QTableView* t) {
    const auto picked = t->selectionModel()->selectedRows();
    return picked.isEmpty() ? -1 : picked.front().row();
}

struct WindowRebuild : Window {
    WindowRebuild() {
        look(Plate::Mode::night, 1.0);
        for (int i = 0; i < kCues; ++i) {
            CueEntry e;
            e.name = "cue " + std::to_string(i);
            e.trigger = trigger::OscAddress{"/cue/" + std::to_string(i) + "/go"};
            app->doc.entries.push_back(std::move(e));
        }
        app->setupWindow();
        app->reloadCues();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app->window));
        for (int i = 0; i < kRows; ++i) app->addRow("desk", "OSC", "/cue/" + std::to_string(i) + "/go");
        app->showLastMessage("DMX", "DMX desk ch1", "desk \u00B7 ch1 100% (255)");
        EXPECT_TRUE(testsupport::waitUntil(
            [&] { return app->monitorTable->model()->rowCount() >= kRows && !app->monitorFlushPending; },
            std::chrono::seconds(20)));
        // The pane shows its lines at its own pace.
        const auto paneShows = [&](const char* line, const std::string& text) {
            auto* label = app->lastFields.at(line).labelView.data();
            return label && label->text().toStdString() == text;
        };
        EXPECT_TRUE(testsupport::waitUntil(
            [&] {
                return paneShows("DMX", "desk \u00B7 ch1 100% (255)") &&
                       paneShows("OSC", "desk \u00B7 /cue/" + std::to_string(kRows - 1) + "/go");
            },
            std::chrono::seconds(20)));
    }

    // The operator's scrolling: a few pages back from the newest row, and
    // the cue table down a few pages.
    void scrollAndSelect() {
        QTableView* monitor = app->monitorTable;
        for (int i = 0; i < 3; ++i) monitor->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
        monitor->selectRow(monitor->rowAt(monitor->viewport()->height() / 2));
        QTableView* cues = app->cuesTable;
        app->selectedTab = 1;
        app->tabChanged();
        for (int i = 0; i < 3; ++i) cues->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        cues->selectRow(cues->rowAt(cues->viewport()->height() / 2));
    }

    // Each table read on its own tab, where it is laid out; back on `tab`
    // after.
    Shown shown(int tab) {
        Shown s;
        s.tab = app->selectedTab;
        for (const auto& [name, field] : app->lastFields)
            s.pane[name] = field.labelView ? field.labelView->text().toStdString() : "(no label)";
        app->selectedTab = 0;
        app->tabChanged();
        QTableView* monitor = app->monitorTable;
        const int message = monitor->model()->rowCount() > 0 ? 3 : 0;  // time, source, proto, message
        for (int r = 0; r < monitor->model()->rowCount(); ++r)
            s.monitorRows.push_back(monitor->model()->index(r, message).data().toString().toStdString());
        s.monitorSelected = selectedRow(monitor);
        s.monitorTop = monitor->rowAt(0);
        app->selectedTab = 1;
        app->tabChanged();
        s.cueSelected = selectedRow(app->cuesTable);
        s.cueTop = app->cuesTable->rowAt(0);
        app->selectedTab = 2;
        app->tabChanged();
        if (auto* scroll = app->window->findChild<QScrollArea*>("settingsScroll"))
            s.settingsScroll = scroll->verticalScrollBar()->value();
        app->selectedTab = tab;
        app->tabChanged();
        return s;
    }
};

struct RebuildCase {
    const char* what;
    int tab;  // where the operator is when giving the command
    std::function<void(WindowRebuild&)> run;
};

}  // namespace

TEST_F(WindowRebuild, KeepsWhatTheWindowShowed) {
    const RebuildCase cases[] = {
        {"Day/Night", 0, [](WindowRebuild& t) { t.button(Plate::mode() == Plate::Mode::day ? "Day" : "Night")->click(); }},
        {"A+", 1, [](WindowRebuild& t) { t.button("A+")->click(); }},
        {"a DMX alias added", 2,
         [](WindowRebuild& t) {
             t.app->showSettings("aliases");
             t.app->aliasCategoryButtons[2]->click();
             t.app->addDMXAliasButton->click();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.tab == 2) {
            // Some aliases first, so that the aliases page scrolls.
            for (int i = 0; i < 30; ++i) {
                DMXAlias a;
                a.name = "desk " + std::to_string(i + 1);
                app->doc.settings.dmxAliases.push_back(a);
            }
            app->rebuildUI();
        }
        scrollAndSelect();
        app->selectedTab = c.tab;
        app->tabChanged();
        if (c.tab == 2) {
            app->showSettings("aliases");
            app->aliasCategoryButtons[2]->click();
            auto* scroll = app->window->findChild<QScrollArea*>("settingsScroll");
            ASSERT_TRUE(scroll);
            ASSERT_TRUE(testsupport::waitUntil([&] { return scroll->verticalScrollBar()->maximum() > 0; }));
            scroll->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        }
        const Shown before = shown(c.tab);
        ASSERT_EQ(before.monitorRows.size(), std::size_t(kRows));
        ASSERT_GE(before.monitorSelected, 0);
        ASSERT_GT(before.monitorTop, 0);
        ASSERT_GE(before.cueSelected, 0);
        ASSERT_GT(before.cueTop, 0);

        QMainWindow* old = app->window;
        c.run(*this);
        // Built again: at once, or behind the window on screen and then in
        // its place.
        ASSERT_TRUE(testsupport::waitUntil([&] { return app->window.data() != old; }, std::chrono::seconds(20)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();

        const Shown after = shown(c.tab);
        EXPECT_EQ(after.tab, before.tab);
        EXPECT_EQ(after.pane, before.pane);
        // Every row still there, in its place; the command may have said
        // something since, at the end.
        ASSERT_GE(after.monitorRows.size(), before.monitorRows.size());
        EXPECT_TRUE(std::equal(before.monitorRows.begin(), before.monitorRows.end(), after.monitorRows.begin()));
        EXPECT_EQ(after.monitorSelected, before.monitorSelected);
        EXPECT_EQ(after.monitorTop, before.monitorTop);
        EXPECT_EQ(after.cueSelected, before.cueSelected);
        EXPECT_EQ(after.cueTop, before.cueTop);
        // The page's place, where the rebuild left its length alone above it.
        if (c.tab == 2) EXPECT_EQ(after.settingsScroll, before.settingsScroll);
    }
}

// The DMX alias rows grow with the show: a build of the window makes them
// only once their page is seen, then as the show has them.
TEST_F(Window, TheAliasRowsAreMadeWhenTheirPageFirstShows) {
    for (int i = 0; i < 30; ++i) {
        DMXAlias a;
        a.name = "desk " + std::to_string(i + 1);
        a.universe = i + 1;
        app->doc.settings.dmxAliases.push_back(a);
    }
    app->setupWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    app->showSettings("aliases");
    int lighting = -1;
    for (int i = 0; i < int(AliasPagesUI::pages().size()); ++i)
        if (AliasPagesUI::pages()[std::size_t(i)].name == "Lighting") lighting = i;
    ASSERT_GE(lighting, 0);
    app->showAliasCategory(lighting);
    ASSERT_EQ(app->dmxNameFields.size(), 30u);

    const auto rowsInWindow = [&] { return app->window->findChildren<PlateField*>("dmxname").size(); };
    struct Case {
        const char* where;
        std::function<void()> leave, come;
    };
    const Case cases[] = {
        {"on the Cues tab",
         [&] {
             app->selectedTab = 1;
             app->tabChanged();
         },
         [&] {
             app->selectedTab = 2;
             app->tabChanged();
         }},
        {"on another Settings page",
         [&] { app->showSettings("network"); },
         [&] { app->showSettings("aliases"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        c.leave();
        app->doc.settings.dmxAliases.back().name = std::string("last seen ") + c.where;
        app->rebuildUI();
        app->finishRebuildNow();
        EXPECT_EQ(rowsInWindow(), 0) << "the rows were made with the window while their page was hidden";
        EXPECT_TRUE(app->dmxNameFields.empty());
        c.come();
        ASSERT_EQ(app->dmxNameFields.size(), 30u);
        EXPECT_EQ(rowsInWindow(), 30);
        ASSERT_TRUE(app->dmxNameFields.back());
        EXPECT_EQ(app->dmxNameFields.back()->text().toStdString(), std::string("last seen ") + c.where);
        EXPECT_TRUE(app->dmxNameFields.front()->isVisible());
        EXPECT_EQ(app->shownAliasCategory(), "Lighting");
    }
}

}  // namespace window_rebuild_test
