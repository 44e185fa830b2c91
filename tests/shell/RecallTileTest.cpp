// End to end through the real start-up and window: a recall button pressed
// on its tile while the show is DISABLED sends its switched-off cue to
// oscdump and says so in the Monitor; a two-state button over a stand-in
// router fires its first cue until the route reads back live, then its
// second, which the face names; the whole tab worked by clicks.
#include "shell/ShellTestSupport.h"
#include "support/LibloTools.h"
#include "ui/mainwindow/CueCells.h"
#include "ui/mainwindow/RecallEmptyView.h"
#include "ui/mainwindow/RecallGridView.h"
#include "ui/mainwindow/RecallTileView.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"

#include "devices/video/VideohubClient.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <string_view>

using namespace std::chrono_literals;

namespace {

struct RecallTile : shelltest::Home {};

struct FakeHub : VideohubClient {
    explicit FakeHub(std::string name) : VideohubClient(std::move(name), Inert{}) {}
    void setRouting(std::map<std::int64_t, std::int64_t> routing) {
        Snapshot s;
        s.state = State::connected;
        s.routing = std::move(routing);
        publish(s);
    }
    std::optional<std::string> route(const std::vector<Route>&) override { return std::nullopt; }
};

std::vector<const MonRow*> recallRows(const AppDelegate& app) {
    std::vector<const MonRow*> out;
    for (const auto& r : app.rows)
        if (r.source == "recall") out.push_back(&r);
    return out;
}

}  // namespace

TEST_F(RecallTile, AClickOnATileWhileDisabledReachesOscdump) {
    const int port = testsupport::freeUdpPort();
    testsupport::Oscdump dump(port);
    ASSERT_TRUE(dump.started()) << "oscdump (liblo-tools) is not installed";
    saveLoopbackMachine();
    ParlaneDocument d;
    d.settings.oscDestinations = {
        OSCDestination{.name = "Desk", .host = "127.0.0.1", .port = static_cast<std::uint16_t>(port)}};
    CueEntry cue;
    cue.name = "House to half";
    cue.enabled = false;
    cue.actions = {action::OscSend{.dest = "Desk", .address = "/house", .args = {OSCArg(std::int32_t{50})}}};
    d.entries = {cue};
    RecallGrid grid;
    const auto button = *grid.add(cue.id, 1, 2);
    d.recall = grid;

    auto app = launchWith(d);
    ASSERT_TRUE(app->window);
    ASSERT_FALSE(app->enabled);
    app->selectedTab = 3;
    app->tabChanged();
    ASSERT_TRUE(app->recallGridView);
    EXPECT_TRUE(app->recallView->isVisible());
    auto* tile = app->recallGridView->tile(button.id);
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->face().live);
    EXPECT_EQ(tile->face().word, "CUE OFF");

    // oscdump takes a moment to open its port: press until it has read one.
    std::optional<std::string> line;
    int presses = 0;
    for (; presses < 50 && !line; ++presses) {
        QTest::mouseClick(tile, Qt::LeftButton);
        if (presses == 0) EXPECT_GT(tile->flashLevel(), 0.0);  // the tile flashes at the press
        line = dump.line(100ms);
    }
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->ends_with(" /house i 50")) << *line;

    const auto rows = recallRows(*app);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(presses));
    EXPECT_EQ(rows.front()->proto, "RULE");
    EXPECT_EQ(rows.front()->message, "button pressed · entry off · show DISABLED, sent by hand");
    EXPECT_EQ(rows.front()->triggered, "▶ House to half");
    EXPECT_TRUE(app->firedAt.contains(cue.id));

    // The Monitor table shows the row as it was written.
    auto* table = app->window->findChild<QTableView*>("monitorTable");
    ASSERT_TRUE(table);
    int shown = -1;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const auto* model = table->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 1).data().toString() == "recall") shown = r;
        return shown >= 0;
    }));
    const auto* model = table->model();
    EXPECT_EQ(model->index(shown, 2).data().toString().toStdString(), "RULE");
    EXPECT_EQ(model->index(shown, 3).data().toString().toStdString(),
              "button pressed · entry off · show DISABLED, sent by hand");
    EXPECT_EQ(model->index(shown, 4).data().toString().toStdString(), "▶ House to half");
}

TEST_F(RecallTile, ATwoStateButtonFollowsTheRouteItReadsBack) {
    ParlaneDocument d;
    d.settings.videohubs = std::vector<VideohubDef>{VideohubDef{.name = "Main Videohub", .host = "127.0.0.1"}};
    CueEntry on;
    on.name = "Camera 2 to air";
    on.actions = {action::VideohubRoute{.output = 1, .input = 2}};
    CueEntry back;
    back.name = "Camera 1 to air";
    back.actions = {action::VideohubRoute{.output = 1, .input = 1}};
    d.entries = {on, back};
    RecallGrid grid;
    auto button = *grid.add(on.id, 0, 0);
    grid.buttons.front().secondCue = back.id;
    d.recall = grid;

    auto app = launchWith(d);
    ASSERT_TRUE(app->window);
    auto hub = std::make_shared<FakeHub>("Main Videohub");
    hub->setRouting({{0, 0}});
    app->videohubs["Main Videohub"] = hub;
    app->selectedTab = 3;
    app->tabChanged();
    app->refreshDeviceStatus();
    auto* tile = app->recallGridView->tile(button.id);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->face().title, "Camera 2 to air");

    QTest::mouseClick(tile, Qt::LeftButton);
    QTest::mouseClick(tile, Qt::LeftButton);
    auto rows = recallRows(*app);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->triggered, "▶ Camera 2 to air");
    EXPECT_EQ(rows[1]->triggered, "▶ Camera 2 to air");  // not live yet: the first again

    hub->setRouting({{0, 1}});
    app->refreshDeviceStatus();  // the one-second refresh
    EXPECT_EQ(tile->face().title, "Camera 1 to air");
    EXPECT_EQ(tile->face().word, "LIVE");
    EXPECT_TRUE(tile->face().active);
    QTest::mouseClick(tile, Qt::LeftButton);
    rows = recallRows(*app);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2]->triggered, "▶ Camera 1 to air");
    EXPECT_EQ(rows[2]->message, app->enabled ? "button pressed" : "button pressed · show DISABLED, sent by hand");
}

// The button dialog counts as a sheet on the window: a rebuild asked while
// it runs waits for it.
TEST_F(RecallTile, ARebuildWaitsForTheButtonDialog) {
    ParlaneDocument d;
    RecallGrid grid;
    const auto button = *grid.add(std::nullopt, 0, 0, "Spare");
    d.recall = grid;
    auto app = launchWith(d);
    ASSERT_TRUE(app->window);
    QPointer<QMainWindow> first = app->window;
    bool sawSheet = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(app->recallDialog);
        sawSheet = app->sheetIsUp();
        app->rebuildUI();  // as a scale step would
        EXPECT_EQ(app->window, first);
        app->recallDialog->done(0);
    });
    app->renameRecall(button);
    EXPECT_TRUE(sawSheet);
    EXPECT_NE(app->window, first);  // rebuilt once the dialog had gone
    EXPECT_FALSE(app->sheetIsUp());
}

// The Recall tab worked by clicks alone, in the real window: EDIT, the
// steppers, a button added through an empty cell and a click on a cue row
// of the Cues tab, named in its dialog, pressed (its cue fires), and removed
// by its ×. Every button is reached as the operator reaches it.
TEST_F(RecallTile, TheRecallTabWorkedByClicks) {
    ParlaneDocument d;
    CueEntry house;
    house.name = "House to half";
    house.actions = {action::LogMessage{.text = "house at half"}};
    d.entries = {house};
    auto app = launchWith(d);
    ASSERT_TRUE(app->window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    const auto click = [](QWidget* w) {
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->isVisible());
        QTest::mouseClick(w, Qt::LeftButton);
    };
    const auto tab = [&](const QString& title) -> QWidget* {
        for (const auto& b : app->tabButtons)
            if (b->text() == title) return b.data();
        return nullptr;
    };
    const auto stepper = [&](const char* tip) -> QWidget* {
        for (auto* b : app->recallView->findChildren<PlateButton*>())
            if (b->toolTip() == tip) return b;
        return nullptr;
    };

    click(tab("Recall"));
    ASSERT_EQ(app->selectedTab, 3);
    click(app->recallEditButton);
    EXPECT_TRUE(app->recallEditing);
    EXPECT_TRUE(app->recallEditButton->toggledOn());

    click(stepper("one row more"));
    click(stepper("one column fewer"));
    ASSERT_TRUE(app->doc.recall);
    EXPECT_EQ(app->doc.recall->rows, 5);
    EXPECT_EQ(app->doc.recall->cols, 5);
    EXPECT_EQ(app->recallRowsField->text(), "5");
    EXPECT_EQ(app->recallColsField->text(), "5");
    click(stepper("one row fewer"));
    click(stepper("one column more"));
    EXPECT_EQ(app->doc.recall->rows, 4);
    EXPECT_EQ(app->doc.recall->cols, 6);

    // An empty cell asks for a cue on the Cues tab; a click on the cue's row
    // there adds the button and comes back.
    ASSERT_EQ(app->recallGridView->empties().size(), 24u);
    click(app->recallGridView->empties()[7]);  // row 2, column 2
    ASSERT_EQ(app->selectedTab, 1);
    EXPECT_FALSE(app->cuePickBanner->isHidden());
    QTableView* table = app->cuesTable;
    ASSERT_TRUE(table);
    int row = -1;
    for (std::size_t r = 0; r < app->cueDisplayRows.size(); ++r)
        if (app->entryIndex(int(r))) row = int(r);
    ASSERT_GE(row, 0);
    const int name =
        int(std::ranges::find_if(CueCells::columns, [](const auto& c) { return std::string_view(c.id) == "name"; }) -
            std::begin(CueCells::columns));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(row, name)).center());
    EXPECT_EQ(app->selectedTab, 3);
    ASSERT_EQ(app->doc.recall->buttons.size(), 1u);
    const RecallButton added = app->doc.recall->buttons.front();
    EXPECT_EQ(added.cue, house.id);
    EXPECT_EQ(added.row, 1);
    EXPECT_EQ(added.col, 1);
    QApplication::processEvents();  // the tile takes its place
    RecallTileView* tile = app->recallGridView->tile(added.id);
    ASSERT_TRUE(tile);

    // A double click names it in its dialog.
    bool named = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(app->recallDialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->recallDialog.data()));
        auto* name = app->recallDialog->findChild<QLineEdit*>("recallSheetName");
        ASSERT_TRUE(name);
        name->selectAll();
        QTest::keyClicks(name, "Walk-in");
        QTest::mouseClick(app->recallDialog->findChild<PlateButton*>("recallDialogDone"), Qt::LeftButton);
        named = true;
    });
    const QPoint body = tile->rect().center();
    QTest::mousePress(tile, Qt::LeftButton, {}, body);
    QTest::mouseRelease(tile, Qt::LeftButton, {}, body);
    QTest::mouseDClick(tile, Qt::LeftButton, {}, body);
    QTest::mouseRelease(tile, Qt::LeftButton, {}, body);
    EXPECT_TRUE(named);
    EXPECT_EQ(app->doc.recall->buttons.front().title, "Walk-in");

    // Out of EDIT, a press fires the cue.
    click(app->recallEditButton);
    EXPECT_FALSE(app->recallEditing);
    tile = app->recallGridView->tile(added.id);
    ASSERT_TRUE(tile);
    click(tile);
    const auto rows = recallRows(*app);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()->triggered, "▶ House to half");
    EXPECT_TRUE(app->firedAt.contains(house.id));
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return std::ranges::any_of(app->rows, [](const MonRow& r) { return r.source == "House to half"; }); }));

    // In EDIT again, its × removes it.
    click(app->recallEditButton);
    tile = app->recallGridView->tile(added.id);
    ASSERT_TRUE(tile);
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->removeBox().center().toPoint());
    EXPECT_TRUE(app->doc.recall->buttons.empty());
    EXPECT_FALSE(app->recallGridView->tile(added.id));
}
