// End to end through the real start-up and window: a recall button pressed
// on its tile while the show is DISABLED sends its switched-off cue to
// oscdump and says so in the Monitor; a two-state button over a stand-in
// router fires its first cue until the route reads back live, then its
// second, which the face names.
#include "shell/ShellTestSupport.h"
#include "support/LibloTools.h"
#include "ui/mainwindow/RecallGridView.h"
#include "ui/mainwindow/RecallTileView.h"

#include "devices/video/VideohubClient.h"

#include <QMainWindow>
#include <QTableView>
#include <QTest>

using namespace std::chrono_literals;

namespace {

struct RecallTile : shelltest::Home {};

struct FakeHub : VideohubClient {
    using VideohubClient::VideohubClient;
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
